/*
 * Gives each test a scratch database on a configured loopback server and removes it afterwards.
 * SetUp builds the main window, opens master, creates the database and reconnects to it; TearDown
 * goes back through master to drop it. Statements and queries run over the window's one
 * connection, and the message recorder supplies the error text when one fails, so the helpers
 * clear it before they run. On Babelfish the batch text passes through an adaptation before it
 * reaches the classes that run it.
 */
#include "sqlserver_fixture.h"

#include "compat/compatbatch.h"
#include "compat/compatibilizer.h"
#include "compat/rehearsalrun.h"
#include "data/cdata.h"
#include "data/sqlexec.h"

#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>
#include <iostream>

namespace ajustor::test {

namespace {

// Fixed answers in place of the real machine: the folders all lie under the given root and a sleep
// returns at once, so a test neither touches the user's folders nor waits.
class QuietSystem : public platform::SystemInfo {
public:
    explicit QuietSystem(const QString& root) : root_(root) {}
    QString windowsDirectory() override { return root_; }
    std::optional<QString> tempPath() override { return root_ + "/"; }
    std::optional<QString> appDataPath() override { return root_; }
    bool isRemoteSession() override { return false; }
    QString computerName() override { return "estacao"; }
    QString userName() override { return "teste"; }
    void sleepMs(int) override {}

private:
    QString root_;
};

bool isLoopback(const QString& server) {
    QString host = server.section(',', 0, 0).section('\\', 0, 0).trimmed();
    if (host.compare("localhost", Qt::CaseInsensitive) == 0)
        return true;
    // QHostAddress parses ::1 but not [::1], so the brackets come off first.
    if (host.startsWith('[') && host.endsWith(']'))
        host = host.mid(1, host.size() - 2);
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Shared by the tests of one process. Together with the process id it keeps database names apart:
// process 4711 creates ajustor_t_4711_1, then ajustor_t_4711_2.
int counter = 0;

// The batch's version read, and what replaces it on Babelfish.
const QString kVersionRead =
    QStringLiteral("set @Versao = cast(serverproperty('ProductVersion') as varchar(50));");
// Its first part becomes major(), so on Babelfish the tests see 10 and makeRevalidationFail()
// returns before creating its trigger.
const QString kBabelfishVersion = QStringLiteral("10.50");

} // namespace

// A skip or a failed assertion returns from here with the later members still unset, and
// GoogleTest runs TearDown all the same. A derived SetUp has to check for both before it goes on.
void SqlServerSuite::SetUp() {
    const QString server = qEnvironmentVariable("AJUSTOR_SQLSERVER_SERVER");
    if (server.isEmpty())
        GTEST_SKIP() << "no SQL Server configured: set AJUSTOR_SQLSERVER_SERVER, AJUSTOR_SQLSERVER_USER and "
                        "AJUSTOR_SQLSERVER_PASSWORD (tests/sqlserver/README.md)";
    // Checked before a connection is opened, because the steps below create and drop databases on
    // whatever server is named.
    if (!isLoopback(server))
        GTEST_SKIP() << "AJUSTOR_SQLSERVER_SERVER must name a loopback address; '" << server.toStdString()
                     << "' is not one";
    // Only a raw pointer is handed over. The fixture stays the owner, so TearDown has to take the
    // pointer back before this object is destroyed.
    system = std::make_unique<QuietSystem>(dir.path());
    platform::setSystemInfo(system.get());
    window = std::make_unique<MainWindow>(dir.path() + "/", "IND", true);
    ASSERT_TRUE(window->isBuilt());
    scope = std::make_unique<ActiveSessionScope>(session);
    cdata* d = window->Data();
    d->SQLServer = server;
    d->SQLUserName = qEnvironmentVariable("AJUSTOR_SQLSERVER_USER");
    d->SetSQLPassword(qEnvironmentVariable("AJUSTOR_SQLSERVER_PASSWORD"));
    if (!qEnvironmentVariable("AJUSTOR_SQLSERVER_DRIVER").isEmpty())
        d->SQLDriver = qEnvironmentVariable("AJUSTOR_SQLSERVER_DRIVER");
    ASSERT_TRUE(connectTo("master"));
    // The variable is tested first; @@version is queried only when it does not already say
    // babelfish.
    babelfish_ = qEnvironmentVariable("AJUSTOR_SQLSERVER_ENGINE") == QLatin1String("babelfish") ||
                 scalar("select @@version").contains(QLatin1String("Babelfish"));
    const QString name =
        QStringLiteral("ajustor_t_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    // Babelfish databases all share the server's collation.
    ASSERT_TRUE(exec("create database [" + name + "]" + (babelfish_ ? "" : " collate Latin1_General_CI_AS")));
    // Recorded only once the create has succeeded, so TearDown cannot drop a database this test
    // did not make.
    database = name;
    ASSERT_TRUE(connectTo(database));
    const QString version = babelfish_
                                ? kBabelfishVersion
                                : scalar("select cast(serverproperty('ProductVersion') as varchar(50))");
    major_ = version.section('.', 0, 0).toInt();
}

// Copes with a SetUp that stopped at any point: the window is null after a skip, and the database
// name is empty until the create has succeeded.
void SqlServerSuite::TearDown() {
    // A database in use cannot be dropped, so the connection moves to master first.
    if (window && !database.isEmpty() && connectTo("master")) {
        // Babelfish has no single-user mode; the suite holds no other connection.
        if (!babelfish_)
            exec("alter database [" + database + "] set single_user with rollback immediate");
        exec("drop database [" + database + "]");
    }
    // The reverse of the order in SetUp: the session scope ends, then the window goes while the
    // system object is still registered, and last the registration is cleared.
    scope.reset();
    window.reset();
    platform::setSystemInfo(nullptr);
}

// Moves the window's connection to another database by closing and reopening it. Temporary tables
// and SET options of the old connection are lost.
bool SqlServerSuite::connectTo(const QString& name) {
    cdata* d = window->Data();
    if (d->Connection.isOpen())
        d->CloseConnection();
    d->SQLDatabase = name;
    const bool ok = d->OpenConnection();
    if (!ok && !box.shown().empty())
        ADD_FAILURE() << "cannot connect: " << box.shown().back().message.toStdString();
    return ok;
}

// Clearing the recorder first ties the reported text to this statement. It also discards what
// earlier calls showed, so a test must check its messages before it calls exec(), rows() or
// scalar().
bool SqlServerSuite::exec(const QString& sql) {
    box.clear();
    const bool ok = SQLExecute(sql, QStringLiteral("fixture"));
    if (!ok)
        ADD_FAILURE() << sql.left(200).toStdString() << "\n -> "
                      << (box.shown().empty() ? std::string("?") : box.shown().back().message.toStdString());
    return ok;
}

Rows SqlServerSuite::rows(const QString& sql) {
    Rows out;
    box.clear();
    if (!SQLSelect(sql, "curQ", QStringLiteral("consulta"))) {
        ADD_FAILURE() << sql.toStdString() << "\n -> "
                      << (box.shown().empty() ? std::string("?") : box.shown().back().message.toStdString());
        return out;
    }
    // The active session scope makes the select leave its cursor in this session. It is closed
    // below, so no result outlives the call.
    Cursor* c = session.find("curQ");
    for (int row : c->visibleRows()) {
        QStringList values;
        for (int col = 0; col < c->columnCount(); ++col)
            values.append(c->isNullAt(row, col) ? QStringLiteral("<null>") : c->valueAt(row, col).toText());
        out.push_back(values);
    }
    session.close("curQ");
    return out;
}

QString SqlServerSuite::scalar(const QString& sql) {
    const Rows r = rows(sql);
    return r.empty() || r[0].isEmpty() ? QStringLiteral("<none>") : r[0][0];
}

// Finds out by trial: with the trigger in place it refreshes a throwaway procedure and reports
// whether that was refused. The trigger stays active for the rest of the test and disappears with
// the database.
bool SqlServerSuite::makeRevalidationFail() {
    if (major_ < 11)
        return true; // below 11 every selected module is rewritten
    // A re-validation is an alteration of the module; the trigger lets the
    // batch's own DISABLE and trigger-order statements through.
    exec("create trigger ddl_bloqueia_revalidacao on database for ALTER_PROCEDURE, ALTER_TRIGGER as\n"
         "if eventdata().value('(/EVENT_INSTANCE/TSQLCommand/CommandText)[1]', 'nvarchar(max)') not like "
         "'%disable%'\n"
         "   and eventdata().value('(/EVENT_INSTANCE/TSQLCommand/CommandText)[1]', 'nvarchar(max)') not like "
         "'%settriggerorder%'\n"
         "    raiserror('revalidação bloqueada pelo teste', 16, 1);");
    // The trigger listens for alterations only, so creating and dropping the probe still work.
    exec("create procedure dbo.sonda_revalidacao as select 1");
    box.clear();
    // Calls SQLExecute directly because an error is the wanted outcome here; exec() would record
    // it as a test failure.
    const bool failed =
        !SQLExecute("exec sys.sp_refreshsqlmodule @name = N'dbo.sonda_revalidacao'", QString());
    exec("drop procedure dbo.sonda_revalidacao");
    return failed;
}

QString SqlServerSuite::batch() {
    return adapted(compatibilizationBatch());
}

QString SqlServerSuite::adapted(const QString& original) {
    QString text = original;
    if (!babelfish_)
        return text;
    // What the program's command sends, with the version read replaced.
    if (!text.contains(kVersionRead)) {
        // Without this check a changed version read would leave the text as it was, and the batch
        // would run with the server's own version instead of the replacement.
        ADD_FAILURE() << "the batch no longer reads the version with: " << kVersionRead.toStdString();
        return QString();
    }
    text.replace(kVersionRead, "set @Versao = '" + kBabelfishVersion + "';");
    std::cout << "[ babelfish ] no sys.sp_refreshsqlmodule: the batch runs with its server version read "
                 "replaced by '"
              << kBabelfishVersion.toStdString() << "'" << std::endl;
    return text;
}

// A failed run is printed and returned, not recorded as a test failure, so a test can also expect
// the batch to fail.
bool SqlServerSuite::compatibilize() {
    box.clear();
    LogText log;
    Compatibilizer run(window->dataSession(), log, {});
    run.setBatch(batch());
    const bool ok = run.CompatibilizarDatabase();
    if (!ok && !box.shown().empty())
        std::cout << "[ batch ] " << box.shown().back().message.toStdString() << std::endl;
    return ok;
}

std::optional<RehearsalResult> SqlServerSuite::rehearse() {
    box.clear();
    RehearsalRun run;
    run.setBatch(adapted(rehearsalBatch()));
    const std::optional<RehearsalResult> result = run.run();
    // The messages are copied before the recorder is cleared, and those of an earlier rehearsal
    // are dropped.
    rehearsalMessages.clear();
    for (const MsgBoxRequest& shown : box.shown())
        rehearsalMessages.append(shown.message);
    box.clear();
    return result;
}

SqlServerSuite::Command SqlServerSuite::command() {
    box.clear();
    // Queued before the run, since the confirmation is asked inside it.
    box.answer(IDYES);
    Command out;
    LogText log;
    Compatibilizer run(window->dataSession(), log, {});
    run.setBatch(batch());
    out.success = run.run();
    out.log = log.text();
    for (const MsgBoxRequest& shown : box.shown())
        out.messages.append(shown.message);
    // The problem list is looked up in the window's data session, not in the fixture's own one.
    // Without such a cursor the list stays empty.
    if (Cursor* list = window->dataSession().find(QString::fromLatin1(kProblemCursor))) {
        for (int row : list->visibleRows()) {
            QStringList values;
            for (int col = 0; col < list->columnCount(); ++col)
                values.append(list->valueAt(row, col).toText());
            out.list.push_back(values);
        }
    }
    box.clear();
    return out;
}

bool SqlServerSuite::tableExists(const QString& name) {
    return scalar("select count(*) from sys.tables where object_id = object_id(N'" + name + "')") == "1";
}

QString SqlServerSuite::definition(const QString& qualifiedName) {
    return scalar("select definition from sys.sql_modules where object_id = object_id(N'" + qualifiedName +
                  "')");
}

QString SqlServerSuite::objectId(const QString& qualifiedName) {
    return scalar("select object_id(N'" + qualifiedName + "')");
}

namespace {
// Doubles the apostrophes so that a name cannot end the literal early: d'agua becomes N'd''agua'.
// The copy is needed because replace() changes its string in place.
QString literal(const QString& text) {
    return "N'" + QString(text).replace("'", "''") + "'";
}
} // namespace

// The schema is not part of the search, and scalar() takes the first row, so the name should be
// unique across the schemas of the test database.
QString SqlServerSuite::definitionNamed(const QString& name) {
    return scalar(
        "select m.definition from sys.sql_modules m join sys.objects o on o.object_id = m.object_id "
        "where o.name = " +
        literal(name));
}

QString SqlServerSuite::idNamed(const QString& name) {
    return scalar("select object_id from sys.objects where name = " + literal(name));
}

} // namespace ajustor::test
