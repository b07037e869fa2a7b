/*
 * Parses the list of stretchable columns and shares the grid's spare width among them, starting
 * from the designed widths each time.
 */
#include "gridresize.h"

namespace ajustor {

QList<int> parseResizeColumns(const QString& setting) {
    QList<int> out;
    for (const QString& part : setting.split('|', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        if (ok)
            out << n;
    }
    return out;
}

int leadingColumnsWidth(const QList<int>& widths, int gridWidth) {
    int total = 0;
    for (int w : widths) {
        // Stops at the first column that does not fit, even if a later one would: widths 100, 200,
        // 50 in a grid of 250 give 100.
        if (total + w > gridWidth)
            break;
        total += w;
    }
    return total;
}

QList<int> stretchedColumnWidths(const QList<int>& designed, const QList<bool>& visible,
                                 const QList<int>& stretch, int gridWidth) {
    QList<int> widths = designed;
    QList<int> columns;
    for (int n : stretch)
        if (n >= 1 && n <= designed.size() && visible.value(n - 1, true) && !columns.contains(n - 1))
            columns << n - 1;
    if (columns.isEmpty())
        return widths;
    // Three columns of 100 in a grid of 400 leave 400 - (3 + 20 + 300) = 77; two stretched columns
    // get 38 each and the odd pixel stays unused. In a grid of 300 the spare is -23, so stretched
    // columns shrink.
    const int spare =
        gridWidth - (static_cast<int>(designed.size()) + 20 + leadingColumnsWidth(designed, gridWidth));
    const int share = spare / static_cast<int>(columns.size());
    for (int c : columns) {
        const int w = designed[c] + share;
        if (w > 5)
            widths[c] = w;
    }
    return widths;
}

} // namespace ajustor
