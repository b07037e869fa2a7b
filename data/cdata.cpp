/*
 * Manages the main and back-office server connections, from settings and protected passwords to
 * the client transaction on the main one. Opening builds a connection string, unprotects the
 * password for the moment of the call and reports driver errors through a message box.
 * TestConnection probes a link and replaces a dead one, and in doing so resets the transaction
 * state that BeginTransaction, CommitTransaction and RollbackTransaction share through
 * TransactionLevel and TransactionLost. A commit can therefore report work lost in a reconnection.
 * The isolation-level table is shared by all managers and lives as long as at least one of them.
 */
#include "cdata.h"

#include "connectionstring.h"
#include "csqlcommand.h"
#include "platform/systeminfo.h"
#include "core/appcontext.h"
#include "core/msgbox.h"
#include "core/stringbuffer.h"

#include <cstdio>
#include <cstdlib>

namespace ajustor {

namespace {

// A function-local static is built on first use, so the terminator can be installed without
// depending on the initialisation order of other files.
Terminator& terminator() {
    static Terminator t;
    return t;
}

int& isolationTableUsers() {
    static int n = 0;
    return n;
}

// Returns the pointer by reference because the constructor and destructor of the manager both
// assign it. It is null while the user count is 0.
NamedValues*& isolationTable() {
    static NamedValues* table = nullptr;
    return table;
}

const QString kTitle = QStringLiteral("Atenção");

} // namespace

// The old function is moved out before the new one is stored, so a caller can restore it by
// passing the result back in. An empty function selects the built-in exit path in TestConnection.
Terminator setTerminator(Terminator t) {
    Terminator previous = std::move(terminator());
    terminator() = std::move(t);
    return previous;
}

const NamedValues* IsolationLevel() {
    return isolationTable();
}

cdata::cdata() {
    // Only the step from 0 to 1 users builds the table. A second manager finds the count at 1,
    // raises it to 2 and shares the existing table.
    if (isolationTableUsers()++ == 0) {
        auto* t = new NamedValues;
        t->set(QStringLiteral("Browse"), Value(isolation::Browse));
        t->set(QStringLiteral("Chaos"), Value(isolation::Chaos));
        t->set(QStringLiteral("CursorStability"), Value(isolation::CursorStability));
        t->set(QStringLiteral("Isolated"), Value(isolation::Isolated));
        t->set(QStringLiteral("ReadCommitted"), Value(isolation::ReadCommitted));
        t->set(QStringLiteral("ReadUncommitted"), Value(isolation::ReadUncommitted));
        t->set(QStringLiteral("RepeatableRead"), Value(isolation::RepeatableRead));
        t->set(QStringLiteral("Serializable"), Value(isolation::Serializable));
        t->set(QStringLiteral("Unspecified"), Value(isolation::Unspecified));
        isolationTable() = t;
    }
    for (SqlConnection* c : {&Connection, &BackofficeConnection}) {
        c->CommandTimeout = 0;
        c->CursorLocation = 3;
    }
    // The command receives a raw pointer to this manager, so it must not outlive it; the
    // destructor resets it explicitly.
    SQLCommand = std::make_unique<csqlcommand>(this);
}

cdata::~cdata() {
    // Closing the main connection first; when that fails the back-office
    // one is left to the driver, as both errors are ignored here.
    if (!Connection.isOpen() || Connection.Close())
        if (BackofficeConnection.isOpen())
            BackofficeConnection.Close();
    Connection.odbc().disconnectQuietly();
    BackofficeConnection.odbc().disconnectQuietly();
    SQLOutput.clear();
    SQLCommand.reset();
    // The table goes with the last manager, and the pointer is cleared so that IsolationLevel
    // returns null and not a dangling address. Pointers obtained from it earlier are invalid from
    // here on.
    if (--isolationTableUsers() == 0) {
        delete isolationTable();
        isolationTable() = nullptr;
    }
}

// Without a context or its string buffer there is no way to protect the text, so the stored
// password becomes empty and a later open uses an empty one.
void cdata::SetSQLPassword(const QString& password) {
    if (const AppContext* ctx = Ajustor(); ctx && ctx->stringBuffer)
        SQLPassword = ctx->stringBuffer->SaveBuffer(ctx->stringBuffer->BuildBuffer(), password);
    else
        SQLPassword.clear(); // never kept in the clear
}

void cdata::SetBackofficeSQLPassword(const QString& password) {
    if (const AppContext* ctx = Ajustor(); ctx && ctx->stringBuffer)
        BackofficeSQLPassword = ctx->stringBuffer->SaveBuffer(ctx->stringBuffer->BuildBuffer(), password);
    else
        BackofficeSQLPassword.clear();
}

QString cdata::workstationId() {
    platform::SystemInfo& info = platform::systemInfo();
    return info.computerName() + QStringLiteral(" # ") + info.userName();
}

QString cdata::mainConnectionString() const {
    ConnectionSettings s;
    s.driver = SQLDriver;
    s.server = SQLServer;
    s.database = SQLDatabase;
    s.application = Ajustor() ? Ajustor()->ProductName : QStringLiteral("Ajustor");
    s.workstation = workstationId();
    s.trusted = SQLTrustedConnection;
    return buildConnectionString(s);
}

QString cdata::backofficeConnectionString() const {
    ConnectionSettings s;
    s.driver = SQLDriver;
    s.server = BackofficeSQLServer;
    s.database = BackofficeSQLDatabase;
    // The parentheses matter: + binds tighter than ?:, so without them the suffix would be added
    // to the fallback name only and not to ProductName.
    s.application = (Ajustor() ? Ajustor()->ProductName : QStringLiteral("Ajustor")) +
                    QStringLiteral(" backoffice connection");
    return buildConnectionString(s);
}

// Shared by both connections. The caller supplies the failure text and dialog type, and the
// driver's error descriptions, joined by carriage returns, become the parameter for the %v in that
// text.
bool cdata::open(SqlConnection& connection, const QString& connectionString, const QString& user,
                 const QString& protectedPassword, bool noMessage, const QString& failure, int dialogType) {
    QString password;
    // With no string buffer or an empty stored password the connection is still attempted, with an
    // empty password.
    if (const AppContext* ctx = Ajustor(); ctx && ctx->stringBuffer && !protectedPassword.isEmpty())
        password = ctx->stringBuffer->LoadBuffer(ctx->stringBuffer->BuildBuffer(), protectedPassword);
    const bool ok = connection.Open(connectionString, user, password);
    // Wiped before the result is looked at, so the clear text is gone on success and on failure
    // alike, and before a message box can hold the call open.
    wipe(password);
    if (ok)
        return true;
    if (!noMessage) {
        QStringList texts;
        for (const SqlError& e : connection.Errors)
            texts.append(e.description);
        MsgBoxArgs args;
        args.message = Value(failure);
        args.dialogType = Value(dialogType);
        args.title = Value(kTitle);
        args.parameters = MsgBoxParameters(Value(texts.join(QLatin1Char('\r'))));
        MsgBox(args);
    }
    return false;
}

bool cdata::OpenConnection(bool bNoMessage) {
    return open(
        Connection, mainConnectionString(), SQLUserName, SQLPassword, bNoMessage,
        QStringLiteral("Sem conexão com a base de dados. Por favor verifique seu usuário e senha ou se o "
                       "servidor está disponível.\\n\\n%v"),
        16);
}

bool cdata::CloseConnection() {
    return Connection.Close();
}

bool cdata::OpenBackofficeConnection(bool bNoMessage) {
    return open(
        BackofficeConnection, backofficeConnectionString(), BackofficeSQLUserName, BackofficeSQLPassword,
        bNoMessage,
        QStringLiteral("As informações de conexão com a matriz estão incorretas ou incompletas. Você deve "
                       "verificar na tela de configurações e reiniciar a aplicação.\\n\\n%v"),
        48);
}

bool cdata::CloseBackofficeConnection() {
    return BackofficeConnection.Close();
}

// False does not mean the link is down: it is also the answer after a successful reconnection. The
// caller learns that the session is a new one and that anything tied to the old session is gone.
bool cdata::TestConnection(int connectionNumber) {
    const bool main = connectionNumber == 1;
    SqlConnection& connection = main ? Connection : BackofficeConnection;
    // A blank text reaches the server as a batch of one space: the cheapest
    // round trip that proves the link.
    if (connection.isOpen() && connection.ExecuteDirect(QStringLiteral(" ")))
        return true;
    // Only the main connection carries a client transaction. Example: level 1 when the link drops
    // becomes level 0 with TransactionLost set, so the next CommitTransaction commits nothing and
    // returns false.
    if (main && TransactionLevel > 0) {
        // The server rolled the transaction back when the link went; the
        // new link must not pretend it is still open.
        TransactionLevel = 0;
        TransactionLost = true;
    }
    if (main)
        Connection.abandonTransaction();
    for (;;) {
        // The dead handle is dropped on each pass, so every attempt to open starts from a
        // disconnected state. The attempts are silent because the question below is the only
        // message wanted.
        connection.odbc().disconnectQuietly();
        const bool reopened = main ? OpenConnection(true) : OpenBackofficeConnection(true);
        if (reopened) {
            // The settings for client transactions are applied again before the new main link is
            // used; the back-office link has none to restore.
            if (main && !SetSQLEnvironment())
                return false;
            break;
        }
        const int answer = MsgBox(
            QStringLiteral("Não foi possível efetuar uma nova conexão com o banco de dados.\\nDeseja tentar "
                           "novamente?"),
            36, kTitle);
        if (answer == IDYES)
            continue;
        // An installed terminator may return, and then the function ends with false while the
        // connection stays closed.
        if (terminator()) {
            terminator()(1);
        } else {
            // std::exit does not unwind the stack, so a manager living there would never run its
            // destructor; both links are cut by hand first.
            Connection.odbc().disconnectQuietly();
            BackofficeConnection.odbc().disconnectQuietly();
            std::fflush(nullptr);
            std::exit(1);
        }
        return false; // a test terminator returns here
    }
    return false;
}

bool cdata::SetSQLEnvironment() {
    ChangeIsolationLevel(false);
    return true;
}

void cdata::ChangeIsolationLevel(bool bCommitted, SqlConnection* connection) {
    SqlConnection& c = connection ? *connection : Connection;
    // Takes effect when the client begins its next transaction.
    c.IsolationLevel = bCommitted ? isolation::ReadCommitted : isolation::ReadUncommitted;
}

void cdata::BeginTransaction() {
    // The level must be set before BeginTrans, since it counts only for a transaction begun
    // afterwards.
    ChangeIsolationLevel(true);
    // Calls do not nest. A second call while the level is 1 begins nothing, and a single commit or
    // rollback ends the whole transaction.
    if (TransactionLevel == 0) {
        TransactionLost = false;
        TransactionLevel = Connection.BeginTrans();
    }
}

// With no transaction open and none lost this returns true without contacting the server.
bool cdata::CommitTransaction() {
    bool ok = !TransactionLost;
    TransactionLost = false;
    while (TransactionLevel > 0) {
        // CommitTrans stands first so that it runs even when ok is already false. The level drops
        // whether or not the commit succeeds, so the loop ends and the manager is left without an
        // open transaction.
        ok = Connection.CommitTrans() && ok;
        --TransactionLevel;
    }
    ChangeIsolationLevel(false);
    return ok;
}

// The result of RollbackTrans is ignored and the level still reaches 0. Calling this with no
// transaction open only sets the isolation level back.
void cdata::RollbackTransaction() {
    while (TransactionLevel > 0) {
        Connection.RollbackTrans();
        --TransactionLevel;
    }
    ChangeIsolationLevel(false);
}

// An unknown name gives nullopt, which a caller can tell from a setting that exists but is empty.
// The two passwords come back in their protected form, exactly as stored.
std::optional<Value> cdata::memberValue(const QString& n) const {
    const auto is = [&](const char* s) { return n.compare(QLatin1String(s), Qt::CaseInsensitive) == 0; };
    if (is("SQLServer"))
        return Value(SQLServer);
    if (is("SQLDatabase"))
        return Value(SQLDatabase);
    if (is("SQLUserName"))
        return Value(SQLUserName);
    if (is("SQLPassword"))
        return Value(SQLPassword);
    if (is("SQLTrustedConnection"))
        return Value(SQLTrustedConnection);
    if (is("SQLDriver"))
        return Value(SQLDriver);
    if (is("BackofficeSQLServer"))
        return Value(BackofficeSQLServer);
    if (is("BackofficeSQLDatabase"))
        return Value(BackofficeSQLDatabase);
    if (is("BackofficeSQLUserName"))
        return Value(BackofficeSQLUserName);
    if (is("BackofficeSQLPassword"))
        return Value(BackofficeSQLPassword);
    if (is("BackofficeWindowsAuthentication"))
        return Value(BackofficeWindowsAuthentication);
    if (is("TransactionLevel"))
        return Value(TransactionLevel);
    return std::nullopt;
}

} // namespace ajustor
