/*
 * Fills a local cursor from a SELECT over ODBC and writes its changed rows back to SQL Server.
 * Init turns the name lists into fields_, and each fill completes those entries with column
 * positions and server types, so Init must come before a fill and a fill before a save. Query and
 * Refresh go through fill and runFill, which put a new cursor under Alias; AcceptChanges and
 * Delete go through inTransaction, saveRows and sendBatch. Adapters form a tree: parents are
 * queried and saved before their children, so a new parent key can reach the child rows. An undo
 * list, shared by the whole tree during a save, restores buffer values if it fails.
 */
#include "ccursoradapter.h"

#include "cdata.h"
#include "core/appcontext.h"
#include "core/formattext.h"
#include "core/msgbox.h"
#include "core/published.h"
#include "csqlcommand.h"
#include "preparedstatements.h"
#include "resultfill.h"
#include "selectcommand.h"
#include "sqlconnection.h"
#include "sqlerrors.h"
#include "sqltokens.h"
#include "statementrun.h"
#include "updatefields.h"

#include <QScopeGuard>
#include <algorithm>

namespace ajustor {

namespace {

const QString kTitle = QStringLiteral("Atenção");
// SQL Server takes at most 2,100 parameters per request.
constexpr int kMaxParameters = 2000;

// Blank pieces are dropped, so "A, ,B," gives A and B, and a blank list gives an empty one.
// Callers rely on that to test whether a property names anything.
QStringList listOf(const QString& text) {
    QStringList out;
    for (const QString& piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString t = piece.trimmed();
        if (!t.isEmpty())
            out.append(t);
    }
    return out;
}

// Line breaks, tabs and NUL become blanks; the whole text upper case.
QString oneLineUpper(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0))
            c = QLatin1Char(' ');
    return out.toUpper();
}

// Null when there is no application context; connection and TestConnection then report that there
// is no link instead of using it.
cdata* manager() {
    AppContext* ctx = Ajustor();
    return ctx ? ctx->Data() : nullptr;
}

// The first entry with a number wins, shown with its native error when that is not zero. Without a
// numbered entry the first description is used, and an empty list gives an empty text.
QString errorDetail(const SqlErrorList& errors) {
    for (const SqlError& e : errors)
        if (e.number != 0)
            return QStringLiteral("%1 - %2").arg(e.nativeError ? e.nativeError : e.number).arg(e.description);
    return errors.isEmpty() ? QString() : errors.first().description;
}

void showCursorError(const QString& pattern, const QString& detail, const QString& name) {
    MsgBox(pattern, 16, kTitle, Value(), Value(), true,
           MsgBoxParameters(ValueList{Value(detail), Value(name)}), 3);
}

// Column entries of a cursor schema: "NAME TYPE(W,D)" pieces joined again
// where a comma separated a width from its decimals.
QList<Column> schemaColumns(const QString& schema) {
    // "NOME C(10), VALOR N(10,2)" first splits into "NOME C(10)", "VALOR N(10" and "2)". The
    // second piece does not follow or begin with a digit, so it starts an entry; the third follows
    // one ending in the digit 0, so it is glued back as "VALOR N(10,2)".
    QStringList entries;
    for (const QString& raw : schema.split(QLatin1Char(','))) {
        const QString piece = raw.trimmed();
        if (!entries.isEmpty() &&
            (entries.last().back().isDigit() || (!piece.isEmpty() && piece.front().isDigit())))
            entries.last() += QLatin1Char(',') + piece;
        else if (!piece.isEmpty())
            entries.append(piece);
    }
    QList<Column> out;
    for (const QString& e : entries) {
        const QString name = e.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
        const QString type = e.section(QLatin1Char(' '), 1, 1, QString::SectionSkipEmpty);
        if (name.isEmpty() || type.isEmpty())
            continue;
        Column c;
        c.name = name;
        c.type = type.front().toUpper();
        const qsizetype open = type.indexOf(QLatin1Char('('));
        // A type without a parenthesis keeps the widths Column starts with. With only one number,
        // as in C(10), value(1) is an empty text and the decimals become 0.
        if (open > 0) {
            const QStringList size = type.mid(open + 1).remove(QLatin1Char(')')).split(QLatin1Char(','));
            c.width = size.value(0).trimmed().toInt();
            c.decimals = size.value(1).trimmed().toInt();
        }
        out.append(c);
    }
    return out;
}

} // namespace

// Estimates the text one row needs and divides a budget of 60000 by it. CODIGO C(10) counts
// 6+10+0+5=21, VALOR N(10,2) counts 5+10+2+5=22 and DATA of type D counts 4+24=28: 71 in all, so
// 845 rows. A row estimated above 60000 gives 0, which saveRows raises to 1; no matching column
// gives 1.
int calculateBatchSize(const QList<Column>& columns, const QStringList& sentColumns) {
    int rowSize = 0;
    for (const Column& c : columns) {
        if (!sentColumns.contains(c.name, Qt::CaseInsensitive))
            continue;
        const int name = static_cast<int>(c.name.size());
        switch (c.type.toUpper().unicode()) {
        case 'C':
        case 'V':
        case 'N':
        case 'E':
            rowSize += name + c.width + c.decimals + 5;
            break;
        case 'Y':
        case 'F':
        case 'I':
        case 'B':
        case 'T':
        case 'D':
            rowSize += name + 24;
            break;
        case 'L':
            rowSize += name + 7;
            break;
        default: // long text, objects, byte strings: one row at a time
            return 1;
        }
    }
    return rowSize > 0 ? 60000 / rowSize : 1;
}

// The session active at construction is kept for the adapter's whole life; switching the active
// session later does not move its cursor.
ccursoradapter::ccursoradapter(QString name) : name_(std::move(name)), session_(&DataSession::active()) {}

// Parents hold plain pointers to their children, so the adapter leaves each of their lists before
// it goes. Otherwise a parent's next query or save would call a destroyed object.
ccursoradapter::~ccursoradapter() {
    for (ccursoradapter* p : parents())
        p->children_.removeAll(this);
}

// Looked up by alias on every call, because a fill closes the old cursor and adopts another. A
// pointer obtained before a fill must not be used after it; ask again, as refreshCursor and
// QueryByExample do.
Cursor* ccursoradapter::cursor() const {
    return session_->find(Alias);
}

int ccursoradapter::GetRecordCount() const {
    const Cursor* c = cursor();
    return c ? c->rowCount() : 0;
}

// The connection belongs to the data manager and is only borrowed. The value 1 selects the main
// one; every other value selects the back-office one, and TestConnection follows the same rule.
SqlConnection* ccursoradapter::connection() const {
    cdata* data = manager();
    if (!data)
        return nullptr;
    return DataSourceConnection == 1 ? &data->Connection : &data->BackofficeConnection;
}

bool ccursoradapter::TestConnection() {
    cdata* data = manager();
    return data && data->TestConnection(DataSourceConnection == 1 ? 1 : 2);
}

void ccursoradapter::rollback() {
    if (cdata* data = manager())
        data->RollbackTransaction();
}

// Worked out anew from ParentCursor and siblings_ on each call, in the order the names are listed.
// Names compare without case, a name with no sibling is passed over, and an adapter that names
// itself is not its own parent.
QList<ccursoradapter*> ccursoradapter::parents() const {
    QList<ccursoradapter*> out;
    for (const QString& n : listOf(ParentCursor))
        for (ccursoradapter* s : siblings_)
            if (s != this && s->name_.compare(n, Qt::CaseInsensitive) == 0)
                out.append(s);
    return out;
}

bool ccursoradapter::Init() {
    if (Initialized)
        return true;
    // Set before the work, so the lists are normalized and the children registered only once;
    // later calls return true at once. runFill also reads it before it sizes batches.
    Initialized = true;
    UpdatableFieldList = oneLineUpper(UpdatableFieldList);
    UpdateNameList = oneLineUpper(UpdateNameList);
    CursorSchema = oneLineUpper(CursorSchema);
    KeyFieldList = oneLineUpper(KeyFieldList);
    // Keywords and names upper case, literals and quoted names as written,
    // comments out, so that nothing can hide a clause added later.
    SelectCmd = normalizeSql(SelectCmd);
    offerAsMainCursor();
    cdata* data = manager();
    // With the back-office connection closed, the adapter falls back to the main one. This is
    // decided here once: opening the other connection later does not bring it back.
    if (DataSourceConnection != 1 && (!data || !data->BackofficeConnection.isOpen()))
        DataSourceConnection = 1;

    // Update fields: "LOCAL TABLE.COLUMN"; the first entry of a local name wins.
    const QStringList updatable = listOf(UpdatableFieldList);
    const QStringList keys = listOf(KeyFieldList);
    fields_.clear();
    QStringList seen;
    for (const QString& entry : listOf(UpdateNameList)) {
        // "NOME DBO.CLIENTES.NOME" gives the local name NOME, then splits the rest at its last dot
        // into table DBO.CLIENTES and column NOME. An entry without a dot, or with nothing before
        // it, is skipped.
        const QString local = entry.section(QLatin1Char(' '), 0, 0);
        const QString server = entry.section(QLatin1Char(' '), 1).trimmed();
        const qsizetype dot = server.lastIndexOf(QLatin1Char('.'));
        if (local.isEmpty() || dot <= 0 || seen.contains(local))
            continue;
        // Noted before the test below, so the first entry of a name holds its place even when it
        // is then dropped for being neither key nor updatable.
        seen.append(local);
        const bool key = keys.contains(local);
        if (!key && !updatable.contains(local))
            continue;
        UpdateField f;
        f.table = server.left(dot);
        f.column = server.mid(dot + 1);
        f.key = key;
        // A key that is not in the updatable list stays in fields_ but is marked read-only,
        // instead of being dropped like other columns that are not updatable.
        f.readOnly = !updatable.contains(local);
        f.localName = local;
        f.quotedTable = quotedName(f.table);
        f.quotedColumn = quotedName(f.column);
        fields_.append(f);
    }
    // The order matters: saveRows sends inserts and updates in this table order and deletes in the
    // reverse one.
    Tables = tablesInFromOrder(fields_, fromTables(SelectCmd)).join(QLatin1Char(','));

    // A child's changes are sent by its parent's save, and there may be several changed rows, so
    // they have to wait in a table buffer until then.
    if (!ParentCursor.trimmed().isEmpty())
        Buffering = BufferMode::Table;
    for (ccursoradapter* p : parents())
        if (!p->AddChildCursor(this))
            return false;
    if (session_->isOpen(Alias))
        session_->close(Alias);
    if (Buffering != BufferMode::Table)
        IsBatchUpdate = false;
    return UserInit();
}

// Adding a child twice leaves one entry and still succeeds. An adapter cannot be its own child,
// since the query, save, accept and cancel walks over children_ would then call themselves without
// end.
bool ccursoradapter::AddChildCursor(ccursoradapter* child) {
    if (!child || child == this)
        return false;
    if (!children_.contains(child))
        children_.append(child);
    return true;
}

// A blank argument leaves the present filter alone, so Query called without one still applies a
// filter set beforehand.
void ccursoradapter::SetFilter(const QString& filter) {
    if (!filter.trimmed().isEmpty())
        Filter = filter;
}

QString ccursoradapter::SelectFilter(const QString& command) const {
    return selectWithFilter(command, Filter);
}

// The first bracketed name picks the table, and its later bracketed mentions become that table's
// alias. For CLIENTES with alias C, "[CLIENTES] INNER JOIN CIDADES ON CIDADES.ID =
// [CLIENTES].CIDADE" adds "INNER JOIN CIDADES ON CIDADES.ID = C.CIDADE". The command comes back
// unchanged when there is no bracket pair or the table is not in its FROM.
QString ccursoradapter::SelectPropertiesJoin(const QString& command) const {
    if (PropertiesJoin.trimmed().isEmpty())
        return command;
    const qsizetype open = PropertiesJoin.indexOf(QLatin1Char('['));
    const qsizetype close = PropertiesJoin.indexOf(QLatin1Char(']'));
    if (open < 0 || close < open)
        return command;
    const QString table = PropertiesJoin.mid(open + 1, close - open - 1).trimmed();
    for (const FromTable& t : fromTables(command)) {
        if (t.table.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        QString join = PropertiesJoin.mid(close + 1);
        join.replace(QLatin1Char('[') + table + QLatin1Char(']'), t.alias, Qt::CaseInsensitive);
        return selectWithJoin(command, join.trimmed());
    }
    return command;
}

// Builds the cursor from CursorSchema without asking the server, and fails before touching the
// open cursor when the schema yields no column. The new cursor is accepted at once, so it starts
// with no pending change.
bool ccursoradapter::OpenNoData() {
    const QList<Column> columns = schemaColumns(CursorSchema);
    if (columns.isEmpty())
        return false;
    const bool opened = withGridsDetached([&] {
        session_->close(Alias);
        session_->create(Alias, columns)->acceptChanges();
        return true;
    });
    if (!opened)
        return false;
    exampleRow_ = -1;
    return UserAfterOpenNoData();
}

bool ccursoradapter::Fill() {
    return withGridsDetached([&] { return fill(SelectCmd, !NoData); });
}

// The command is remembered first, so Refresh can repeat it with its filter. The shape is the same
// statement without the filter; describeFields caches by it, so queries that differ only in their
// filter share one description.
bool ccursoradapter::fill(const QString& command, bool rows, const QString& shape) {
    RequerySelectCmd = command;
    shape_ = shape.isEmpty() ? command : shape;
    // With no rows wanted and nothing to update, the server has nothing to add to the local
    // schema, so no request is sent.
    if (!rows && listOf(UpdatableFieldList).isEmpty())
        return OpenNoData() && AfterCursorOpen();
    if (!TestConnection()) {
        rollback();
        return false;
    }
    // Without rows the server still describes the columns: a condition
    // that holds for no row, at the top level of the statement.
    const QString text = rows ? command : selectWithFilter(command, QStringLiteral("1 = 0"));
    if (!runFill(text)) {
        rollback();
        // Only a window that already carries the property is told of the failure; the property is
        // not created on others.
        if (window && window->property("LoadError").isValid())
            window->setProperty("LoadError", true);
        return false;
    }
    return UserAfterCursorFill() && AfterCursorOpen();
}

// The new cursor is filled aside and takes the alias only at the end, so a failed statement or
// fetch leaves the old one open. queryCursor counts on this when it empties what remains.
bool ccursoradapter::runFill(const QString& text) {
    SqlConnection* conn = connection();
    if (!conn)
        return false;
    SqlCommand command;
    command.CommandText = text;
    csqlcommand::AssignCommandParameters(command, 0, window);
    csqlcommand reporter;
    reporter.Connection = conn;
    const QString message = FormatText(QStringLiteral("\\nErro na pesquisa do cursor {0}."), Value(name_));
    StatementRun run(*conn);
    conn->Errors.clear();
    ++roundTrips_;
    if (!run.execute(command)) {
        // The errors are put on the connection before the reporter is called, because the reporter
        // is given only the connection and a message.
        conn->Errors = errorsFromDiagnostics(run.records());
        run.finish(command);
        lastError_ = errorDetail(conn->Errors);
        reporter.VerifyConnectionError(message);
        return false;
    }
    if (!run.hasRowSet()) {
        run.finish(command);
        lastError_ = QStringLiteral("O comando do cursor não devolveu registros.");
        showCursorError(QStringLiteral("%v\\nControle interno: Erro na pesquisa do cursor %v."), lastError_,
                        name_);
        return false;
    }
    const QList<ResultColumn> described = describeResultColumns(run.statement());
    const SQLHSTMT h = run.statement().handle();
    std::unique_ptr<Cursor> filled;
    qint64 rows = 0;
    QList<odbc::DiagRecord> records;
    // What the driver says of each column: identity and writability.
    QList<std::pair<bool, bool>> flags;
    for (qsizetype i = 0; i < described.size(); ++i) {
        // These defaults stand if the driver does not answer: not an identity, and not read-only.
        // The attributes are read while the statement is still open, before the fetch and finish
        // below.
        SQLLEN identity = 0;
        SQLLEN updatable = SQL_ATTR_READWRITE_UNKNOWN;
        SQLColAttribute(h, static_cast<SQLUSMALLINT>(i + 1), SQL_DESC_AUTO_UNIQUE_VALUE, nullptr, 0, nullptr,
                        &identity);
        SQLColAttribute(h, static_cast<SQLUSMALLINT>(i + 1), SQL_DESC_UPDATABLE, nullptr, 0, nullptr,
                        &updatable);
        flags.append({identity == SQL_TRUE, updatable == SQL_ATTR_READONLY});
    }
    const bool ok = fetchIntoCursor(run.statement(), Alias, filled, rows, records);
    run.finish(command);
    if (!ok) {
        conn->Errors = errorsFromDiagnostics(records);
        lastError_ = errorDetail(conn->Errors);
        showCursorError(QStringLiteral("%v\\nControle interno: Erro na pesquisa do cursor %v."), lastError_,
                        name_);
        return false;
    }
    for (UpdateField& f : fields_) {
        // The position also indexes described and flags, so the cursor must keep its columns in
        // the order of the result. It is looked up at each fill; a field the result lacks gets a
        // negative position and is passed over.
        f.cursorColumn = filled->fieldIndex(f.localName);
        if (f.cursorColumn < 0 || f.cursorColumn >= described.size())
            continue;
        const ResultColumn& rc = described.at(f.cursorColumn);
        f.sqlType = rc.sqlType;
        f.size = rc.size;
        f.digits = rc.digits;
        f.typeName = rc.typeName;
        // Once known, an identity stays known: a driver that does not flag it must not erase what
        // learnIdentity found. A timestamp column is read-only because SQL Server generates its
        // value.
        f.identity = f.identity || flags.at(f.cursorColumn).first;
        if (flags.at(f.cursorColumn).second ||
            f.typeName.compare(QLatin1String("timestamp"), Qt::CaseInsensitive) == 0)
            f.readOnly = true;
    }
    // May send another request on the same connection, so it comes after the fill's own statement
    // has been finished.
    describeFields(described);
    // The fetched values become the base from which later changes are told.
    filled->acceptChanges();
    if (Initialized && IsBatchUpdate) {
        QStringList sent;
        for (const UpdateField& f : fields_)
            sent.append(f.localName);
        BatchSize = calculateBatchSize(filled->columns(), sent);
    }
    // The old cursor must free the alias before the new one, which bears the same name, is
    // adopted.
    session_->close(Alias);
    session_->adopt(std::move(filled));
    exampleRow_ = -1;
    return true;
}

// Each child runs its own Query and so refreshes its own children in turn. The first failure stops
// the walk and leaves the later children as they were.
bool ccursoradapter::refreshChildren() {
    for (ccursoradapter* child : children_)
        if (!child->Query())
            return false;
    return true;
}

bool ccursoradapter::Query(const QString& filter) {
    return withGridsDetached([&] { return queryCursor(filter); });
}

bool ccursoradapter::queryCursor(const QString& filter) {
    roundTrips_ = 0;
    SetFilter(filter);
    if (!UserBeforeQuery() || !BeforeQuery()) {
        rollback();
        return false;
    }
    // The joined text without the filter is passed on as the shape. Filter and join serve this one
    // query and are cleared whether it succeeds or not; RequerySelectCmd still holds the full text
    // for Refresh.
    const QString joined = SelectPropertiesJoin(SelectCmd);
    const bool ok = fill(SelectFilter(joined), true, joined);
    ClearFilter();
    PropertiesJoin.clear();
    // An open cursor is emptied and that emptying accepted, so nothing is left for a later save to
    // send. With none open, an empty one is built from the schema.
    if (!ok) {
        // A failed query leaves no stale rows behind.
        if (!cursor())
            OpenNoData();
        else
            cursor()->zap(), cursor()->acceptChanges();
        return false;
    }
    if (!refreshChildren() || !AfterQuery() || !UserAfterQuery()) {
        rollback();
        return false;
    }
    // Comes after the children, because each child's Query selects its own alias.
    session_->select(Alias);
    return true;
}

bool ccursoradapter::Refresh() {
    return withGridsDetached([&] { return refreshCursor(); });
}

bool ccursoradapter::refreshCursor() {
    // The key values are copied before the fill, which destroys this cursor. At end of file there
    // is no key to keep, and the refresh ends on the first row.
    Cursor* c = cursor();
    QList<std::pair<QString, Value>> keyValues;
    if (c && !c->eof())
        for (const QString& k : listOf(KeyFieldList))
            keyValues.append({k, c->field(k)});
    const QString command = RequerySelectCmd.isEmpty() ? SelectCmd : RequerySelectCmd;
    if (!fill(command, true, shape_))
        return false;
    c = cursor();
    if (!c)
        return false;
    c->goTop();
    // The callback returns true to go on and false to stop on a row whose key fields all match. If
    // the row with key 7 moved from third to sixth place, the cursor stops on the sixth; if it is
    // gone, the scan runs to the end and the first row becomes current.
    if (!keyValues.isEmpty()) {
        // Back to the row with the same key, wherever it now is.
        c->scan([&](int) {
            for (const auto& [k, v] : keyValues)
                if (!(c->field(k) == v))
                    return true;
            return false;
        });
        if (c->eof())
            c->goTop();
    }
    return true;
}

// Turns the changed, non-empty fields of the current row into conditions and runs them as a query.
// Returns the number of rows found, 0 when there are none, and -1 when there is no current row, a
// field cannot be used or the query fails.
int ccursoradapter::QueryByExample(const QString& initialFilter) {
    Cursor* c = cursor();
    if (!c || c->eof())
        return -1;
    const int row = c->currentRow();
    QStringList conditions;
    if (!initialFilter.trimmed().isEmpty())
        conditions.append(initialFilter.trimmed());
    // Server names of the cursor's columns: the update name list, or the
    // column itself when the statement reads one table.
    const QList<FromTable> tables = fromTables(SelectCmd);
    const auto aliasOf = [&](const QString& table) {
        for (const FromTable& t : tables)
            if (t.table.compare(table, Qt::CaseInsensitive) == 0)
                return t.alias;
        return QString();
    };
    QList<std::pair<QString, Value>> example;
    QStringList names;
    for (int col = 0; col < c->columnCount(); ++col) {
        const Value v = c->valueAt(row, col);
        names.append(c->columns().at(col).name);
        example.append({names.last(), v});
        if (!c->fieldChanged(row, col) || v.isNull() || v.isEmpty())
            continue;
        QString qualified;
        for (const UpdateField& f : fields_)
            if (f.cursorColumn == col && !aliasOf(f.table).isEmpty())
                qualified = quotedName(aliasOf(f.table)) + QLatin1Char('.') + quotedName(f.column);
        if (qualified.isEmpty() && tables.size() == 1)
            qualified = quotedName(tables.first().alias) + QLatin1Char('.') + quotedName(names.last());
        // A column with no known server name in a statement over several tables could belong to
        // any of them. The whole search is refused, since leaving the condition out would return
        // more than was asked for.
        if (qualified.isEmpty()) {
            lastError_ = QStringLiteral("A pesquisa não pode usar o campo %1.").arg(names.last());
            MsgBox(lastError_, 16, kTitle);
            return -1;
        }
        const QChar type = c->columns().at(col).type;
        // A percent sign in the text asks for a pattern: NOME changed to "ANA%" under alias C
        // gives C.NOME LIKE ?qbe_NOME, quoting aside, while "ANA" gives an equality. Columns of
        // type M use LIKE in either case.
        const bool like = (v.isText() && v.toText().contains(QLatin1Char('%'))) || type == QLatin1Char('M');
        conditions.append(qualified + (like ? QStringLiteral(" LIKE ?") : QStringLiteral(" = ?")) +
                          QStringLiteral("qbe_") + names.last());
    }
    // The conditions carry only parameter names, and the values are published under them. The
    // scope has to outlive the Query call below, which is where the command gets its parameters.
    PublishScope scope{};
    for (const auto& [n, v] : example)
        scope.set(QStringLiteral("qbe_") + n, v.isText() ? Value(v.toText().trimmed()) : v);
    if (!Query(conditions.join(QStringLiteral(" AND "))))
        return -1;
    c = cursor();
    if (c->rowCount() > 0)
        return GetRecordCount();
    // Nothing found: the example comes back for correction; it is never
    // sent by a later save.
    const int back = c->append();
    // Values go back by position, which holds because the same SelectCmd gives the same columns.
    // They come from the copies made above, as the row they were typed in went with the old
    // cursor.
    for (qsizetype i = 0; i < example.size(); ++i)
        c->setValueAt(back, static_cast<int>(i), example.at(i).second);
    // rowsToSave leaves this row out; the next fill resets the index to -1, since it means nothing
    // in another cursor.
    exampleRow_ = back;
    refreshGrids();
    if (ShowNoResultsMessage)
        MsgBox(QStringLiteral("A pesquisa não encontrou nenhum registro."), 16, kTitle);
    return 0;
}

// A date that was changed to blank becomes NULL, as the server has no blank date. Unchanged fields
// are left alone, so no row is made to look edited; the test for a negative row covers a cursor
// without a current one.
void ccursoradapter::adjustDateTimeFields(bool currentOnly) {
    Cursor* c = cursor();
    if (!c)
        return;
    std::vector<int> rows = currentOnly ? std::vector<int>{c->currentRow()} : c->changedRows();
    for (int row : rows) {
        if (row < 0 || c->isDeleted(row))
            continue;
        for (int col = 0; col < c->columnCount(); ++col) {
            const QChar t = c->columns().at(col).type;
            if ((t == QLatin1Char('D') || t == QLatin1Char('T')) && c->fieldChanged(row, col) &&
                !c->isNullAt(row, col) && c->valueAt(row, col).isEmpty())
                c->setNullAt(row, col);
        }
    }
}

// Copies the key of each parent's current row into the child's new rows, matching columns by name.
// If a parent's insert has just received identity 57 in CLIENTE_ID, every inserted child row with
// that column takes 57. Rows that already exist on the server keep their link. It must run after
// the parent's rows are sent, as saveTree does.
bool ccursoradapter::replaceParentFields(std::vector<Undo>& undo) {
    Cursor* c = cursor();
    if (!c || ParentCursor.trimmed().isEmpty() || UpdatableFieldList.trimmed().isEmpty())
        return true;
    for (ccursoradapter* parent : parents()) {
        Cursor* pc = parent->cursor();
        if (!pc || pc->eof())
            continue;
        for (const QString& key : listOf(parent->KeyFieldList)) {
            const int col = c->fieldIndex(key);
            if (col < 0)
                continue;
            const Value v = pc->field(key);
            for (int row : c->changedRows()) {
                if (c->rowChange(row) != Cursor::RowChange::Inserted)
                    continue;
                undo.push_back({c, row, col, c->valueAt(row, col)});
                c->setValueAt(row, col, v);
            }
        }
    }
    return true;
}

void ccursoradapter::failSave(const QString& detail) {
    lastError_ = detail;
    if (DisplayUpdateErrors)
        showCursorError(QStringLiteral("%v\\nControle interno: Erro na atualização do cursor %v."), detail,
                        name_);
}

// Sends the statements as one request and reads one row set for each, in order: the third answer
// belongs to the third statement and to rows.at(2). Both lists must therefore have the same length
// and order.
bool ccursoradapter::sendBatch(const QList<RowStatement>& statements, const QList<int>& rows,
                               std::vector<Undo>& undo, PreparedStatements& prepared) {
    // The link was tested when the save began; a link lost since then
    // fails this batch, and the whole save with it.
    SqlConnection* conn = connection();
    if (!conn)
        return false;
    SqlCommand command;
    QStringList texts;
    for (const RowStatement& s : statements) {
        // Texts and parameters grow in the same order, because the parameters are matched to their
        // markers by position.
        texts.append(s.text);
        command.Parameters += s.parameters;
    }
    command.CommandText = texts.join(QLatin1Char('\n'));
    // A row's statement of a shape sent before in this save runs prepared.
    StatementRun* run = statements.size() == 1 ? prepared.runFor(command) : nullptr;
    std::unique_ptr<StatementRun> direct;
    // Several statements together, or a single one for which no prepared run is offered, are
    // executed directly.
    if (!run) {
        direct = std::make_unique<StatementRun>(*conn);
        run = direct.get();
    }
    ++roundTrips_;
    if (!(direct ? run->execute(command) : run->executePrepared(command))) {
        const SqlErrorList errors = errorsFromDiagnostics(run->records());
        run->finish(command);
        failSave(errorDetail(errors));
        return false;
    }
    // One row set per statement: the rows it touched (and a new identity).
    odbc::Statement& stmt = run->statement();
    const SQLHSTMT h = stmt.handle();
    int answered = 0;
    QString failure;
    for (;;) {
        // Results without columns are passed over and do not count as answers, so they cannot
        // shift the match between row sets and statements.
        if (stmt.numResultCols() > 0) {
            if (odbc::succeeded(stmt.fetch()) && answered < statements.size()) {
                SQLBIGINT count = 0;
                SQLLEN indicator = 0;
                SQLGetData(h, 1, SQL_C_SBIGINT, &count, sizeof count, &indicator);
                const int row = rows.at(answered);
                // Exactly one row must be affected. A count of 0 means the row no longer matches
                // what was read, and more than 1 means the condition reached other rows too. The
                // first failure is kept as the message while the rest is still read.
                if (count != 1 && failure.isEmpty())
                    failure = QStringLiteral("O registro não está mais como foi lido (linhas afetadas: %1); "
                                             "ele pode ter sido alterado ou excluído por outro usuário.")
                                  .arg(count);
                if (statements.at(answered).insert && stmt.numResultCols() > 1) {
                    // The second column carries the new identity and is read after the first, as
                    // SQLGetData expects ascending columns. A NULL leaves the field as it is.
                    char text[64] = {};
                    SQLLEN length = 0;
                    SQLGetData(h, 2, SQL_C_CHAR, text, sizeof text, &length);
                    Cursor* c = cursor();
                    for (const UpdateField& f : fields_)
                        if (f.identity && f.cursorColumn >= 0 && length != SQL_NULL_DATA && c &&
                            f.table.compare(statements.at(answered).table, Qt::CaseInsensitive) == 0) {
                            // The old value is noted first, so a rollback also takes the new
                            // identity out of the buffer.
                            undo.push_back({c, row, f.cursorColumn, c->valueAt(row, f.cursorColumn)});
                            c->setValueAt(row, f.cursorColumn,
                                          Value(QByteArray(text).trimmed().toLongLong()));
                        }
                }
                ++answered;
            }
        }
        // Every result has to be visited, since an error in a later statement of the batch shows
        // up only when its result is reached. After an error the loop goes on as long as the
        // statement is valid, and ends when no result is left.
        const SQLRETURN rc = stmt.moreResults();
        if (rc == SQL_NO_DATA)
            break;
        if (rc == SQL_ERROR || rc == SQL_INVALID_HANDLE) {
            // An error in any result fails the save, not only one before the first.
            if (failure.isEmpty())
                failure = errorDetail(errorsFromDiagnostics(stmt.records()));
            if (rc == SQL_INVALID_HANDLE || !stmt.isValid())
                break;
        }
    }
    run->finish(command);
    // Silence counts as failure: three statements with only two row sets are reported as not
    // confirmed, and the save is undone.
    if (failure.isEmpty() && answered != statements.size())
        failure = QStringLiteral("O servidor não confirmou a gravação de todos os registros.");
    if (!failure.isEmpty()) {
        failSave(failure);
        return false;
    }
    return true;
}

std::vector<int> ccursoradapter::rowsToSave(bool currentOnly) const {
    Cursor* c = cursor();
    if (!c)
        return {};
    std::vector<int> changed = c->changedRows();
    if (currentOnly)
        changed.erase(
            std::remove_if(changed.begin(), changed.end(), [&](int r) { return r != c->currentRow(); }),
            changed.end());
    // With no example row the index is -1, which matches no row, so nothing is removed.
    changed.erase(std::remove(changed.begin(), changed.end(), exampleRow_), changed.end());
    return changed;
}

// Each table is looked into once per adapter: it is noted even when the server gives no answer,
// and the save goes on in that case. The question is skipped when a field of the table is already
// flagged.
bool ccursoradapter::learnIdentity(const QString& table) {
    if (identityKnown_.contains(table, Qt::CaseInsensitive))
        return true;
    bool flagged = false;
    for (const UpdateField& f : fields_)
        flagged = flagged || (f.identity && f.table.compare(table, Qt::CaseInsensitive) == 0);
    if (!flagged) {
        // Not every server flags identity columns in its answer: ask once.
        SqlConnection* conn = connection();
        SqlCommand command;
        command.CommandText = QStringLiteral(
            "SELECT c.name FROM sys.columns c WHERE c.object_id = OBJECT_ID(?) AND c.is_identity = 1");
        ClientParameter name;
        name.value = Value(table);
        name.type = adotype::VarWChar;
        // At least 1, because a text parameter cannot be declared with size zero.
        name.size = static_cast<int>(qMax<qsizetype>(1, table.size()));
        command.Parameters.append(name);
        StatementRun run(*conn);
        ++roundTrips_;
        std::unique_ptr<Cursor> found;
        qint64 rows = 0;
        QList<odbc::DiagRecord> records;
        // A server that cannot tell leaves the table without a known identity.
        const bool answered =
            run.execute(command) && run.hasRowSet() &&
            fetchIntoCursor(run.statement(), QStringLiteral("_identity"), found, rows, records);
        run.finish(command);
        // The result is touched only when the request was answered; otherwise there may be no
        // cursor in found.
        for (int r = 0; answered && r < found->physicalRowCount(); ++r)
            for (UpdateField& f : fields_)
                if (f.table.compare(table, Qt::CaseInsensitive) == 0 &&
                    f.column.compare(found->valueAt(r, 0).toText(), Qt::CaseInsensitive) == 0)
                    f.identity = true;
    }
    identityKnown_.append(table);
    return true;
}

void ccursoradapter::describeFields(const QList<ResultColumn>& result) {
    // An adapter that writes nothing needs no description.
    SqlConnection* conn = connection();
    if ((fields_.isEmpty() && listOf(UpdatableFieldList).isEmpty()) || !conn)
        return;
    // Three states are kept apart. A shape not in the cache is asked about; one stored without a
    // description was answered but gave nothing usable, and is not asked again; an unanswered
    // request is not stored, so the next fill tries again.
    auto known = descriptions_.constFind(shape_);
    if (known == descriptions_.constEnd()) {
        // Inside a transaction a failed description can end it (Babelfish
        // aborts it): ask at a later fill.
        if (conn->inTransaction())
            return;
        SqlCommand statement;
        statement.CommandText = shape_;
        csqlcommand::AssignCommandParameters(statement, 0, window);
        DescriptionAnswer answer = ResultDescription::ask(*conn, statement);
        roundTrips_ += answer.requests;
        if (!answer.answered)
            return;
        known = descriptions_.insert(shape_, std::move(answer.description));
    }
    if (!known->has_value() || !applyDescription(**known, result, listOf(UpdatableFieldList),
                                                 listOf(KeyFieldList), fromTables(SelectCmd), fields_))
        return;
    // The description tells each table's identity: nothing more to ask.
    for (const UpdateField& f : fields_)
        if (!identityKnown_.contains(f.table, Qt::CaseInsensitive))
            identityKnown_.append(f.table);
    // Applying the description can change fields_, so the table list that saveRows follows is
    // derived again.
    Tables = tablesInFromOrder(fields_, fromTables(SelectCmd)).join(QLatin1Char(','));
}

bool ccursoradapter::saveRows(const std::vector<int>& rows, std::vector<Undo>& undo) {
    Cursor* c = cursor();
    if (!c || rows.empty())
        return true;
    // Deletes first (a key may be inserted again), then updates, then
    // inserts; each row's change told once, since telling it compares the
    // row's values.
    std::vector<std::pair<Cursor::RowChange, int>> changed;
    changed.reserve(rows.size());
    for (int r : rows)
        changed.emplace_back(c->rowChange(r), r);
    const auto rank = [](Cursor::RowChange change) {
        switch (change) {
        case Cursor::RowChange::Deleted:
            return 0;
        case Cursor::RowChange::Updated:
            return 1;
        default:
            return 2;
        }
    };
    // The sort is stable, so rows of one kind keep their order: with row 0 updated, 1 inserted, 2
    // deleted and 3 updated, the order becomes 2, 0, 3, 1.
    std::stable_sort(changed.begin(), changed.end(),
                     [&](const auto& a, const auto& b) { return rank(a.first) < rank(b.first); });
    QStringList tables = listOf(Tables);
    if (tables.isEmpty()) {
        failSave(QStringLiteral("O cursor %1 não tem tabela para gravar.").arg(Alias));
        return false;
    }
    // Identities matter only to inserts, so a save of updates and deletes alone spares the
    // requests.
    if (std::any_of(changed.begin(), changed.end(),
                    [](const auto& r) { return r.first == Cursor::RowChange::Inserted; }))
        for (const QString& table : tables)
            if (!learnIdentity(table))
                return false;
    const int perBatch = IsBatchUpdate ? qMax(1, BatchSize) : 1;
    SqlConnection* conn = connection();
    if (!conn)
        return false;
    PreparedStatements prepared(*conn);
    // Each statement kept prepared is released before the save returns.
    const auto release = qScopeGuard([&] { roundTrips_ += prepared.count(); });
    QList<RowStatement> batch;
    QList<int> batchRows;
    int parameters = 0;
    const auto flush = [&] {
        // An empty batch succeeds, which lets the last call run even when no row needed a
        // statement. The lists are cleared on failure too.
        if (batch.isEmpty())
            return true;
        const bool ok = sendBatch(batch, batchRows, undo, prepared);
        batch.clear();
        batchRows.clear();
        parameters = 0;
        return ok;
    };
    for (const auto& [change, row] : changed) {
        // With tables PEDIDO,ITEM an insert writes PEDIDO first and a delete removes ITEM first,
        // so a row is not removed while rows of a later table may still refer to it.
        QStringList order = tables;
        if (change == Cursor::RowChange::Deleted)
            std::reverse(order.begin(), order.end());
        for (const QString& table : order) {
            QString refusal;
            // There are three outcomes: a refusal text stops the whole save, no statement means
            // this table needs nothing for the row, and otherwise the statement joins the batch.
            std::optional<RowStatement> s = rowStatement(*c, row, table, fields_, refusal);
            if (!refusal.isEmpty()) {
                failSave(refusal);
                return false;
            }
            if (!s)
                continue;
            // The limit is tested before the statement is added: with 1990 parameters waiting, one
            // with 15 more would make 2005, so the batch is sent first. A statement that exceeds
            // the limit by itself still goes, alone.
            const int n = static_cast<int>(s->parameters.size());
            // An INSERT's identity must be in the row before the next
            // statement of the row (another table) or a child uses it.
            if (!batch.isEmpty() && (parameters + n > kMaxParameters || batch.size() >= perBatch))
                if (!flush())
                    return false;
            batch.append(*s);
            batchRows.append(row);
            parameters += n;
            if (s->insert && order.size() > 1 && !flush())
                return false;
        }
    }
    return flush();
}

// Dates and parent keys are settled before the rows are chosen and sent, and the children come
// last because they need the keys this level has just received. Children save all their changes
// even when only the current record is asked for here.
bool ccursoradapter::saveTree(bool currentOnly, std::vector<Undo>& undo) {
    adjustDateTimeFields(currentOnly);
    if (!replaceParentFields(undo) || !saveRows(rowsToSave(currentOnly), undo))
        return false;
    for (ccursoradapter* child : children_)
        if (!child->saveTree(false, undo))
            return false;
    return true;
}

// Mirrors the reach of saveTree: the current row or all rows here, and everything in the children.
// It may run only after the save has succeeded, because accepting drops what is needed to send the
// changes again.
void ccursoradapter::acceptTree(bool currentOnly) {
    if (Cursor* c = cursor()) {
        if (currentOnly && !c->eof())
            c->acceptRow(c->currentRow());
        else if (!currentOnly)
            c->acceptChanges();
    }
    for (ccursoradapter* child : children_)
        child->acceptTree(false);
}

// Runs the work in a transaction of its own, or behind a savepoint when the caller already has one
// open. The main connection's transactions go through the manager, which keeps TransactionLevel;
// the other connection is asked directly.
bool ccursoradapter::inTransaction(const std::function<bool(std::vector<Undo>&)>& work) {
    cdata* data = manager();
    SqlConnection* conn = connection();
    if (!data || !conn)
        return false;
    const bool main = DataSourceConnection == 1;
    const bool own = main ? data->TransactionLevel == 0 : !conn->inTransaction();
    // The counter gives each save of this adapter another name, AJUSTOR_SP1, then AJUSTOR_SP2, so
    // a rollback returns to the right point.
    const QString savepoint = QStringLiteral("AJUSTOR_SP%1").arg(++savepoints_);
    // A lost link: the connection manager has dealt with it; nothing is sent.
    if (!TestConnection())
        return false;
    bool ok = true;
    if (own) {
        if (main) {
            data->BeginTransaction();
            ok = data->TransactionLevel > 0;
        } else {
            ok = conn->BeginTrans() > 0;
        }
    } else {
        // Inside the caller's transaction: a savepoint, so a failure undoes
        // this save only.
        ++roundTrips_;
        ok = conn->ExecuteDirect(QStringLiteral("SAVE TRANSACTION ") + savepoint);
    }
    if (!ok) {
        failSave(errorDetail(conn->Errors));
        return false;
    }
    // Restored from last to first, so a cell changed twice ends with its oldest value. If it went
    // from 0 to 57 and then to 91, the list holds 0 and 57; going back writes 57 and then 0.
    std::vector<Undo> undo;
    ok = work(undo);
    // A failed commit is treated like failed work and undone below. Behind a savepoint nothing is
    // committed here; the caller's transaction decides.
    if (ok && own)
        ok = main ? data->CommitTransaction() : conn->CommitTrans();
    if (!ok) {
        if (own) {
            if (main)
                data->RollbackTransaction();
            else if (conn->inTransaction())
                conn->RollbackTrans();
        } else {
            // The server may already have ended the transaction because of the error, and rolling
            // back to a savepoint would then fail; hence the test of the count.
            conn->ExecuteDirect(QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION ") + savepoint);
        }
        // The buffers as they were before the save.
        for (auto it = undo.rbegin(); it != undo.rend(); ++it)
            it->cursor->setValueAt(it->row, it->column, it->value);
    }
    return ok;
}

bool ccursoradapter::AcceptChanges(bool bCurrentRecordOnly) {
    roundTrips_ = 0;
    if (!UserBeforeAcceptChanges() || !BeforeAcceptChanges()) {
        rollback();
        return false;
    }
    // Taken after the hooks, which may have replaced the cursor. The row is remembered so the user
    // returns to it after the save.
    Cursor* c = cursor();
    const int current = c ? c->currentRow() : -1;
    if (!inTransaction([&](std::vector<Undo>& undo) { return saveTree(bCurrentRecordOnly, undo); }))
        return false;
    acceptTree(bCurrentRecordOnly);
    if (c && current >= 0)
        c->goTo(current);
    session_->select(Alias);
    if (!AfterAcceptChanges() || !UserAfterAcceptChanges()) {
        rollback();
        return false;
    }
    return true;
}

// Works on the buffers only. As in a save, the children are reverted in full even when just the
// current record is cancelled here.
bool ccursoradapter::CancelChanges(bool bCurrentRecordOnly) {
    if (!UserBeforeCancelChanges())
        return false;
    if (Cursor* c = cursor()) {
        if (bCurrentRecordOnly) {
            if (!c->eof())
                c->revertRow(c->currentRow());
        } else {
            c->revertChanges();
        }
    }
    refreshGrids();
    for (ccursoradapter* child : children_)
        if (!child->CancelChanges(false))
            return false;
    session_->select(Alias);
    if (!UserAfterCancelChanges()) {
        rollback();
        return false;
    }
    return true;
}

bool ccursoradapter::Delete(bool bDeleteAll) {
    roundTrips_ = 0;
    if (!UserBeforeDelete()) {
        rollback();
        return false;
    }
    Cursor* c = cursor();
    if (!c)
        return false;
    // Holds only the rows this call deletes. Rows deleted earlier stay out, so a failure does not
    // bring them back and success does not accept them.
    std::vector<int> marked;
    const auto mark = [&](int row) {
        if (!c->isDeleted(row)) {
            c->goTo(row);
            c->deleteCurrent();
            marked.push_back(row);
        }
    };
    if (bDeleteAll) {
        for (int row : c->visibleRows())
            mark(row);
    } else if (!c->eof()) {
        mark(c->currentRow());
    }
    // Only these rows are sent; other changes wait for AcceptChanges.
    const bool ok = inTransaction([&](std::vector<Undo>& undo) { return saveRows(marked, undo); });
    if (!ok) {
        // A failed delete brings its rows back.
        for (int row : marked)
            c->undelete(row);
        return false;
    }
    // Accepts the deleted rows one by one, since accepting the whole cursor would also drop the
    // pending state of edits that were not sent.
    for (int row : marked)
        c->acceptRow(row);
    c->goTop();
    refreshGrids();
    if (!UserAfterDelete()) {
        rollback();
        return false;
    }
    return true;
}

bool ccursoradapter::ClearCursor(bool bAppendNewRecord) {
    return withGridsDetached([&] { return clearCursor(bAppendNewRecord); });
}

bool ccursoradapter::clearCursor(bool bAppendNewRecord) {
    if (!UserBeforeClearCursor() || !BeforeClearCursor())
        return false;
    // Pending edits are given up before the cursor that holds them is replaced.
    if (Cursor* c = cursor())
        c->revertChanges();
    // The property is true only while the fill runs, for hooks that read it, and gets its former
    // value back on either outcome. The fill itself is told through its argument.
    const bool saved = NoData;
    NoData = true;
    const bool ok = fill(SelectCmd, false);
    NoData = saved;
    Cursor* c = cursor();
    if (!ok || !c)
        return false;
    if (bAppendNewRecord)
        c->append();
    bool children = true;
    // The call stands before the &&, so every child is cleared even after one has failed. Children
    // get no new record.
    for (ccursoradapter* child : children_)
        children = child->ClearCursor(false) && children;
    if (!children)
        return false;
    session_->select(Alias);
    return AfterClearCursor() && UserAfterClearCursor();
}

} // namespace ajustor
