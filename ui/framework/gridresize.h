#pragma once
// The grid's column widths: which leading columns fit, and how the columns
// listed in ColunasResize take up the spare width.
//
// The spare width is computed from the columns' designed widths, so the same
// grid width always gives the same column widths, however often the grid is
// resized.

#include <QList>
#include <QString>

namespace ajustor {

/// The 1-based column numbers of a ColunasResize setting ("2" or "1|3").
QList<int> parseResizeColumns(const QString& setting);

/// Total width of the leading columns up to the first one that no longer
/// fits in the grid's width.
int leadingColumnsWidth(const QList<int>& widths, int gridWidth);

/// Widths after a resize: each listed column that exists and is visible gets
/// its designed width plus an equal share of the spare width
/// gridWidth - (column count + 20 + width of the leading columns that fit),
/// applied only when the result is greater than 5 (otherwise it keeps its
/// designed width). Other columns keep their designed width.
QList<int> stretchedColumnWidths(const QList<int>& designed, const QList<bool>& visible,
                                 const QList<int>& stretch, int gridWidth);

} // namespace ajustor
