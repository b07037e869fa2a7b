/*
 * Keeps a table in memory, column by column, with a current row, an optional order and a record of
 * changes; DataSession owns such cursors and finds them by alias. Rows are addressed by physical
 * number: deleting sets a mark and ordering fills a separate list, so neither moves a cell. Each
 * write calls remember() first, which keeps the old value once acceptChanges() has turned tracking
 * on. rowChange() and revertRow() work from those kept values. An empty order_ means physical
 * order.
 */
#include "cursor.h"

#include <algorithm>
#include <numeric>

namespace ajustor {

namespace {

// The column type decides which array holds a cell: text types use offsets and lengths into the
// arena, double types use doubles, and the rest use ints. reserve(), growTo() and append() must
// all follow this same split, or a column's arrays get different lengths.
bool isTextType(QChar t) { return t == 'C' || t == 'M' || t == 'Q' || t == 'V' || t == 'W'; }
bool isDoubleType(QChar t) { return t == 'N' || t == 'F' || t == 'B'; }

// An exact decimal cell holds its value scaled to the column's scale, as
// currency does; this mark sends it to the column's wide values instead.
constexpr qint64 kWideDecimal = std::numeric_limits<qint64>::min();

// A stored date is the number of days since this one plus one, which leaves 0 free for the empty
// date: 1 January of year 1 is 1, the day after is 2.
const QDate kJulianBase(1, 1, 1);

} // namespace

Cursor::Cursor(QString alias, QList<Column> columns) : alias_(std::move(alias)), columns_(std::move(columns))
{
    // Types are put in upper case because the rest of the code compares them with capital letters.
    // Names are indexed in lower case; if two differ only in case, the later column answers a
    // lookup.
    data_.resize(static_cast<size_t>(columns_.size()));
    for (int i = 0; i < columns_.size(); ++i) {
        columns_[i].type = columns_[i].type.toUpper();
        index_.insert(columns_[i].name.toLower(), i);
    }
}

int Cursor::fieldIndex(const QString& name) const { return index_.value(name.trimmed().toLower(), -1); }

void Cursor::reserve(int rows)
{
    const auto n = static_cast<size_t>(rows);
    deleted_.reserve(n);
    for (int c = 0; c < columnCount(); ++c) {
        Storage& s = data_[static_cast<size_t>(c)];
        const QChar t = columns_[c].type;
        s.nulls.reserve(n);
        if (isTextType(t)) {
            s.offsets.reserve(n);
            s.lengths.reserve(n);
        } else if (isDoubleType(t)) {
            s.doubles.reserve(n);
        } else {
            s.ints.reserve(n);
        }
    }
}

void Cursor::growTo(int rows)
{
    // Every array to the given number of rows at once (takeRows fills them all).
    const auto n = static_cast<size_t>(rows);
    deleted_.resize(n, 0);
    // Rows made while tracking is on start as added, so they have no original values to go back
    // to.
    if (tracking_) {
        added_.resize(n, 1);
        baseDeleted_.resize(n, 0);
    }
    for (int c = 0; c < columnCount(); ++c) {
        Storage& s = data_[static_cast<size_t>(c)];
        const QChar t = columns_[c].type;
        s.nulls.resize(n, 0);
        if (isTextType(t)) {
            s.offsets.resize(n, 0);
            s.lengths.resize(n, 0);
        } else if (isDoubleType(t)) {
            s.doubles.resize(n, 0.0);
        } else {
            s.ints.resize(n, 0);
        }
    }
    rows_ = rows;
}

int Cursor::append()
{
    // One row more: a push on each array (cheaper than resizing them all,
    // which loaders do for every row).
    deleted_.push_back(0);
    if (tracking_) {
        added_.push_back(1);
        baseDeleted_.push_back(0);
    }
    for (int c = 0; c < columnCount(); ++c) {
        Storage& s = data_[static_cast<size_t>(c)];
        const QChar t = columns_[c].type;
        s.nulls.push_back(0);
        if (isTextType(t)) {
            s.offsets.push_back(0);
            s.lengths.push_back(0);
        } else if (isDoubleType(t)) {
            s.doubles.push_back(0.0);
        } else {
            s.ints.push_back(0);
        }
    }
    const int row = rows_++;
    // A new row goes to the end of an existing order whatever its key is; call orderBy() again to
    // have it placed by key.
    if (!order_.empty())
        order_.push_back(row);
    current_ = row;
    return row;
}

// Must run before a cell is written, since it reads the value still there. Only the first write is
// kept: a cell going from A to B to C keeps A. For an added row it only notes that the cell was
// assigned.
void Cursor::remember(int row, int column)
{
    if (!tracking_)
        return;
    const qint64 key = cellKey(row, column);
    if (isAdded(row)) {
        assigned_.insert(key);
        return;
    }
    if (!originals_.contains(key)) {
        tracking_ = false; // reading the old value must not record itself
        originals_.insert(key, valueAt(row, column));
        tracking_ = true;
    }
}

// Turns tracking on and makes the present content the baseline. Rows that exist now stop counting
// as added, and rows deleted by now are not reported as deletions later.
void Cursor::acceptChanges()
{
    tracking_ = true;
    added_.assign(static_cast<size_t>(rows_), 0);
    baseDeleted_ = deleted_;
    originals_.clear();
    assigned_.clear();
}

// Takes the new baseline for one row only; the pending changes of the other rows stay.
void Cursor::acceptRow(int row)
{
    if (!tracking_ || row < 0 || row >= rows_)
        return;
    for (int c = 0; c < columnCount(); ++c) {
        originals_.remove(cellKey(row, c));
        assigned_.remove(cellKey(row, c));
    }
    added_[static_cast<size_t>(row)] = 0;
    baseDeleted_[static_cast<size_t>(row)] = deleted_[static_cast<size_t>(row)];
}

// In a row of the baseline, a cell set back to its first value is not changed: 5 to 7 to 5 gives
// false. In an added row an assigned cell counts whatever its value is.
bool Cursor::fieldChanged(int row, int column) const
{
    if (!tracking_)
        return false;
    if (isAdded(row))
        return assigned_.contains(cellKey(row, column));
    const auto it = originals_.constFind(cellKey(row, column));
    return it != originals_.constEnd() && !(it.value() == valueAt(row, column));
}

Value Cursor::originalValueAt(int row, int column) const
{
    // A cell with no kept value was not written since the baseline, so its present value is the
    // original. In an added row the result is also the present value.
    const auto it = tracking_ ? originals_.constFind(cellKey(row, column)) : originals_.constEnd();
    return it != originals_.constEnd() ? it.value() : valueAt(row, column);
}

Cursor::RowChange Cursor::rowChange(int row) const
{
    if (!tracking_ || row < 0 || row >= rows_)
        return RowChange::None;
    const bool deleted = deleted_[static_cast<size_t>(row)] != 0;
    // The order of the tests matters. A row added and then deleted comes to nothing, a row already
    // deleted in the baseline is not reported, and a deletion wins over changed fields.
    if (isAdded(row))
        return deleted ? RowChange::None : RowChange::Inserted;
    if (baseDeleted_[static_cast<size_t>(row)])
        return RowChange::None;
    if (deleted)
        return RowChange::Deleted;
    for (int c = 0; c < columnCount(); ++c)
        if (fieldChanged(row, c))
            return RowChange::Updated;
    return RowChange::None;
}

std::vector<int> Cursor::changedRows() const
{
    std::vector<int> out;
    for (int r = 0; r < rows_; ++r)
        if (rowChange(r) != RowChange::None)
            out.push_back(r);
    return out;
}

void Cursor::revertRow(int row)
{
    if (!tracking_ || row < 0 || row >= rows_)
        return;
    // An added row cannot be taken out without renumbering the ones after it, so undoing it marks
    // it deleted.
    if (isAdded(row)) {
        deleted_[static_cast<size_t>(row)] = 1;
        return;
    }
    deleted_[static_cast<size_t>(row)] = baseDeleted_[static_cast<size_t>(row)];
    for (int c = 0; c < columnCount(); ++c) {
        const auto it = originals_.constFind(cellKey(row, c));
        if (it == originals_.constEnd())
            continue;
        // Copied first, because removing the entry invalidates the iterator.
        const Value v = it.value();
        originals_.remove(cellKey(row, c));
        // With tracking on, setValueAt() would keep the value being undone as a new original.
        tracking_ = false;
        setValueAt(row, c, v);
        tracking_ = true;
    }
}

void Cursor::revertChanges()
{
    for (int r = 0; r < rows_; ++r)
        revertRow(r);
}

// Empties the cursor but keeps its columns and the tracking state, so rows appended afterwards
// under tracking count as added. Physical row numbers held from before are void.
void Cursor::zap()
{
    for (Storage& s : data_)
        s = Storage{};
    deleted_.clear();
    order_.clear();
    orderTag_.clear();
    rows_ = 0;
    current_ = -1;
    added_.clear();
    baseDeleted_.clear();
    originals_.clear();
    assigned_.clear();
}

namespace {

bool isUtf8Type(QChar t) { return t == 'C' || t == 'M' || t == 'V'; }

// The length in bytes of the longest start of UTF-8 text that holds at most
// width UTF-16 units (a character beyond the basic plane counts two).
quint32 utf8Prefix(const char* text, quint32 length, int width)
{
    quint32 at = 0;
    int units = 0;
    while (at < length) {
        const auto lead = static_cast<uchar>(text[at]);
        // The lead byte tells how many bytes the character takes. Only four-byte characters need
        // two UTF-16 units.
        const quint32 bytes = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        const int need = bytes == 4 ? 2 : 1;
        // Stops before a character that does not fit whole: with width 3, two letters and then a
        // two-unit character give 2 bytes.
        if (units + need > width)
            break;
        units += need;
        at = std::min(length, at + bytes);
    }
    return at;
}

} // namespace

// Replaces the content with the visible rows of source, in its order, and leaves source empty.
// from gives the source column for each column here; where it is missing, negative or too large,
// the cells keep the defaults of growTo(), which are zero or empty text but not null.
void Cursor::takeRows(Cursor& source, const std::vector<int>& from)
{
    zap();
    const std::vector<int> rows = source.visibleRows();
    growTo(static_cast<int>(rows.size()));
    const auto sourceOf = [&](int c) {
        const int sc = static_cast<size_t>(c) < from.size() ? from[static_cast<size_t>(c)] : -1;
        return sc < source.columnCount() ? sc : -1;
    };
    // A column whose storage moves can be given to one column only, and
    // copies must be read before anything moves.
    std::vector<bool> moves(static_cast<size_t>(columnCount()), false);
    std::vector<bool> taken(static_cast<size_t>(source.columnCount()), false);
    for (int c = 0; c < columnCount(); ++c) {
        const int sc = sourceOf(c);
        // If columns 0 and 3 both ask for source column 2 and all are UTF-8 text, column 0 takes
        // the storage and column 3 gets copies.
        if (sc >= 0 && isUtf8Type(columns_[c].type) && isUtf8Type(source.columns_[sc].type) &&
            !taken[static_cast<size_t>(sc)])
            moves[static_cast<size_t>(c)] = taken[static_cast<size_t>(sc)] = true;
    }
    for (int c = 0; c < columnCount(); ++c) {
        const int sc = sourceOf(c);
        if (sc < 0 || moves[static_cast<size_t>(c)])
            continue;
        for (size_t i = 0; i < rows.size(); ++i)
            setValueAt(static_cast<int>(i), c, source.valueAt(rows[i], sc));
    }
    for (int c = 0; c < columnCount(); ++c) {
        if (!moves[static_cast<size_t>(c)])
            continue;
        Storage& to = data_[static_cast<size_t>(c)];
        Storage& of = source.data_[static_cast<size_t>(sourceOf(c))];
        const int width = columns_[c].type == 'C' ? columns_[c].width : 0;
        // The arena moves whole, so the source's offsets stay right. Bytes of rows left out remain
        // in it unused.
        to.arena = std::move(of.arena);
        for (size_t i = 0; i < rows.size(); ++i) {
            const auto r = static_cast<size_t>(rows[i]);
            to.offsets[i] = of.offsets[r];
            to.lengths[i] = of.lengths[r];
            to.nulls[i] = of.nulls[r];
            // Copied cells were cut to the width by setValueAt(), moved ones have to be cut here.
            // A UTF-16 unit takes at least one byte in UTF-8, so text with no more bytes than the
            // width fits without being measured.
            if (width > 0 && to.lengths[i] > static_cast<quint32>(width))
                to.lengths[i] = utf8Prefix(to.arena.data() + to.offsets[i], to.lengths[i], width);
        }
    }
    source.zap();
    current_ = -1;
}

// The deleted row stays current, so skip() can go on from it.
void Cursor::deleteCurrent()
{
    if (current_ >= 0)
        deleted_[static_cast<size_t>(current_)] = 1;
}

// Row and column must be in range; valueAt() is the one that checks them.
bool Cursor::isNullAt(int row, int column) const
{
    return data_[static_cast<size_t>(column)].nulls[static_cast<size_t>(row)] != 0;
}

void Cursor::setNullAt(int row, int column)
{
    remember(row, column);
    // Only the mark is set. The stored value stays underneath until the next write replaces it and
    // clears the mark.
    data_[static_cast<size_t>(column)].nulls[static_cast<size_t>(row)] = 1;
}

// A position outside the table gives the same null Value as a null cell.
Value Cursor::valueAt(int row, int column) const
{
    if (row < 0 || row >= rows_ || column < 0 || column >= columnCount())
        return Value();
    const Storage& s = data_[static_cast<size_t>(column)];
    const auto r = static_cast<size_t>(row);
    if (s.nulls[r])
        return Value();
    const QChar t = columns_[column].type;
    // Some integers are marks and not values: 0 is the empty date for D, and the smallest qint64
    // is an invalid date-time for T and a value held in wide for E. These cells are not null; the
    // null mark was tested above.
    switch (t.unicode()) {
    case 'L': return Value(s.ints[r] != 0);
    case 'Y': return Value(Currency{s.ints[r]});
    case 'E':
        return s.ints[r] == kWideDecimal ? Value(s.wide.value(row))
                                         : Value(Decimal::fromScaledInteger(s.ints[r], columns_[column].decimals));
    case 'D': return s.ints[r] ? Value(kJulianBase.addDays(s.ints[r] - 1)) : Value::emptyDate();
    case 'T':
        return s.ints[r] == std::numeric_limits<qint64>::min() ? Value(QDateTime())
                                                                : Value(QDateTime::fromMSecsSinceEpoch(s.ints[r], Qt::UTC));
    case 'Q':
    case 'W': return Value(QByteArray(s.arena.data() + s.offsets[r], static_cast<qsizetype>(s.lengths[r])));
    default: break;
    }
    if (isTextType(t))
        return Value(QString::fromUtf8(s.arena.data() + s.offsets[r], static_cast<qsizetype>(s.lengths[r])));
    if (isDoubleType(t))
        return Value(s.doubles[r]);
    return Value(s.ints[r]);
}

// Writes the bytes as given, with no check of the range and no cut to the column's width, so the
// caller must see to both. The column must be of a text type.
void Cursor::setTextUtf8At(int row, int column, const char* bytes, qsizetype length)
{
    // When the call comes from setValueAt() the cell is already recorded, and this adds nothing.
    remember(row, column);
    Storage& s = data_[static_cast<size_t>(column)];
    const auto r = static_cast<size_t>(row);
    // Shorter or equal values are written in place; longer ones go to the end
    // of the arena (the old bytes stay until the cursor is emptied).
    if (static_cast<quint64>(length) <= s.lengths[r] && s.lengths[r] > 0) {
        std::copy(bytes, bytes + length, s.arena.begin() + static_cast<std::ptrdiff_t>(s.offsets[r]));
    } else {
        s.offsets[r] = s.arena.size();
        s.arena.append(bytes, static_cast<size_t>(length));
    }
    // The length is also the room known for the next write. After "abcd" is replaced in place by
    // "xy", a later "abc" no longer counts as fitting and goes to the end of the arena.
    s.lengths[r] = static_cast<quint32>(length);
    s.nulls[r] = 0;
}

void Cursor::setIntegerAt(int row, int column, qint64 v)
{
    if (row < 0 || row >= rows_ || column < 0 || column >= columnCount())
        return;
    const QChar t = columns_[column].type;
    // Other types do not store the plain number: in an E column with 2 decimals, 5 is held as 500.
    // They go through setValueAt() for the conversion.
    if (t != 'I' && t != 'L') {
        setValueAt(row, column, Value(v));
        return;
    }
    remember(row, column);
    Storage& s = data_[static_cast<size_t>(column)];
    const auto r = static_cast<size_t>(row);
    s.ints[r] = t == 'L' ? (v != 0 ? 1 : 0) : v;
    s.nulls[r] = 0;
}

void Cursor::setDateTimeAt(int row, int column, QDate date, QTime time)
{
    if (row < 0 || row >= rows_ || column < 0 || column >= columnCount())
        return;
    const QChar t = columns_[column].type;
    if (t != 'T' && t != 'D') {
        setValueAt(row, column, Value(wallClock(date, time)));
        return;
    }
    remember(row, column);
    Storage& s = data_[static_cast<size_t>(column)];
    const auto r = static_cast<size_t>(row);
    s.nulls[r] = 0;
    const bool valid = date.isValid() && time.isValid();
    if (t == 'D') {
        s.ints[r] = valid ? kJulianBase.daysTo(date) + 1 : 0;
        return;
    }
    // Milliseconds since the epoch of the wall-clock value taken as UTC,
    // as QDateTime::toMSecsSinceEpoch gives them for it.
    constexpr qint64 kEpochJulianDay = 2440588;
    constexpr qint64 kMsPerDay = 86400000;
    // 2 January 1970 at 00:00:01 gives 1 * 86400000 + 1000 = 86401000.
    s.ints[r] = valid ? (date.toJulianDay() - kEpochJulianDay) * kMsPerDay + time.msecsSinceStartOfDay()
                      : std::numeric_limits<qint64>::min();
}

void Cursor::setValueAt(int row, int column, const Value& v)
{
    if (row < 0 || row >= rows_ || column < 0 || column >= columnCount())
        return;
    // Comes before the null test, so that setting a cell to null is recorded as a change too.
    remember(row, column);
    Storage& s = data_[static_cast<size_t>(column)];
    const auto r = static_cast<size_t>(row);
    if (v.isNull()) {
        s.nulls[r] = 1;
        return;
    }
    const Column& col = columns_[column];
    const QChar t = col.type;
    s.nulls[r] = 0;
    if (t == 'Q' || t == 'W') {
        const QByteArray b = v.toBytes();
        setTextUtf8At(row, column, b.constData(), b.size());
        return;
    }
    if (isTextType(t)) {
        QString text = v.toText();
        if (t == 'C' && col.width > 0) {
            // Fixed-width text columns keep at most their width.
            text.truncate(col.width);
        }
        const QByteArray b = text.toUtf8();
        setTextUtf8At(row, column, b.constData(), b.size());
        return;
    }
    if (isDoubleType(t)) {
        s.doubles[r] = v.toDouble();
        return;
    }
    if (t == 'E') {
        // At the column's scale, rounded as the server would; a value that
        // cannot have it keeps its own, for the server to refuse.
        const Decimal d = v.toDecimal();
        // With 2 decimals, 12.5 is stored as 1250. A value with no such integer, or whose integer
        // equals the mark, goes to wide under its row number.
        const std::optional<qint64> scaled = d.toScaledInteger(col.decimals);
        if (scaled && *scaled != kWideDecimal) {
            s.ints[r] = *scaled;
            // The cell may have been wide before; its old entry is dropped. The test for empty
            // spares the lookup in columns that have no wide values.
            if (!s.wide.isEmpty())
                s.wide.remove(row);
        } else {
            s.ints[r] = kWideDecimal;
            s.wide.insert(row, d.withScale(col.decimals).value_or(d));
        }
        return;
    }
    switch (t.unicode()) {
    case 'L': s.ints[r] = v.toBool() ? 1 : 0; break;
    case 'Y': s.ints[r] = v.toCurrency().scaled; break;
    case 'D': {
        const QDate d = v.toDate();
        s.ints[r] = d.isValid() ? kJulianBase.daysTo(d) + 1 : 0;
        break;
    }
    case 'T': {
        const QDateTime dt = v.toDateTime();
        s.ints[r] = dt.isValid() ? dt.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        break;
    }
    default: s.ints[r] = v.toInt(); break;
    }
}

// Returns a copy of the row numbers, so later changes to the cursor do not touch a list in use.
// With an order set, only rows named in it can appear.
std::vector<int> Cursor::visibleRows() const
{
    std::vector<int> out;
    out.reserve(static_cast<size_t>(rows_));
    if (order_.empty()) {
        for (int r = 0; r < rows_; ++r)
            if (visible(r))
                out.push_back(r);
    } else {
        for (int r : order_)
            if (visible(r))
                out.push_back(r);
    }
    return out;
}

// Counts the rows without the deleted mark, whereas rows_ includes the deleted ones.
int Cursor::rowCount() const
{
    return static_cast<int>(std::count(deleted_.begin(), deleted_.end(), quint8{0}));
}

int Cursor::positionOf(int row) const
{
    if (order_.empty())
        return row;
    const auto it = std::find(order_.begin(), order_.end(), row);
    return it == order_.end() ? -1 : static_cast<int>(it - order_.begin());
}

bool Cursor::goTop()
{
    current_ = -1;
    for (int p = 0; p < rows_; ++p) {
        const int r = order_.empty() ? p : order_[static_cast<size_t>(p)];
        if (visible(r)) {
            current_ = r;
            return true;
        }
    }
    return false;
}

// Moves n visible rows forward, or back when n is negative, in the current order. Deleted rows are
// passed without being counted: from row 0 with row 1 deleted, skip(1) lands on row 2. Running off
// either end leaves no current row, and then further calls return false; skip(0) stays put and
// returns true.
bool Cursor::skip(int n)
{
    if (current_ < 0)
        return false;
    int p = positionOf(current_);
    const int step = n >= 0 ? 1 : -1;
    int remaining = n >= 0 ? n : -n;
    while (remaining > 0) {
        p += step;
        if (p < 0 || p >= rows_) {
            current_ = -1;
            return false;
        }
        const int r = order_.empty() ? p : order_[static_cast<size_t>(p)];
        if (visible(r)) {
            --remaining;
            current_ = r;
        }
    }
    return true;
}

// Takes a physical row, not a place in the order. A refused row leaves the current one as it was.
bool Cursor::goTo(int physicalRow)
{
    if (physicalRow < 0 || physicalRow >= rows_ || !visible(physicalRow))
        return false;
    current_ = physicalRow;
    return true;
}

void Cursor::scan(const std::function<bool(int)>& fn)
{
    // The rows are listed before the first call, so rows that fn appends are not visited. If fn
    // returns false the scan stops with that row still current; a complete scan ends with none.
    for (int r : visibleRows()) {
        current_ = r;
        if (!fn(r))
            return;
    }
    current_ = -1;
}

Value Cursor::field(const QString& name) const
{
    const int c = fieldIndex(name);
    if (c < 0 || current_ < 0)
        return Value();
    return valueAt(current_, c);
}

bool Cursor::setField(const QString& name, const Value& v)
{
    const int c = fieldIndex(name);
    if (c < 0 || current_ < 0)
        return false;
    setValueAt(current_, c, v);
    return true;
}

// Sorts once, by the keys as they are now; later writes do not move a row. An empty key function
// brings back the physical order.
void Cursor::orderBy(const KeyFunction& key, bool descending)
{
    orderTag_.clear();
    if (!key) {
        order_.clear();
        return;
    }
    // Each key is computed once per row here and not again at every comparison.
    std::vector<QString> keys(static_cast<size_t>(rows_));
    for (int r = 0; r < rows_; ++r)
        keys[static_cast<size_t>(r)] = key(*this, r);
    order_.resize(static_cast<size_t>(rows_));
    // Starting from physical order with a stable sort keeps rows of equal key in that order, in a
    // descending sort too.
    std::iota(order_.begin(), order_.end(), 0);
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
        const int c = QString::compare(keys[static_cast<size_t>(a)], keys[static_cast<size_t>(b)]);
        return descending ? c > 0 : c < 0;
    });
}

// A list that is not empty must hold an entry for every physical row, deleted ones included,
// because goTop() and skip() index it up to rows_. An empty list means physical order, and the tag
// is then dropped.
void Cursor::setOrder(std::vector<int> physicalRows, QString tag)
{
    order_ = std::move(physicalRows);
    orderTag_ = order_.empty() ? QString() : std::move(tag);
}

// ---------------------------------------------------------------------------

Cursor* DataSession::create(const QString& alias, const QList<Column>& columns)
{
    return adopt(std::make_unique<Cursor>(alias, columns));
}

// Takes ownership and makes the cursor current. An open cursor of the same alias is destroyed
// first, so pointers to it become invalid; the returned pointer lasts until the cursor is closed.
Cursor* DataSession::adopt(std::unique_ptr<Cursor> cursor)
{
    close(cursor->alias());
    // Read before the move below, which leaves cursor null.
    current_ = cursor->alias();
    cursors_.push_back(std::move(cursor));
    return cursors_.back().get();
}

Cursor* DataSession::find(const QString& alias) const
{
    for (const auto& c : cursors_)
        if (c->alias().compare(alias.trimmed(), Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

bool DataSession::close(const QString& alias)
{
    for (auto it = cursors_.begin(); it != cursors_.end(); ++it) {
        if ((*it)->alias().compare(alias.trimmed(), Qt::CaseInsensitive) == 0) {
            // Closing the current cursor leaves none selected; no other one takes its place.
            if (current_.compare(alias.trimmed(), Qt::CaseInsensitive) == 0)
                current_.clear();
            cursors_.erase(it);
            return true;
        }
    }
    return false;
}

void DataSession::closeAll()
{
    cursors_.clear();
    current_.clear();
}

Cursor* DataSession::current() const { return current_.isEmpty() ? nullptr : find(current_); }

bool DataSession::select(const QString& alias)
{
    if (!find(alias))
        return false;
    // Keeps the cursor's own spelling of the alias, not the caller's, which may differ in case or
    // outer spaces.
    current_ = find(alias)->alias();
    return true;
}

QStringList DataSession::aliases() const
{
    QStringList out;
    for (const auto& c : cursors_)
        out << c->alias();
    return out;
}

namespace {
DataSession* activeSession = nullptr;
}

DataSession& DataSession::global()
{
    static DataSession session;
    return session;
}

// Falls back to the global session while no other one is set.
DataSession& DataSession::active() { return activeSession ? *activeSession : global(); }

// Does not take ownership, so a session set here must be replaced before it is destroyed. Passing
// nullptr or the global session goes back to the global one.
void DataSession::setActive(DataSession* s) { activeSession = (s == &global()) ? nullptr : s; }

} // namespace ajustor
