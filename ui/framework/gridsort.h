#pragma once
// The sort of the grid: the stored list of sort columns, the key pieces of
// each column and the stable ascending sort of a cursor by them.
//
// Keys are compared by type, not as text: numbers as numbers (so -10 comes
// before -5 and 3, and wide numbers keep every digit), dates and date-times
// by their moment, text in lower case (the leading column keeps its case).

#include <QList>
#include <QStringList>
#include <optional>

namespace ajustor {

class Cursor;
struct Column;

/// Column names of a stored sort list ("a|b|"), in lower case; the text
/// after the last bar is ignored.
QStringList parseSortList(const QString& stored);
/// The stored form: each name followed by "|".
QString sortListText(const QStringList& names);
/// Appends the name when absent, removes it when present (whole name, any
/// letter case).
QStringList toggleSortColumn(QStringList names, const QString& name);

/// How one column takes part in the key.
struct SortPiece {
    enum Kind { Text, TextExact, Integer, Whole, Number, Exact, Date, TextDate, DateTime, Logical };
    int column = -1; // index in the cursor
    Kind kind = Text;
};

/// The piece of a column of the given type; nullopt for the kinds that
/// cannot be sorted (unlimited text, byte strings). `textDate` declares a
/// text column holding day/month/year dates; `leading` gives the form of the
/// column that leads the key (numbers rounded to whole numbers, text with
/// its letter case).
std::optional<SortPiece> sortPiece(const Column& column, int index, bool textDate, bool leading);

/// Characters the piece takes in the key: the field width of text, 8 for a
/// date, 14 for a date-time, 20 for a number (10 when leading), 1 for a
/// logical. The grid refuses keys longer than kMaxSortKeyLength.
int sortPieceLength(const Column& column, const SortPiece& piece);
inline constexpr int kMaxSortKeyLength = 240;

/// Orders the cursor's navigation by the pieces, ascending; rows with equal
/// keys keep their natural order. No pieces: the natural order.
void sortCursor(Cursor& cursor, const QList<SortPiece>& pieces);

} // namespace ajustor
