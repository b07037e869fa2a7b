// Customer codes drawn on a real engine: the read, the skip over codes in
// use and the write are one locked transaction.
#include "sqlserver_fixture.h"

#include "data/cdata.h"
#include "store/storecontext.h"
#include "store/terminalservices.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>

using namespace ajustor;
using ajustor::test::SqlServerSuite;

namespace {

// A context whose hooks do nothing: saving reports false and the registry has no entries. The
// tests set just the branch code.
class Store : public StoreContext {
public:
    bool SaveParameter(const QString&, const Value&, const QString&) override { return false; }
    void SetMessage(const QString&) override {}
    std::optional<QString> RegistryValue(const QString&) override { return std::nullopt; }
};

// Adds one branch, 000001, whose last used number is 0000123, and an empty customer table. The
// first free code is therefore 0000124/000001.
class StoreTerminalSqlServer : public SqlServerSuite {
protected:
    void SetUp() override {
        SqlServerSuite::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function only. Without this
        // check the statements below would run with no window or connection.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(exec("create table LOJAS_VAREJO (CODIGO_FILIAL varchar(6) not null primary key, "
                         "SEQUENCIA_CLIENTES char(7) null)"));
        ASSERT_TRUE(exec("create table CLIENTES_VAREJO (CODIGO_CLIENTE varchar(14) not null primary key)"));
        ASSERT_TRUE(exec("insert into LOJAS_VAREJO values ('000001', '0000123')"));
        store.p_codigo_filial = "000001";
    }
    Store store;
};

} // namespace

// Starting at 123, the codes 124 and 125 are taken, so 126 is drawn and stored. Drawing does not
// register a customer, so the test inserts 126 itself; with 127 already taken, the next draw gives
// 128.
TEST_F(StoreTerminalSqlServer, SkipsCodesInUseAndStoresTheSequence) {
    ASSERT_TRUE(exec("insert into CLIENTES_VAREJO values ('0000124/000001'), ('0000125/000001'), "
                     "('0000127/000001')"));
    TerminalServices terminal(*window->Data(), store);
    EXPECT_EQ(terminal.GetNextCustomer(), "0000126/000001");
    EXPECT_EQ(scalar("select SEQUENCIA_CLIENTES from LOJAS_VAREJO"), "0000126");
    ASSERT_TRUE(exec("insert into CLIENTES_VAREJO values ('0000126/000001')"));
    EXPECT_EQ(terminal.GetNextCustomer(), "0000128/000001");
    // Zero means that neither draw left a transaction open on this connection.
    EXPECT_EQ(scalar("select @@TRANCOUNT"), "0");

    // The sequence has seven digits, so nothing follows 9999999. The draw must fail with one
    // message and leave the stored number alone instead of wrapping round.
    ASSERT_TRUE(exec("update LOJAS_VAREJO set SEQUENCIA_CLIENTES = '9999999'"));
    box.clear();
    EXPECT_EQ(terminal.GetNextCustomer(), QString());
    // The messages are checked before the next scalar(), which clears the recorder.
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].message.contains("9999999"));
    EXPECT_EQ(scalar("select SEQUENCIA_CLIENTES from LOJAS_VAREJO"), "9999999");

    box.clear();
    store.p_codigo_filial = "000009"; // a branch without its row
    EXPECT_EQ(terminal.GetNextCustomer(), QString());
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].message.contains("000009"));
    EXPECT_EQ(scalar("select @@TRANCOUNT"), "0");
}

TEST_F(StoreTerminalSqlServer, TwoTerminalsAtOnceNeverDrawTheSameCode) {
    // Two processes, each its own connection, drawing at the same time.
    const QString drawer = QCoreApplication::applicationDirPath() + "/customer_drawer";
    constexpr int kEach = 40;
    QProcess a, b;
    // Both processes are started before either is waited for, so that their draws can overlap.
    for (QProcess* p : {&a, &b}) {
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(drawer, {database, QString::number(kEach), "000001"});
    }
    for (QProcess* p : {&a, &b}) {
        ASSERT_TRUE(p->waitForFinished(120000)) << "the drawer did not finish";
        ASSERT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    // One code per line from each process. Standard error is a separate channel, so its text
    // cannot be counted as a code.
    const QStringList codes = QString::fromUtf8(a.readAllStandardOutput() + b.readAllStandardOutput())
                                  .split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(codes.size(), 2 * kEach);
    QSet<QString> distinct;
    for (const QString& code : codes) {
        EXPECT_FALSE(code.startsWith("ERRO")) << code.toStdString();
        distinct.insert(code);
    }
    EXPECT_EQ(distinct.size(), 2 * kEach) << "the same code was drawn twice";
    // With no customers in the table no number is skipped, so 123 + 2 * 40 must leave 0000203. A
    // higher value would mean that numbers were lost.
    EXPECT_EQ(scalar("select SEQUENCIA_CLIENTES from LOJAS_VAREJO"),
              QString("%1").arg(123 + 2 * kEach, 7, 10, QChar('0')));
}

TEST_F(StoreTerminalSqlServer, ASecondTerminalWaitsForTheFirstsTransaction) {
    // Terminal B draws inside a transaction it has not ended yet; terminal
    // A must wait for the branch's row instead of reading the same number.
    cdata other;
    other.SQLServer = window->Data()->SQLServer;
    other.SQLUserName = window->Data()->SQLUserName;
    other.SetSQLPassword(qEnvironmentVariable("AJUSTOR_SQLSERVER_PASSWORD"));
    other.SQLDriver = window->Data()->SQLDriver;
    other.SQLDatabase = database;
    ASSERT_TRUE(other.OpenConnection());
    Store otherStore;
    otherStore.p_codigo_filial = "000001";
    TerminalServices b(other, otherStore);
    TerminalServices a(*window->Data(), store);

    // While this outer transaction is open, the COMMIT inside the drawing batch only lowers the
    // nesting count. The lock on the branch's row is kept until CommitTransaction().
    other.BeginTransaction();
    EXPECT_EQ(b.GetNextCustomer(), "0000124/000001");
    // Both terminals run on this one thread. Without a timeout A would wait for a commit that can
    // only come after its own call returns.
    ASSERT_TRUE(exec("SET LOCK_TIMEOUT 1000"));
    box.clear();
    EXPECT_EQ(a.GetNextCustomer(), QString()); // blocked, then timed out
    ASSERT_FALSE(box.shown().empty());
    EXPECT_TRUE(box.shown().back().message.contains("reservar o sequencial de clientes da filial 000001"))
        << box.shown().back().message.toStdString();
    other.CommitTransaction();
    // Back to waiting without limit. The timed-out attempt used up no number, so after B's 124
    // terminal A draws 125.
    ASSERT_TRUE(exec("SET LOCK_TIMEOUT -1"));
    EXPECT_EQ(a.GetNextCustomer(), "0000125/000001");
    other.CloseConnection();
}
