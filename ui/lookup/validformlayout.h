#pragma once
// What the validation list window computes without a screen: its columns
// (names, captions and widths from font metrics) and where it opens beside
// the text box.

#include <QFontMetrics>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

namespace ajustor {

class Cursor;

struct ValidColumn {
    QString field;
    QString name;    // "col" + field
    QString caption; // the field, "_" as blanks, each word capitalised
    int width = 0;
};

/// Widest column the window gives a field: longer values are cut in the
/// cell rather than pushing the other columns out of sight.
inline constexpr int kMaxValidColumnWidth = 320;

/// "codigo_do_cliente" -> "Codigo Do Cliente".
QString validFormCaption(const QString& field);

/// One column per field except the last two (the row number and the mark).
/// The width is that of as many capital A's as the widest value (trimmed; a
/// null counts as "------") in the cell font; when that is less than the
/// caption's width in the header font, the caption's width plus 10; at most
/// kMaxValidColumnWidth.
QList<ValidColumn> validFormColumns(const Cursor& cursor, const QFontMetrics& cell,
                                    const QFontMetrics& header);

/// Top-left corner of the window beside the box, all in one coordinate
/// system: below the box at its left edge when it fits inside `area`; else
/// to the left of the box, or above it; an axis on which neither fits stays
/// centred in `area`.
QPoint validFormPosition(const QRect& box, const QSize& window, const QRect& area);

} // namespace ajustor
