/*
 * Sorts a cursor by several columns and maintains the bar-separated list of column names that
 * describes such a sort. sortPiece decides how a column is compared, and sortCursor extracts every
 * piece's keys once, sorts row numbers by them and hands the resulting order to the cursor. The
 * records themselves are not moved. Pieces count in list order, each later one deciding only
 * between rows that tie on all earlier ones.
 */
#include "gridsort.h"

#include "core/cursor.h"

#include <QDate>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace ajustor {

QStringList parseSortList(const QString& stored) {
    QStringList names = stored.toLower().split('|');
    // Each name must be closed by a bar: "A|B|" gives a and b, while "A|B" gives only a. An empty
    // text still splits into one empty part, so there is always a last element to remove.
    names.removeLast(); // the text after the last bar (all of it without one)
    for (QString& n : names)
        n = n.trimmed();
    names.removeAll(QString());
    return names;
}

// Writes the closing bar after the last name too, without which parseSortList would drop that
// name.
QString sortListText(const QStringList& names) {
    QString out;
    for (const QString& n : names)
        out += n + '|';
    return out;
}

// A listed name is removed and an unlisted one goes to the end, so toggling a column twice makes
// it the least significant.
QStringList toggleSortColumn(QStringList names, const QString& name) {
    const QString wanted = name.trimmed().toLower();
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i].compare(wanted, Qt::CaseInsensitive) == 0) {
            names.removeAt(i);
            return names;
        }
    }
    names.append(wanted);
    return names;
}

// The leading column is compared differently from the rest: text keeps its letter case and numbers
// are rounded to whole ones. As the leading piece 1.2 and 1.4 therefore tie and the next piece
// decides, while in a later place they are told apart.
std::optional<SortPiece> sortPiece(const Column& column, int index, bool textDate, bool leading) {
    SortPiece p;
    p.column = index;
    switch (column.type.unicode()) {
    case 'C':
    case 'V':
        p.kind = textDate ? SortPiece::TextDate : (leading ? SortPiece::TextExact : SortPiece::Text);
        return p;
    case 'D':
        p.kind = SortPiece::Date;
        return p;
    case 'T':
        p.kind = SortPiece::DateTime;
        return p;
    case 'I':
    case 'Y':
        p.kind = leading ? SortPiece::Whole : SortPiece::Integer;
        return p;
    case 'N':
    case 'F':
    case 'B':
        p.kind = leading ? SortPiece::Whole : SortPiece::Number;
        return p;
    case 'E':
        p.kind = leading ? SortPiece::Whole : SortPiece::Exact;
        return p;
    case 'L':
        p.kind = SortPiece::Logical;
        return p;
    default:
        return std::nullopt; // unlimited text, byte strings, pictures
    }
}

// Gives a piece's fixed length by its kind; only text depends on the column's width. sortCursor
// does not use these lengths, as it compares typed keys.
int sortPieceLength(const Column& column, const SortPiece& piece) {
    switch (piece.kind) {
    case SortPiece::Text:
    case SortPiece::TextExact:
        return column.width;
    case SortPiece::Date:
    case SortPiece::TextDate:
        return 8;
    case SortPiece::DateTime:
        return 14;
    case SortPiece::Whole:
        return 10;
    case SortPiece::Integer:
    case SortPiece::Number:
    case SortPiece::Exact:
        return 20;
    case SortPiece::Logical:
        return 1;
    }
    return 0;
}

namespace {

// The keys of one piece for every physical row: whole numbers (integers,
// currency scaled, day numbers, milliseconds), doubles, exact decimals or
// text.
struct PieceKeys {
    // keysOf fills just one of the vectors, and the comparison in sortCursor finds the right one
    // by looking for the one that is not empty.
    SortPiece::Kind kind;
    std::vector<qint64> whole;
    std::vector<double> number;
    std::vector<Decimal> exact;
    std::vector<QString> text;
};

// An invalid date gets the smallest number and so sorts before every real one.
qint64 dayNumber(const QDate& d) {
    return d.isValid() ? d.toJulianDay() : std::numeric_limits<qint64>::min();
}

PieceKeys keysOf(const Cursor& cursor, const SortPiece& piece) {
    PieceKeys k{piece.kind, {}, {}, {}, {}};
    const int rows = cursor.physicalRowCount();
    const int c = piece.column;
    const QChar type = cursor.columns()[c].type;
    switch (piece.kind) {
    case SortPiece::Text:
    case SortPiece::TextExact:
        k.text.resize(static_cast<size_t>(rows));
        // Nulls keep the empty string from the resize, so they sort first, together with empty
        // texts.
        for (int r = 0; r < rows; ++r)
            if (!cursor.isNullAt(r, c))
                k.text[static_cast<size_t>(r)] = piece.kind == SortPiece::Text
                                                     ? cursor.valueAt(r, c).toText().toLower()
                                                     : cursor.valueAt(r, c).toText();
        return k;
    case SortPiece::Number:
        k.number.resize(static_cast<size_t>(rows));
        // A null counts as 0 and lands among the zeros, after negative numbers.
        for (int r = 0; r < rows; ++r)
            k.number[static_cast<size_t>(r)] = cursor.isNullAt(r, c) ? 0.0 : cursor.valueAt(r, c).toDouble();
        return k;
    case SortPiece::Exact: // every digit counts, as wide decimals have more than a double
        k.exact.resize(static_cast<size_t>(rows));
        for (int r = 0; r < rows; ++r)
            if (!cursor.isNullAt(r, c))
                k.exact[static_cast<size_t>(r)] = cursor.valueAt(r, c).toDecimal();
        return k;
    default:
        break;
    }
    // The remaining kinds all reduce to a 64-bit integer. Nulls are not singled out here; they
    // take whatever the value's conversion yields.
    k.whole.resize(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        qint64& out = k.whole[static_cast<size_t>(r)];
        const Value v = cursor.valueAt(r, c);
        switch (piece.kind) {
        case SortPiece::Integer:
            // Currency is compared by its scaled integer, so its decimals count without passing
            // through a double.
            out = type == 'Y' ? v.toCurrency().scaled : v.toInt();
            break;
        case SortPiece::Whole:
            out = v.toInt(); // rounded half away from zero, within the range of the key
            break;
        case SortPiece::Logical:
            out = v.toBool() ? 1 : 0;
            break;
        case SortPiece::Date:
            out = dayNumber(v.toDate());
            break;
        case SortPiece::TextDate:
            // Text such as 5/3/2024 is read day first; blank or unreadable text gives an invalid
            // date and sorts first.
            out = dayNumber(QDate::fromString(v.toText().trimmed(), QStringLiteral("d/M/yyyy")));
            break;
        case SortPiece::DateTime: {
            const QDateTime dt = v.toDateTime();
            // Whole seconds, as the key holds them.
            out = dt.isValid() ? dt.toSecsSinceEpoch() : std::numeric_limits<qint64>::min();
            break;
        }
        default:
            break;
        }
    }
    return k;
}

} // namespace

void sortCursor(Cursor& cursor, const QList<SortPiece>& pieces) {
    if (pieces.isEmpty()) {
        // No pieces means no sort, so an empty order is set in place of a computed one.
        cursor.setOrder({});
        return;
    }
    std::vector<PieceKeys> keys;
    keys.reserve(static_cast<size_t>(pieces.size()));
    for (const SortPiece& p : pieces)
        keys.push_back(keysOf(cursor, p));
    // Starts with all physical rows in their natural order, hidden ones included, so the order
    // covers the whole cursor.
    std::vector<int> order(static_cast<size_t>(cursor.physicalRowCount()));
    std::iota(order.begin(), order.end(), 0);
    // The stable sort leaves rows that tie on every piece in physical order, which makes the
    // result repeatable.
    std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
        const auto ia = static_cast<size_t>(a);
        const auto ib = static_cast<size_t>(b);
        for (const PieceKeys& k : keys) {
            if (!k.text.empty()) {
                // Compares by character code, not by language rules, so with case kept "Z" comes
                // before "a".
                const int c = QString::compare(k.text[ia], k.text[ib]);
                if (c != 0)
                    return c < 0;
            } else if (!k.number.empty()) {
                if (k.number[ia] != k.number[ib])
                    return k.number[ia] < k.number[ib];
            } else if (!k.exact.empty()) {
                const int c = Decimal::compare(k.exact[ia], k.exact[ib]);
                if (c != 0)
                    return c < 0;
            } else if (k.whole[ia] != k.whole[ib]) {
                return k.whole[ia] < k.whole[ib];
            }
        }
        // Equal rows must answer false, as the sort requires a strict ordering.
        return false;
    });
    cursor.setOrder(std::move(order));
}

} // namespace ajustor
