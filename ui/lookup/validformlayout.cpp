/*
 * Sizes the columns from the cursor's visible rows and places the window by trying each axis on
 * its own. The list window's setUp uses the columns and its place() the position.
 */
#include "validformlayout.h"

#include "core/cursor.h"

namespace ajustor {

QString validFormCaption(const QString& field) {
    // Two underscores in a row leave an empty word, which is skipped but still joined, so both
    // blanks survive.
    QStringList words = QString(field).replace('_', ' ').split(' ');
    for (QString& w : words)
        if (!w.isEmpty())
            w = w.left(1).toUpper() + w.mid(1).toLower();
    return words.join(' ');
}

QList<ValidColumn> validFormColumns(const Cursor& cursor, const QFontMetrics& cell,
                                    const QFontMetrics& header) {
    QList<ValidColumn> out;
    const std::vector<int> rows = cursor.visibleRows();
    for (int c = 0; c < cursor.columnCount() - 2; ++c) {
        qsizetype widest = 0;
        for (int row : rows)
            widest =
                std::max(widest, cursor.isNullAt(row, c) ? qsizetype(6)
                                                         : cursor.valueAt(row, c).toText().trimmed().size());
        ValidColumn col;
        col.field = cursor.columns()[c].name;
        col.name = QStringLiteral("col") + col.field;
        col.caption = validFormCaption(col.field);
        const int captionWidth = header.horizontalAdvance(col.caption);
        // With no rows this is 0 and the caption decides. A caption of 60 over values of 40 gives
        // 70; over values of 65 it gives 65.
        col.width = cell.horizontalAdvance(QString(widest, 'A'));
        if (col.width < captionWidth)
            col.width = captionWidth + 10;
        col.width = std::min(col.width, kMaxValidColumnWidth);
        out << col;
    }
    return out;
}

QPoint validFormPosition(const QRect& box, const QSize& window, const QRect& area) {
    QPoint at(area.x() + (area.width() - window.width()) / 2,
              area.y() + (area.height() - window.height()) / 2);
    // QRect::right() is the last pixel inside, hence the + 1. In an area 800 wide from 0, a 460
    // window for a box at 400 fits neither way (860 and -60), so x stays at 170.
    if (box.left() + window.width() <= area.right() + 1)
        at.setX(box.left());
    else if (box.left() - window.width() >= area.left())
        at.setX(box.left() - window.width());
    if (box.bottom() + 1 + window.height() <= area.bottom() + 1)
        at.setY(box.bottom() + 1);
    else if (box.top() - window.height() >= area.top())
        at.setY(box.top() - window.height());
    return at;
}

} // namespace ajustor
