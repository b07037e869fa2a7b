/*
 * Sorts a cursor by an index expression without moving its rows. indexCursor parses the expression
 * into column pieces, reads one key per piece for every physical row, sorts a list of row numbers
 * by those keys and gives that list to the cursor as its order. All checks come before setOrder,
 * so a refused expression changes nothing. renumberColumn then writes item numbers along whatever
 * order is in force, so it belongs after the sort.
 */
#include "cursorindex.h"

#include "core/cursor.h"

#include <QRegularExpression>
#include <algorithm>
#include <limits>
#include <numeric>
#include <variant>

namespace ajustor {

namespace {

struct Piece {
    int column = -1;
    bool anyCase = false;
};

using Key = std::variant<std::monostate, qint64, double, QString>; // monostate: null

// The column's type alone picks the key's alternative, so two non-null keys of one column can be
// compared directly.
Key keyOf(const Cursor& cursor, int row, const Piece& p) {
    if (cursor.isNullAt(row, p.column))
        return {};
    const Value v = cursor.valueAt(row, p.column);
    switch (cursor.columns().at(p.column).type.unicode()) {
    case 'I':
    case 'L':
        return v.toInt();
    case 'Y':
        // The scaled integer compares exactly, without the rounding of a double.
        return v.toCurrency().scaled;
    case 'D':
        // An empty date gets the lowest integer: it sorts after nulls and before every real date.
        return v.toDate().isValid() ? v.toDate().toJulianDay() : std::numeric_limits<qint64>::min();
    case 'T':
        return v.toDateTime().isValid() ? v.toDateTime().toMSecsSinceEpoch()
                                        : std::numeric_limits<qint64>::min();
    case 'N':
    case 'F':
    case 'B':
        return v.toDouble();
    default:
        return p.anyCase ? v.toText().toCaseFolded() : v.toText();
    }
}

int compareKeys(const Key& a, const Key& b) {
    // Within one column the alternatives differ only when one key is null, and monostate has the
    // lowest index.
    if (a.index() != b.index())
        return a.index() < b.index() ? -1 : 1; // null first
    if (const auto* x = std::get_if<qint64>(&a)) {
        const qint64 y = std::get<qint64>(b);
        return *x < y ? -1 : (*x > y ? 1 : 0);
    }
    if (const auto* x = std::get_if<double>(&a)) {
        const double y = std::get<double>(b);
        return *x < y ? -1 : (*x > y ? 1 : 0);
    }
    if (const auto* x = std::get_if<QString>(&a))
        return QString::compare(*x, std::get<QString>(b), Qt::CaseSensitive);
    return 0;
}

bool orderable(QChar type) {
    return type != QLatin1Char('M') && type != QLatin1Char('Q') && type != QLatin1Char('W');
}

} // namespace

bool indexCursor(Cursor& cursor, const QString& expression, const QString& tag, QString& error) {
    // The blank before the word is required, so a column whose name merely ends in "desc" is not
    // cut.
    static const QRegularExpression descending(QStringLiteral("\\s+(DESC|DESCENDING)\\s*$"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression folded(QStringLiteral("^(UPPER|LOWER)\\s*\\(\\s*([^()\\s]+)\\s*\\)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString text = expression.trimmed();
    const QRegularExpressionMatch desc = descending.match(text);
    if (desc.hasMatch())
        text.truncate(desc.capturedStart());
    // "UPPER(nome)+data DESC" gives two pieces, nome without letter case and data, and the
    // direction applies to both.
    QList<Piece> pieces;
    for (const QString& raw : text.split(QRegularExpression(QStringLiteral("[+,]")))) {
        QString name = raw.trimmed();
        Piece p;
        if (const QRegularExpressionMatch m = folded.match(name); m.hasMatch()) {
            name = m.captured(2);
            p.anyCase = true;
        }
        p.column = cursor.fieldIndex(name);
        if (p.column < 0 || !orderable(cursor.columns().at(p.column).type)) {
            error = p.column < 0 ? QStringLiteral("O índice %1 usa o campo %2, que o cursor %3 não tem.")
                                       .arg(expression.trimmed(), name, cursor.alias())
                                 : QStringLiteral("O campo %1 não pode compor um índice.").arg(name);
            return false;
        }
        pieces.append(p);
    }
    const int rows = cursor.physicalRowCount();
    // Keys are read once per row, because the sort compares each row many times.
    std::vector<std::vector<Key>> keys(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r)
        for (const Piece& p : pieces)
            keys[static_cast<size_t>(r)].push_back(keyOf(cursor, r, p));
    std::vector<int> order(static_cast<size_t>(rows));
    std::iota(order.begin(), order.end(), 0);
    const bool down = desc.hasMatch();
    // The first differing piece decides: rows 0 (b,1), 1 (a,2) and 2 (a,1) come out as 2, 1, 0, or
    // as 0, 1, 2 when descending. Descending also puts nulls last. Ties return false both ways,
    // and the stable sort then keeps them in physical order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const std::vector<Key>& ka = keys[static_cast<size_t>(a)];
        const std::vector<Key>& kb = keys[static_cast<size_t>(b)];
        for (size_t i = 0; i < ka.size(); ++i)
            if (const int c = compareKeys(ka[i], kb[i]); c != 0)
                return down ? c > 0 : c < 0;
        return false;
    });
    cursor.setOrder(std::move(order), tag);
    return true;
}

void renumberColumn(Cursor& cursor, const QString& column) {
    const int c = cursor.fieldIndex(column);
    if (c < 0)
        return;
    const QChar type = cursor.columns().at(c).type;
    if (type != QLatin1Char('I') && type != QLatin1Char('N') && type != QLatin1Char('Y') &&
        type != QLatin1Char('F') && type != QLatin1Char('B'))
        return;
    // Hidden rows use up no number: with order 2, 0, 1 and row 0 hidden, row 2 gets 1 and row 1
    // gets 2.
    qint64 n = 0;
    for (int row : cursor.visibleRows())
        cursor.setValueAt(row, c, Value(++n));
}

} // namespace ajustor
