/*
 * Runs SQL text whose ?name markers are filled with values looked up by name. SQLExecute and
 * SQLSelect first test the connection, then build a fresh SqlCommand, let AssignCommandParameters
 * turn its markers into typed parameters, and execute it through a StatementRun. Server errors
 * travel in the connection's Errors list, from which VerifyConnectionError derives the result and
 * the message. Success then publishes output values on the manager; failure rolls its transaction
 * back unless the caller keeps it. SQLSelect also hands the rows it read to the active data
 * session.
 */
#include "csqlcommand.h"

#include "cdata.h"
#include "markerscan.h"
#include "namelookup.h"
#include "resultfill.h"
#include "core/appcontext.h"
#include "core/cursor.h"
#include "core/msgbox.h"

#include <QUuid>
#include <atomic>

namespace ajustor {

namespace {

// One count for the whole process, not one per command or session: the next SQLSelect that gets a
// row set overwrites it.
qint64 g_rowCount = 0;

// The serial is padded to at least six digits, so the first name is "_", eight hex digits and
// "000001".
QString generatedCursorName() {
    static std::atomic<quint64> serial{0};
    // "_" followed by a unique name that itself begins with "_".
    return QStringLiteral("_%1%2")
        .arg(QUuid::createUuid().toString(QUuid::Id128).left(8))
        .arg(++serial, 6, 10, QLatin1Char('0'));
}

} // namespace

qint64 ROWCOUNT() {
    return g_rowCount;
}
void setROWCOUNT(qint64 n) {
    g_rowCount = n;
}

// The address is taken once, here. Without a manager Connection stays null, and statements are
// refused until a caller sets it.
csqlcommand::csqlcommand() {
    if (AppContext* ctx = Ajustor(); ctx && ctx->Data())
        Connection = &ctx->Data()->Connection;
}

csqlcommand::csqlcommand(cdata* owner) : Connection(owner ? &owner->Connection : nullptr), owner_(owner) {}

// The application's manager is looked up at each call, so callers must be ready for null.
cdata* csqlcommand::manager() const {
    if (owner_)
        return owner_;
    AppContext* ctx = Ajustor();
    return ctx ? ctx->Data() : nullptr;
}

bool csqlcommand::testConnection() {
    if (!Connection)
        return false;
    if (owner_)
        return owner_->TestConnection(1);
    cdata* data = manager();
    if (!data)
        return false;
    // The manager's own connections by identity; any other by its string,
    // which a connection never opened does not have.
    bool main = Connection == &data->Connection;
    if (!main && Connection != &data->BackofficeConnection)
        main = !Connection->ConnectionString().isEmpty() &&
               Connection->ConnectionString() == data->Connection.ConnectionString();
    return data->TestConnection(main ? 1 : 2);
}

// Markers become positional parameters in text order: "a = ?nId AND b = ?@dOut" becomes "a = ? AND
// b = ?" with nId as input and dOut as input-output. A name used twice gives two parameters, and a
// name that is not found is bound as a null value.
bool csqlcommand::AssignCommandParameters(SqlCommand& command, int codePage, QObject* window) {
    const QString original = command.CommandText;
    if (!original.contains(QLatin1Char('?')))
        return true;
    const MarkerScan scan = scanMarkers(original);
    ParameterList list;
    for (const Marker& m : scan.markers) {
        std::optional<Value> v = lookupName(m.name, window);
        Value value = v ? *v : Value();
        // An empty date goes to the server as null, but only for input; an output marker keeps its
        // value for the type inference below.
        if (!m.output && value.isDateLike() && value.isEmpty())
            value = Value();
        AddParameter(list, value, m.name, m.output ? QStringLiteral("OUT") : QStringLiteral("IN"));
    }
    command.CommandText = scan.text;
    for (int i = 0; i < list.size(); ++i) {
        const ParameterDescription& d = list.at(i);
        ClientParameter p;
        p.value = d.value;
        if (d.name)
            p.name = *d.name;
        const bool output = d.direction.compare(QLatin1String("OUT"), Qt::CaseInsensitive) == 0;
        if (d.type) {
            p.type = *d.type;
            p.size = d.size;
            p.precision = d.precision;
        } else {
            const InferredType t = inferParameterType(d.value, output, codePage);
            p.type = t.type;
            p.size = t.size;
            p.precision = t.precision;
            p.numericScale = t.numericScale;
        }
        // Output markers are bound both ways, so the variable's current value is sent too.
        p.direction = output ? adodir::InputOutput : adodir::Input;
        command.Parameters.append(p);
    }
    return true;
}

bool csqlcommand::VerifyConnectionError(const QString& strAddMessage) {
    if (!Connection || Connection->Errors.isEmpty())
        return true;
    if (!strAddMessage.isNull()) {
        const QString lines = errorLines(Connection->Errors);
        if (!lines.isEmpty()) {
            MsgBox(QStringLiteral("%v%v"), 16, QStringLiteral("Atenção"), Value(), Value(), true,
                   MsgBoxParameters(ValueList{Value(errorMessageLead(strAddMessage)), Value(lines)}), 3);
        }
    }
    return false;
}

void csqlcommand::RetrieveOutputParameters(const SqlCommand& command) {
    cdata* data = manager();
    if (!data)
        return;
    // Starts from an empty set, so a command without output parameters clears what an earlier one
    // published.
    NamedValues out;
    for (const ClientParameter& p : command.Parameters) {
        if (p.direction != adodir::Output && p.direction != adodir::InputOutput)
            continue;
        if (p.name.isEmpty() || !lookupName(p.name))
            continue;
        out.set(p.name, p.value);
    }
    data->SQLOutput = out;
}

bool csqlcommand::SQLExecute(const QString& strSQLStatement, const QString& strAddMessage,
                             bool bKeepTransaction) {
    if (!testConnection())
        return false;
    Command = std::make_unique<SqlCommand>();
    Command->CommandText = strSQLStatement;
    Command->CommandTimeout = 0;
    Command->CommandType = 1;
    AssignCommandParameters(*Command);
    bool result = true;
    {
        // The enclosing block destroys the run before output values are published or the
        // transaction is rolled back.
        StatementRun run(*Connection);
        Connection->Errors.clear();
        if (!run.execute(*Command)) {
            Connection->Errors = errorsFromDiagnostics(run.records());
            // Read what is left of the answer before the message, so the
            // server is not kept waiting behind it.
            run.finish(*Command);
            result = VerifyConnectionError(strAddMessage);
        } else {
            // ODBC guarantees output parameter values only once all results have been read, so
            // this must come before RetrieveOutputParameters.
            run.finish(*Command);
        }
    }
    if (result)
        RetrieveOutputParameters(*Command);
    else if (!bKeepTransaction)
        if (cdata* data = manager())
            data->RollbackTransaction();
    return result;
}

bool csqlcommand::SQLSelect(const QString& strSQLStatement, const QString& strCursor,
                            const QString& strAddMessage, bool bKeepTransaction, bool bKeepAlias,
                            bool bFetchAsNeeded) {
    // Rows are always read whole; fetching in batches of 100 gains nothing
    // with a client that holds the whole result anyway.
    Q_UNUSED(bFetchAsNeeded);
    if (!testConnection())
        return false;
    DataSession& session = DataSession::active();
    const Cursor* before = session.current();
    // The alias is copied because the current cursor may be the very one closed below, which would
    // leave the pointer dangling.
    const QString previousAlias = before ? before->alias() : QString();
    QString alias = strCursor.trimmed();
    if (alias.isEmpty())
        alias = QLatin1Char('_') + generatedCursorName();
    // The old cursor of this name goes before the query runs, so after a failure its rows are gone
    // too.
    if (session.isOpen(alias))
        session.close(alias);

    Command = std::make_unique<SqlCommand>();
    Command->CommandText = strSQLStatement;
    Command->CommandTimeout = 0;
    AssignCommandParameters(*Command);

    bool result = true;
    std::unique_ptr<Cursor> cursor;
    bool rowSet = false;
    bool filled = true;
    qint64 rows = 0;
    Connection->Errors.clear();
    // Keeps the row counts of earlier statements in a batch from arriving as results ahead of the
    // row set.
    if (!Connection->ExecuteDirect(QStringLiteral("SET NOCOUNT ON"))) {
        result = VerifyConnectionError(strAddMessage);
    } else {
        StatementRun run(*Connection);
        if (!run.execute(*Command)) {
            Connection->Errors = errorsFromDiagnostics(run.records());
            run.finish(*Command);
            result = VerifyConnectionError(strAddMessage);
        } else {
            rowSet = run.hasRowSet();
            if (rowSet) {
                QList<odbc::DiagRecord> records;
                filled = fetchIntoCursor(run.statement(), alias, cursor, rows, records);
                // The errors are only stored here; the message waits until the run has ended,
                // further down.
                if (!filled)
                    Connection->Errors = errorsFromDiagnostics(records);
            }
            run.finish(*Command);
            // Must follow finish: a connection without multiple active result sets refuses a new
            // statement while rows are still pending.
            if (filled && !Connection->ExecuteDirect(QStringLiteral("SET NOCOUNT OFF")))
                result = VerifyConnectionError(strAddMessage);
        }
    }
    // A statement that yields no row set leaves ROWCOUNT as it was and opens no cursor.
    if (result && rowSet) {
        if (!filled) {
            VerifyConnectionError(strAddMessage);
            result = false;
        }
        setROWCOUNT(rows);
        // A half-read row set does not become a cursor.
        if (cursor && filled)
            session.adopt(std::move(cursor));
    }
    if (result)
        RetrieveOutputParameters(*Command);
    else if (!bKeepTransaction)
        if (cdata* data = manager())
            data->RollbackTransaction();
    // Done last, since adopting a cursor may change the current one. When the previous cursor had
    // the name just filled, this selects its replacement.
    if (bKeepAlias && !previousAlias.isEmpty())
        session.select(previousAlias);
    return result;
}

} // namespace ajustor
