// The store terminal services against the scripted server: what they send,
// and what they make of the answers.
#include "catalogue_fixture.h"
#include "core/formregistry.h"
#include "fake_store.h"
#include "store/terminalservices.h"
#include "store/upgradecatalogue.h"
#include "tests/data/tds_fixture.h"

#include <QDir>
#include <QFile>

using namespace ajustor;
using namespace ajustor::tds;
using ajustor::test::DataTds;
using ajustor::test::FakeStore;
using ajustor::test::serverError;
using ajustor::test::writeCatalogue;

namespace {

// Drives the terminal services over a scripted server. A test scripts the reply with answer(),
// calls one service and then compares the statement and parameters sent, the fields changed in the
// store and the messages shown. Where a test scripts the same procedure again, it counts on the
// later rule being the one used.
class TerminalTds : public DataTds {
protected:
    void SetUp() override {
        // Must come first: the base provides the context, the connection and the session used
        // below.
        DataTds::SetUp();
        store.SystemPath = ctx.SystemDir;
        terminal = std::make_unique<TerminalServices>(*data, store);
        // A cursor of the caller's that must be current again afterwards.
        session.create("curCaller", {ajustor::Column{"a", 'I'}});
    }

    /// The requests whose statement mentions `word`.
    QList<Request> requestsFor(const QString& word) const {
        // The matches keep the order in which they were sent, so last() is the newest. Requests
        // pile up over a test until clearRequests() is called, which matters wherever a count is
        // compared.
        QList<Request> out;
        for (const Request& r : server.requests())
            if (r.text.contains(word, Qt::CaseInsensitive))
                out << r;
        return out;
    }
    QList<Value> bound(const Request& r) const {
        QList<Value> out;
        for (const Parameter& p : r.boundParameters())
            out << p.value;
        return out;
    }
    void answer(const QString& pattern, ResultSet rows) { server.addRule(Rule::regex(pattern, Reply{rows})); }
    // Gives an empty name when no cursor is current, so that the comparison fails with a readable
    // text.
    QString currentCursor() const { return session.current() ? session.current()->alias() : QString(); }
    QStringList shownMessages() const {
        QStringList out;
        for (const MsgBoxRequest& m : box.shown())
            out << m.message;
        return out;
    }

    // Declared before the services that use it, so it is destroyed after them. Tests change its
    // fields between calls and expect the next call to see the new values.
    FakeStore store;
    std::unique_ptr<TerminalServices> terminal;
};

// The store's date as the server receives it: a date parameter travels as a datetime at midnight.
const QDateTime kMidnight31(QDate(2024, 3, 31), QTime(0, 0));

} // namespace

// Without arguments the values come from the store: branch, terminal, the period "00", the
// manager, the date and the opening balance. The period in the reply is trimmed, so "02 " is
// stored as "02".
TEST_F(TerminalTds, OpenTerminalSendsTheSixValuesAndTakesThePeriod) {
    answer("sp_OpenTerminal", ResultSet{{{"Period", "varchar(2)"}}, {{Value("02 ")}}});
    EXPECT_TRUE(terminal->OpenTerminal());
    const QList<Request> sent = requestsFor("sp_OpenTerminal");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].text, "EXEC sp_OpenTerminal @P1, @P2, @P3, @P4, @P5, @P6");
    EXPECT_EQ(bound(sent[0]), (QList<Value>{Value("000001"), Value("01"), Value("00"), Value("GER"),
                                            Value(kMidnight31), Value(150.5)}));
    EXPECT_EQ(store.TerminalPeriod, "02");
    // The services read replies into cursors of their own. Those must be closed again and the
    // caller's cursor reselected, or the caller would go on working on the wrong one.
    EXPECT_EQ(currentCursor(), "curCaller");
    EXPECT_FALSE(session.isOpen("curOpenTerminal"));

    // Given arguments win over the defaults; a manager keeps its period.
    store.IsManager = true;
    store.p_aceita_mais_periodos = true;
    EXPECT_TRUE(terminal->OpenTerminal("07", "03", "CX9"));
    // Leaves out the branch and compares the second to fourth parameters, which the three
    // arguments replace.
    EXPECT_EQ(bound(requestsFor("sp_OpenTerminal").last()).mid(1, 3),
              (QList<Value>{Value("07"), Value("03"), Value("CX9")}));
    EXPECT_EQ(store.TerminalPeriod, "02");
}

// Three ways to fail: a period is already open, the reply has no row, and the server raises an
// error. The first is decided from the store alone, so nothing is sent.
TEST_F(TerminalTds, OpenTerminalRefusesASecondPeriodAndFailsWithoutARow) {
    store.TerminalPeriod = "01";
    EXPECT_FALSE(terminal->OpenTerminal());
    EXPECT_EQ(shownMessages(), QStringList{"Você não pode abrir um novo período na data atual."});
    EXPECT_TRUE(requestsFor("sp_OpenTerminal").isEmpty());

    box.clear();
    // Back to "00", the value for no open period, since "01" would be refused again before the
    // server was asked.
    store.TerminalPeriod = "00";
    answer("sp_OpenTerminal", ResultSet{{{"Period", "varchar(2)"}}, {}});
    EXPECT_FALSE(terminal->OpenTerminal());
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].message.startsWith("Erro abrindo o terminal."));
    EXPECT_EQ(box.shown()[0].dialogType, 16);
    // A failed opening must not touch the period, or the store would believe that the terminal is
    // open.
    EXPECT_EQ(store.TerminalPeriod, "00");

    box.clear();
    // The server's own text has to appear in the message, and the caller's cursor must be restored
    // on this path as well.
    server.addRule(Rule::regex("sp_OpenTerminal", Reply{serverError(50000, "caixa bloqueado", 16)}));
    EXPECT_FALSE(terminal->OpenTerminal());
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].message.contains("caixa bloqueado"));
    EXPECT_EQ(currentCursor(), "curCaller");
}

// Suspended sales win over the closed flag: with 3 of them the call fails although the row says
// closed. With none, the result is the flag itself, and a false one is returned without a message.
TEST_F(TerminalTds, CloseTerminalStopsAtSuspendedSales) {
    struct Case {
        int suspended;
        bool closed;
        bool result;
    } cases[] = {{3, true, false}, {0, true, true}, {0, false, false}};
    for (const Case& c : cases) {
        // Cleared on each pass, because the number of messages is compared per case.
        box.clear();
        answer("sp_CloseTerminal", ResultSet{{{"SuspendedSales", "int"}, {"TerminalClosed", "bit"}},
                                             {{Value(c.suspended), Value(c.closed)}}});
        EXPECT_EQ(terminal->CloseTerminal(), c.result) << c.suspended << c.closed;
        if (c.suspended > 0) {
            ASSERT_EQ(box.shown().size(), 1u);
            EXPECT_EQ(
                box.shown()[0].message,
                "Foram encontradas 3 vendas suspensas para esse terminal. Você não poderá fechar o caixa "
                "enquanto não finalizá-las ou cancelá-las.");
            EXPECT_EQ(box.shown()[0].dialogType, 48);
        } else {
            EXPECT_TRUE(box.shown().empty());
        }
    }
    EXPECT_EQ(requestsFor("sp_CloseTerminal").last().text,
              "EXEC sp_CloseTerminal @P1, @P2, @P3, @P4, @P5, @P6");
}

// Goes through the statuses in one test. The store is not reset between the steps, so the
// operator, period and date set by one step are what the next one starts from.
TEST_F(TerminalTds, VerifyTerminalStatus) {
    // The row's operator is null in the first reply, so the name is taken from this registry entry
    // and trimmed to MARIA.
    store.registry.insert("Caixa\\Responsável pelo caixa", " MARIA ");
    // Closed, without messages: 0 and nothing shown.
    answer("sp_TerminalStatus",
           ResultSet{{{"Status", "int"}, {"CashOperator", "varchar(10)"}, {"Period", "varchar(2)"}},
                     {{Value(0), Value(), Value()}}});
    // Starts out empty so that the check below proves the call itself wrote "00" for a closed
    // terminal.
    store.TerminalPeriod = "";
    EXPECT_EQ(terminal->VerifyTerminalStatus(false), terminalstatus::Closed);
    EXPECT_TRUE(box.shown().empty());
    EXPECT_EQ(store.TerminalPeriod, "00");
    EXPECT_EQ(store.TerminalOperator, "MARIA");
    const Request sent = requestsFor("sp_TerminalStatus").last();
    EXPECT_EQ(sent.text, "EXEC sp_TerminalStatus @P1, @P2, @P3");
    EXPECT_EQ(bound(sent), (QList<Value>{Value("000001"), Value("01"), Value(kMidnight31)}));

    // Closed, with messages but no automatic opening.
    EXPECT_EQ(terminal->VerifyTerminalStatus(true), terminalstatus::Closed);
    EXPECT_EQ(shownMessages(), QStringList{"Este terminal não está aberto."});

    // Started: operator and period from the row, a null period reads "01".
    box.clear();
    answer("sp_TerminalStatus",
           ResultSet{{{"Status", "int"}, {"CashOperator", "varchar(10)"}, {"Period", "varchar(2)"}},
                     {{Value(1), Value(" JOAO "), Value()}}});
    // The date and terminal passed in replace the store's values in the request, while the branch
    // still comes from the store.
    EXPECT_EQ(terminal->VerifyTerminalStatus(true, QDate(2024, 3, 30), "05"), terminalstatus::Started);
    EXPECT_EQ(store.TerminalOperator, "JOAO");
    // A null period is read by status: "01" for a started terminal here, "00" for the closed one
    // above.
    EXPECT_EQ(store.TerminalPeriod, "01");
    EXPECT_EQ(store.CurrentOperator, "JOAO");
    EXPECT_EQ(bound(requestsFor("sp_TerminalStatus").last()).mid(1),
              (QList<Value>{Value("05"), Value(QDateTime(QDate(2024, 3, 30), QTime(0, 0)))}));
    EXPECT_TRUE(box.shown().empty());

    // Started yesterday: Yes moves the business date back one day.
    answer("sp_TerminalStatus",
           ResultSet{{{"Status", "int"}, {"CashOperator", "varchar(10)"}, {"Period", "varchar(2)"}},
                     {{Value(4), Value("JOAO"), Value("02")}}});
    // The answer is queued before the call, which asks its question while it runs.
    box.answer(IDYES);
    EXPECT_EQ(terminal->VerifyTerminalStatus(true), terminalstatus::StartedYesterday);
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].message,
              "O período aberto ontem, 30/03/2024, pode ser utilizado até as duas horas da "
              "manhã de hoje.\r\rDeseja utilizar tal período?");
    EXPECT_EQ(box.shown()[0].dialogType, 36);
    // The date in the question is the business date less one day, and after Yes the store takes it
    // over: 31 March becomes 30 March.
    EXPECT_EQ(store.date, QDate(2024, 3, 30));

    // Suspended: a message with messages shown.
    box.clear();
    answer("sp_TerminalStatus",
           ResultSet{{{"Status", "int"}, {"CashOperator", "varchar(10)"}, {"Period", "varchar(2)"}},
                     {{Value(2), Value("JOAO"), Value("02")}}});
    EXPECT_EQ(terminal->VerifyTerminalStatus(true), terminalstatus::Suspended);
    EXPECT_EQ(shownMessages(), QStringList{"Esse terminal está suspenso. Você não poderá acessá-lo."});
    EXPECT_EQ(currentCursor(), "curCaller");
}

// The scripted rule matches only a statement that has both lock hints. UPDLOCK makes a second
// terminal wait at the read, and HOLDLOCK keeps the lock until the transaction ends, so two
// terminals cannot read the same number.
TEST_F(TerminalTds, GetNextCustomerIsOneLockedBatch) {
    // The pattern is a regular expression, hence the escaped parentheses.
    answer("LOJAS_VAREJO WITH \\(UPDLOCK, HOLDLOCK\\)",
           ResultSet{{{"CODIGO_CLIENTE", "varchar(20)"}}, {{Value("0000124/000001")}}});
    EXPECT_EQ(terminal->GetNextCustomer(), "0000124/000001");
    const QList<Request> sent = requestsFor("CLIENTES_VAREJO");
    ASSERT_EQ(sent.size(), 1); // read, skip and write in one request
    EXPECT_TRUE(sent[0].text.contains("BEGIN TRANSACTION"));
    EXPECT_TRUE(sent[0].text.contains("UPDATE LOJAS_VAREJO"));
    EXPECT_TRUE(sent[0].text.contains("COMMIT TRANSACTION"));
    EXPECT_TRUE(sent[0].text.contains("9999999"));
    for (const Value& v : bound(sent[0]))
        EXPECT_EQ(v, Value("000001")); // the branch only travels as a parameter
    EXPECT_EQ(currentCursor(), "curCaller");
    EXPECT_TRUE(box.shown().empty());
}

// A null code in the reply means that no number is left. It must become an empty result with a
// message naming the last code, not a customer code built from nothing.
TEST_F(TerminalTds, GetNextCustomerFailsPastTheLastCodeAndOnErrors) {
    answer("CLIENTES_VAREJO", ResultSet{{{"CODIGO_CLIENTE", "varchar(20)"}}, {{Value()}}});
    EXPECT_EQ(terminal->GetNextCustomer(), QString());
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].message.contains("9999999"));
    EXPECT_EQ(box.shown()[0].dialogType, 16);

    box.clear();
    // A server error also gives an empty result; the message opens with the service's own heading
    // and carries the server's text after it.
    server.addRule(Rule::regex("CLIENTES_VAREJO", Reply{serverError(1205, "deadlock", 13)}));
    EXPECT_EQ(terminal->GetNextCustomer(), QString());
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].message.startsWith("Erro atualizando sequencial do cliente."));
    EXPECT_TRUE(box.shown()[0].message.contains("deadlock"));
}

// The general sequence is returned as the value the column holds, 42. The payment sequence is
// text, trimmed but with its leading zeros kept: " 0007 " becomes "0007".
TEST_F(TerminalTds, SequencesReadTheirColumn) {
    answer("sp_GetNewSequence", ResultSet{{{"sequence", "int"}}, {{Value(42)}}});
    EXPECT_EQ(terminal->GetNewSequence("VENDAS.TICKET"), Value(qint64(42)));
    const Request seq = requestsFor("sp_GetNewSequence").last();
    EXPECT_EQ(seq.text, "EXEC sp_GetNewSequence @P1, NULL, 0");
    EXPECT_EQ(bound(seq), QList<Value>{Value("VENDAS.TICKET")});

    answer("fn_GetNextPaymentSequence", ResultSet{{{"sequence", "varchar(10)"}}, {{Value(" 0007 ")}}});
    EXPECT_EQ(terminal->GetNextPaymentSequence(), "0007");
    const Request pay = requestsFor("fn_GetNextPaymentSequence").last();
    EXPECT_EQ(pay.text, "SELECT dbo.fn_GetNextPaymentSequence(@P1, @P2, @P3) AS sequence");
    EXPECT_EQ(bound(pay), (QList<Value>{Value("000001"), Value("01"), Value(kMidnight31)}));

    server.addRule(Rule::regex("sp_GetNewSequence", Reply{serverError(50000, "sem sequencial", 16)}));
    // On an error the result is a null value, so a caller can tell a failure from any real number.
    EXPECT_TRUE(terminal->GetNewSequence("X").isNull());
    EXPECT_TRUE(box.shown().back().message.startsWith("Não foi possível pesquisar o sequencial"));
}

// Each service shows a status text and clears it with an empty one, which is why the record holds
// pairs. The two agenda services share the same text.
TEST_F(TerminalTds, ScheduledProceduresShowTheirStatusAndReportFailures) {
    EXPECT_TRUE(terminal->UpdateLogPrices());
    EXPECT_TRUE(terminal->ExecuteQueuedCommands());
    EXPECT_TRUE(terminal->ClearEvents());
    EXPECT_EQ(store.messages,
              (QStringList{"Executando processos agendados...", "", "Executando processos agendados...", "",
                           "Efetuando manutenção nos eventos do sistema...", ""}));
    EXPECT_EQ(requestsFor("sp_UpdateLogPrices").last().text, "EXEC sp_UpdateLogPrices");
    const Request queued = requestsFor("sp_QueuedProcesses").last();
    EXPECT_EQ(queued.text, "EXEC sp_QueuedProcesses @codigo_filial = @P1");
    EXPECT_EQ(bound(queued), QList<Value>{Value("000001")});
    EXPECT_EQ(bound(requestsFor("sp_ClearEvents").last()), QList<Value>{Value("LOJA CENTRO")});

    // Both now fail, but they report it differently: the price update shows a message, the queued
    // commands just return false. The status is cleared after the failure as well.
    server.addRule(Rule::regex("sp_UpdateLogPrices", Reply{serverError(50000, "falhou", 16)}));
    server.addRule(Rule::regex("sp_QueuedProcesses", Reply{serverError(50000, "falhou", 16)}));
    EXPECT_FALSE(terminal->UpdateLogPrices());
    EXPECT_TRUE(box.shown().back().message.startsWith("Erro efetuando atualização programada de preços."));
    box.clear();
    EXPECT_FALSE(terminal->ExecuteQueuedCommands());
    EXPECT_TRUE(box.shown().empty()); // silent
    EXPECT_EQ(store.messages.last(), "");

    store.BackOfficeDB = true;
    // The earlier ClearEvents request is still on record and would hide that nothing is sent this
    // time. In a back office database the call does nothing and counts as a success.
    server.clearRequests();
    EXPECT_TRUE(terminal->ClearEvents());
    EXPECT_TRUE(requestsFor("sp_ClearEvents").isEmpty());
}

// A rule that gives no limit is a success with nothing sent, so an empty or mistyped rule can
// never start a purge. With a limit, exactly one request goes out with the branch, its name and
// the limit at midnight.
TEST_F(TerminalTds, AutoClearDataRunsOnlyWithARealLimit) {
    store.p_manut_automatica = true;
    struct Case {
        const char* rule;
        std::optional<QDate> limit;
    } cases[] = {
        {"I#30", QDate(2024, 3, 1)}, {"D#15/01/2024", QDate(2024, 1, 15)},
        {"I#", std::nullopt},        {"I#0", std::nullopt},
        {"I#abc", std::nullopt},     {"D#01/04/2024", std::nullopt},
    };
    for (const Case& c : cases) {
        // Drops the requests of the case before, so that the count below belongs to this rule
        // alone.
        server.clearRequests();
        store.p_comando_exclusao = c.rule;
        EXPECT_TRUE(terminal->AutoClearData()) << c.rule;
        const QList<Request> sent = requestsFor("sp_cleardata");
        if (!c.limit) {
            EXPECT_TRUE(sent.isEmpty()) << c.rule;
            continue;
        }
        ASSERT_EQ(sent.size(), 1) << c.rule;
        EXPECT_EQ(sent[0].text, "EXEC sp_cleardata @P1, @P2, @P3");
        EXPECT_EQ(bound(sent[0]), (QList<Value>{Value("000001"), Value("LOJA CENTRO"),
                                                Value(QDateTime(*c.limit, QTime(0, 0)))}))
            << c.rule;
        // A transaction number other than zero in the request shows that the purge ran inside a
        // transaction. The level of 0 afterwards shows that it was also ended.
        EXPECT_NE(sent[0].transaction, 0u) << "inside the client transaction";
        EXPECT_EQ(data->TransactionLevel, 0);
    }

    // After an error the call returns false, leaves no transaction open, clears the status and
    // shows no message.
    server.addRule(Rule::regex("sp_cleardata", Reply{serverError(50000, "falhou", 16)}));
    store.p_comando_exclusao = "I#30";
    EXPECT_FALSE(terminal->AutoClearData());
    EXPECT_EQ(data->TransactionLevel, 0);
    EXPECT_EQ(store.messages.last(), "");
    EXPECT_TRUE(box.shown().empty());

    server.clearRequests();
    // The failing rule is still in place, so a true result here also proves that the procedure was
    // not called.
    store.BackOfficeDB = true;
    EXPECT_TRUE(terminal->AutoClearData());
    EXPECT_TRUE(requestsFor("sp_cleardata").isEmpty());
}

// A count of zero branches fails with a message; with two the check passes. The later rule
// replaces the first reply for the same statement.
TEST_F(TerminalTds, CheckStoreNeedsABranch) {
    answer("COUNT\\(\\*\\) AS total FROM LOJAS_VAREJO", ResultSet{{{"total", "int"}}, {{Value(0)}}});
    EXPECT_FALSE(terminal->CheckStore());
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(
        box.shown()[0].message.startsWith("O banco de dados foi atualizado porém não há nenhum cadastro"));
    answer("COUNT\\(\\*\\) AS total FROM LOJAS_VAREJO", ResultSet{{{"total", "int"}}, {{Value(2)}}});
    EXPECT_TRUE(terminal->CheckStore());
}

namespace {

// Prepares a manager's store at version 8.1.760 with base version 8.1.0. Tests choose the versions
// stored in the database and the catalogue files on disk; together these decide whether
// CheckUpgrade() passes, stamps the database, opens the upgrade window or stops with a message.
class UpgradeTds : public TerminalTds {
protected:
    void SetUp() override {
        TerminalTds::SetUp();
        store.CurrentVersionParameter = "VERSAO_POS";
        store.CurrentVersion = "8.1.760";
        store.CurrentBaseVersion = "8.1.0";
        store.IsManager = true;
    }
    /// The version rows the server returns: source (1 branch, 2 general), name, value.
    void versions(const QList<Row>& rows) {
        answer("PARAMETROS", ResultSet{{{"ORIGEM", "int"},
                                        {"PARAMETRO", "varchar(50)"},
                                        {"TIPO_DADO", "char(1)"},
                                        {"VALOR_ATUAL", "varchar(50)"}},
                                       rows});
    }
    void stores(int n) { answer("AS total FROM LOJAS_VAREJO", ResultSet{{{"total", "int"}}, {{Value(n)}}}); }
    QString base() const { return UpgradeCatalogue::basePath(store.SystemPath); }
    /// The upgrade window, answering `result`.
    void upgradeWindow(Value result) {
        QDir().mkpath(ctx.SystemDir + "Forms");
        QFile f(ctx.SystemDir + "Forms/Upgrade");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The window is created only when the form is opened, so a null `window` proves that no
        // upgrade was started. The caller gets a raw pointer and the fixture stays the owner.
        registerForm("Upgrade", [this, result](const ValueList& args) {
            upgradeArgs = args;
            window = std::make_unique<Window>(result);
            return window.get();
        });
    }
    // Shows nothing and answers a modal call at once with the prepared result, which
    // CheckUpgrade() passes on.
    struct Window : ExecutableForm {
        explicit Window(Value r) : result(std::move(r)) {}
        QObject* formObject() override { return &object; }
        void showForm() override {}
        Value showFormModal() override { return result; }
        Value result;
        QObject object;
    };
    std::unique_ptr<Window> window;
    ValueList upgradeArgs;
};

} // namespace

// The branch's own row wins over the general one: 8.1.760 is current even though the general row
// says 8.0.1. No catalogue is written, and since a missing one is an error, passing also shows
// that none was looked for.
TEST_F(UpgradeTds, ACurrentDatabaseNeedsOneStatement) {
    versions({{Value(2), Value("VERSAO_LOJA"), Value("C"), Value("8.1.0")},
              {Value(1), Value("VERSAO_POS"), Value("C"), Value("8.1.760")},
              {Value(2), Value("VERSAO_POS"), Value("C"), Value("8.0.1")}});
    EXPECT_TRUE(terminal->CheckUpgrade(true));
    const QList<Request> sent = requestsFor("PARAMETROS");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].text.contains("W_PARAMETROS_LOJA WITH (NOLOCK)"));
    EXPECT_EQ(bound(sent[0]).mid(0, 3),
              (QList<Value>{Value("VERSAO_LOJA"), Value("VERSAO_POS"), Value("000001")}));
    EXPECT_TRUE(box.shown().empty());
    EXPECT_TRUE(store.saved.empty());
    EXPECT_EQ(currentCursor(), "curCaller");
}

// 8.1.700 is behind 8.1.760, so the catalogue is needed. Stamping the database without it would
// mark it as current, and the pending upgrade would not be offered again.
TEST_F(UpgradeTds, AMissingCatalogueStopsWithoutStampingTheDatabase) {
    versions({{Value(2), Value("VERSAO_POS"), Value("C"), Value("8.1.700")}});
    EXPECT_FALSE(terminal->CheckUpgrade(true));
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].message.contains(base()));
    EXPECT_TRUE(store.saved.empty());
    // The failed search must not leave a new empty file behind.
    EXPECT_FALSE(QFile::exists(base()));
}

// The only entry, 8.1.700, equals the database's version, so there is nothing to run. The version
// parameter is simply raised to 8.1.760 for the branch.
TEST_F(UpgradeTds, ACatalogueWithNothingNewerStampsTheDatabase) {
    versions({{Value(2), Value("VERSAO_POS"), Value("C"), Value("8.1.700")}});
    ASSERT_TRUE(writeCatalogue(base(), {{"views", {{8, 1, 700}}}}));
    EXPECT_TRUE(terminal->CheckUpgrade(true));
    ASSERT_EQ(store.saved.size(), 1u);
    EXPECT_EQ(store.saved[0].name, "VERSAO_POS");
    EXPECT_EQ(store.saved[0].value, Value("8.1.760"));
    EXPECT_EQ(store.saved[0].branch, "000001");
    EXPECT_TRUE(box.shown().empty());

    store.saved.clear();
    // If the stamp cannot be saved, the whole check fails.
    store.saveResult = false;
    EXPECT_FALSE(terminal->CheckUpgrade(true));
}

TEST_F(UpgradeTds, ANewerEntryOpensTheUpgradeForTheManagerOnly) {
    versions(
        {{Value(2), Value("VERSAO_POS"), Value("N"), Value("8.0010700")}}); // the database form of 8.1.700
    // 8.1.750 lies between the database at 8.1.700 and the program at 8.1.760, so an upgrade is
    // due.
    ASSERT_TRUE(writeCatalogue(base(), {{"Scripts", {{8, 1, 750}}}}));
    upgradeWindow(Value(true));
    stores(1);

    // Outside the manager the check fails with an instruction and the window is not opened.
    store.IsManager = false;
    EXPECT_FALSE(terminal->CheckUpgrade(true));
    EXPECT_EQ(shownMessages(),
              QStringList{"A base de dados não está atualizada. Por favor, entre no VantrelPOS Manager "
                          "para efetuar a atualização."});
    EXPECT_FALSE(window);

    box.clear();
    store.IsManager = true;
    // Declining is not a failure: the check passes with the database as it is, and the same
    // question comes up again on the next call.
    box.answer(IDNO);
    EXPECT_TRUE(terminal->CheckUpgrade(true)); // not now
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].dialogType, 4 + 32 + 256);
    EXPECT_TRUE(box.shown()[0].message.startsWith("A base de dados será atualizada para 8.1.760."));
    EXPECT_FALSE(window);

    box.clear();
    box.answer(IDYES);
    EXPECT_TRUE(terminal->CheckUpgrade(true));
    ASSERT_TRUE(window);
    EXPECT_EQ(upgradeArgs, (ValueList{Value(true), Value(true)}));
    // Over all three passes the branches are counted once.
    EXPECT_EQ(requestsFor("AS total FROM LOJAS_VAREJO").size(), 1);
    // When the upgrade window has run, the check itself writes no version.
    EXPECT_TRUE(store.saved.empty());
}

// Both catalogues hold no versions, so it is the presence of the product's file alone that opens
// the upgrade. The test then spoils that file, and last the product's name.
TEST_F(UpgradeTds, AProductCatalogueIsSearchedAndItsNameChecked) {
    versions({{Value(2), Value("VERSAO_POS"), Value("C"), Value("8.1.700")}});
    ASSERT_TRUE(writeCatalogue(base(), {}));
    upgradeWindow(Value(false));
    const std::optional<QString> product = UpgradeCatalogue::productPath(store.SystemPath, store.ProductName);
    ASSERT_TRUE(product);
    ASSERT_TRUE(writeCatalogue(*product, {}));
    // The product's catalogue means a change: no stamp, the upgrade opens.
    box.answer(IDYES);
    EXPECT_FALSE(terminal->CheckUpgrade(true)); // the window answered false
    EXPECT_TRUE(window);
    EXPECT_TRUE(store.saved.empty());

    // An unreadable product catalogue is an error too.
    QFile::remove(*product);
    // An empty file has none of the tables, so it counts as unreadable.
    QFile bad(*product);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.close();
    box.clear();
    // Removes the window of the first pass; otherwise the check that none was opened would find
    // the old one.
    window.reset();
    EXPECT_FALSE(terminal->CheckUpgrade(true));
    EXPECT_FALSE(window);
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].message.contains(*product));

    box.clear();
    // No path can be built from this name. The check stops with a message that quotes it instead
    // of carrying on with the base catalogue alone.
    store.ProductName = "../Outro";
    EXPECT_FALSE(terminal->CheckUpgrade(true));
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].message.contains("../Outro"));
    EXPECT_TRUE(store.saved.empty());
}

// The stored base version 8.0.0 differs from the program's 8.1.0, which calls for a confirmation
// of its own. Answering No makes the check fail with nothing saved.
TEST_F(UpgradeTds, ADifferentBaseVersionAsksFirst) {
    versions({{Value(2), Value("VERSAO_LOJA"), Value("C"), Value("8.0.0")},
              {Value(2), Value("VERSAO_POS"), Value("C"), Value("8.1.700")}});
    // A readable catalogue is in place, so the failure can only come from the answer.
    ASSERT_TRUE(writeCatalogue(base(), {}));
    box.answer(IDNO);
    EXPECT_FALSE(terminal->CheckUpgrade(true));
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].message,
              "A versão padrão do sistema 8.1.0 está diferente do banco de dados 8.0.0 e esta "
              "diferença pode afetar outros produtos instalados. Deseja mesmo continuar a "
              "atualização?");
    EXPECT_EQ(box.shown()[0].dialogType, 52);
    EXPECT_TRUE(store.saved.empty());
}
