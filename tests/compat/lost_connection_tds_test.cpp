// The connection lost at each request of the login and of the compatibilize
// command in turn. Every run ends as a lost connection must: false, silent
// or with the message of the step that failed, or the connection message
// when the login itself was lost; never a crash or a hang, never a half-read
// outcome in the list or the log; and the next attempt works.
#include "compat_fixture.h"

#include "compat/backupscript.h"
#include "compat/compatbatch.h"
#include "compat/compatibilizer.h"
#include "compat/dbvalidation.h"
#include "core/cursor.h"
#include "data/cdata.h"
#include "ui/messages/cwindowsnew.h"

#include <optional>

using namespace ajustor;
using namespace ajustor::tds;
using ajustor::test::CompatTds;
using ajustor::test::kFailureQuery;

namespace {

const QString kNoConnection = "Sem conexão com a base de dados.";
const QString kRetry = "Não foi possível efetuar uma nova conexão com o banco de dados.";
const QString kConfirm = "Deseja Compatibilizar o Banco de Dados ?";
const QString kFailed = "Falha ao compatibilizar o banco de dados !";
const QString kDone = "Compatibilização do banco de dados efetuada com sucesso !";
const QString kBatchFailed = "Falha ao Executar Script de Compatibilização";
const QString kVersionFailed = "Falha ao Verificar versão do ERP";
const QString kBackupReadFailed = "Falha ao ler os objetos para a cópia de segurança";
const QString kBackupNotRead =
    "Não foi possível ler os objetos para a cópia de segurança; nada foi alterado.";

/// Thrown by the test's terminator: the program would end here.
struct ProgramEnded {
    int status;
};

/// Ends "the program" by unwinding to the test.
class ThrowingTerminator {
public:
    ThrowingTerminator() : previous_(setTerminator([](int status) { throw ProgramEnded{status}; })) {}
    ~ThrowingTerminator() { setTerminator(previous_); }
    ThrowingTerminator(const ThrowingTerminator&) = delete;
    ThrowingTerminator& operator=(const ThrowingTerminator&) = delete;

private:
    Terminator previous_;
};

QString describe(const Request& r) {
    switch (r.kind) {
    case Request::Kind::Login:
        return QStringLiteral("login");
    case Request::Kind::Transaction:
        return r.text;
    default:
        return r.text.trimmed().isEmpty() ? QStringLiteral("probe") : r.text.left(60);
    }
}

class LostConnection : public CompatTds {
protected:
    void SetUp() override {
        CompatTds::SetUp();
        // An ERP database at an accepted version: the login runs both checks.
        server.on(QString::fromLatin1(validationsql::kVersionTable),
                  Reply{ResultSet{{{"name", "sysname"}}, {Row{"VTPROCESSOSP"}}}});
        server.on(QString::fromLatin1(validationsql::kVersion),
                  Reply{ResultSet{{{"ID", "int"},
                                   {"DATA", "datetime"},
                                   {"SP", "varchar(10)"},
                                   {"STATUS", "int"},
                                   {"VERSAO", "int"}},
                                  {Row{Value(1), Value(QDateTime(QDate(2024, 3, 1), QTime(10, 0))),
                                       Value("01.16"), Value(1), Value(1601)}}}});
        // A run with problems: the list and the log get filled from the table.
        server.on(compatibilizationBatch(), Reply{RowCount{2}});
        server.on(QString::fromLatin1(compatsql::kFailureTableExists),
                  Reply{ResultSet{{{"object_id", "int"}}, {Row{Value(4711)}}}});
        server.on(kFailureQuery, Reply{ResultSet{{{"sch_name", "sysname"},
                                                  {"obj_name", "sysname"},
                                                  {"stmt", "varchar(max)"},
                                                  {"msg", "varchar(1000)"}},
                                                 {Row{"dbo", "prc_b", "create procedure prc_b", "erro"}}}});
    }

    bool startLogin() {
        form.fill(QStringLiteral("127.0.0.1,%1").arg(server.port()), "1", "u", "p", "loja");
        return window->Login(form.dialog.get());
    }

    /// The requests of a run without a fault, as the server saw them.
    template <typename Run> QList<Request> requestsOf(Run run) {
        server.clearRequests();
        run();
        return server.requests();
    }

    void seedList() {
        Cursor* list = window->dataSession().find(QString::fromLatin1(kProblemCursor));
        list->zap();
        list->append();
        list->setField("obj_name", "anterior");
        window->RefreshList();
        window->logerros = "log anterior";
    }

    QStringList listed() {
        QStringList out;
        Cursor* list = window->dataSession().find(QString::fromLatin1(kProblemCursor));
        for (int row : list->visibleRows())
            out.append(list->valueAt(row, 1).toText().trimmed());
        return out;
    }

    /// The message that losing request k (0-based) of a run may show: the
    /// text its caller gave for the statement it belongs to (a query is
    /// wrapped in SET NOCOUNT ON and OFF), or empty when none was given.
    static QString messageOf(const QList<Request>& steps, qsizetype k) {
        const auto isProbe = [&](qsizetype i) { return steps[i].text.trimmed().isEmpty(); };
        qsizetype owner = k;
        if (steps[k].text.startsWith("SET NOCOUNT ON"))
            while (owner + 1 < steps.size() &&
                   (isProbe(++owner) || steps[owner].text.startsWith("SET NOCOUNT"))) {
            }
        else if (steps[k].text.startsWith("SET NOCOUNT OFF"))
            while (owner > 0 && (isProbe(--owner) || steps[owner].text.startsWith("SET NOCOUNT"))) {
            }
        if (steps[owner].text == QString::fromLatin1(validationsql::kVersion))
            return kVersionFailed;
        if (steps[owner].text == compatibilizationBatch())
            return kBatchFailed;
        for (const char* q :
             {backupsql::kModules, backupsql::kPermissions, backupsql::kProperties, backupsql::kTriggerOrder})
            if (steps[owner].text == QString::fromUtf8(q))
                return kBackupReadFailed;
        return {};
    }

    ThrowingTerminator terminator;
};

TEST_F(LostConnection, AtEachRequestOfTheLogin) {
    const QList<Request> steps = requestsOf([&] { ASSERT_TRUE(startLogin()); });
    ASSERT_GE(steps.size(), 5) << "login, and a probe before each of the two checks";
    window->Data()->CloseConnection();

    for (int k = 1; k <= steps.size(); ++k) {
        const Request& step = steps[k - 1];
        SCOPED_TRACE(QStringLiteral("lost at request %1 (%2)").arg(k).arg(describe(step)).toStdString());
        window = std::make_unique<MainWindow>(dir.filePath("sys") + "/", "IND", true);
        box.clear();
        server.clearRequests();
        server.dropAtRequest(k);

        bool ok = true;
        EXPECT_NO_THROW(ok = startLogin());
        EXPECT_FALSE(ok) << "a login that lost its connection is refused";

        if (step.kind == Request::Kind::Login) {
            ASSERT_EQ(box.shown().size(), 1u);
            EXPECT_TRUE(box.shown()[0].message.startsWith(kNoConnection))
                << box.shown()[0].message.toStdString();
            EXPECT_EQ(box.shown()[0].dialogType, 16);
        } else if (step.text.trimmed().isEmpty()) {
            EXPECT_TRUE(box.shown().empty()) << messages().join(" | ").toStdString();
        } else {
            // The statement itself failed: its caller's message, or none.
            ASSERT_LE(box.shown().size(), 1u) << messages().join(" | ").toStdString();
            if (!box.shown().empty()) {
                const QString expected = messageOf(steps, k - 1);
                EXPECT_FALSE(expected.isEmpty()) << box.shown()[0].message.toStdString();
                EXPECT_TRUE(box.shown()[0].message.startsWith(expected))
                    << box.shown()[0].message.toStdString();
            }
        }
        EXPECT_TRUE(window->UserName.isEmpty()) << "nothing of a refused login is kept";
        EXPECT_TRUE(window->Database.isEmpty());
        EXPECT_TRUE(window->Password.isEmpty());
        EXPECT_FALSE(window->Data()->Connection.isOpen()) << "a refused login leaves no connection";
        EXPECT_FALSE(window->dataSession().isOpen("curErp"));
        EXPECT_FALSE(window->dataSession().isOpen("curVersao"));

        // Recovered: the next attempt logs in.
        box.clear();
        EXPECT_TRUE(startLogin()) << messages().join(" | ").toStdString();
        EXPECT_TRUE(box.shown().empty());
        window->Data()->CloseConnection();
    }
}

TEST_F(LostConnection, AtEachRequestOfTheCompatibilization) {
    ASSERT_TRUE(login());
    const QList<Request> steps = requestsOf([&] {
        box.answer(IDYES);
        EXPECT_FALSE(window->Compatibilizar());
    });
    ASSERT_GE(steps.size(), 6) << "a probe before each of the three statements";
    ASSERT_EQ(listed(), QStringList{"prc_b"});
    qsizetype batchAt = 0; // requests before the batch
    while (batchAt < steps.size() && steps[batchAt].text != compatibilizationBatch())
        ++batchAt;
    ASSERT_LT(batchAt, steps.size());

    for (int k = 1; k <= steps.size(); ++k) {
        const Request& step = steps[k - 1];
        SCOPED_TRACE(QStringLiteral("lost at request %1 (%2)").arg(k).arg(describe(step)).toStdString());
        seedList();
        box.clear();
        box.answer(IDYES);
        server.clearRequests();
        server.dropAtRequest(k);

        bool ok = true;
        EXPECT_NO_THROW(ok = window->Compatibilizar());
        EXPECT_FALSE(ok);

        const QStringList shown = messages();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown[0], kConfirm);
        for (const QString& m : shown.mid(1)) {
            EXPECT_FALSE(m.startsWith(kRetry)) << "re-opening worked: nothing is asked";
            const QString lead = messageOf(steps, k - 1);
            // A run stopped before the batch says nothing was changed.
            const bool expected = m == kFailed || (m == kBackupNotRead && k <= batchAt) ||
                                  (!lead.isEmpty() && m.startsWith(lead));
            EXPECT_TRUE(expected) << m.toStdString();
        }
        EXPECT_FALSE(shown.contains(kDone));
        // Nothing of a half-read outcome: the failure table was not read, so
        // the list keeps what it showed; the log of the earlier run is gone.
        EXPECT_EQ(listed(), QStringList{"anterior"});
        EXPECT_TRUE(window->logerros.isEmpty());
        EXPECT_EQ(cwindowsnew::ProgressDialog(), nullptr) << "the progress window stays open";
        EXPECT_FALSE(window->dataSession().isOpen("curExist"));
        EXPECT_FALSE(window->dataSession().isOpen("curErrosSQL"));
        EXPECT_EQ(server.statements().count(compatibilizationBatch()), k > batchAt ? 1 : 0)
            << "the batch goes out once when the run reached it, else never";

        // Recovered. A lost probe was followed by a new connection at once;
        // a statement lost on its way leaves the connection for the next
        // run's probe to find lost, which re-connects and fails that run
        // silently, as any statement after a lost connection. The run after
        // reads the failure table on the new connection.
        const bool reconnected = step.text.trimmed().isEmpty();
        if (!reconnected) {
            box.clear();
            box.answer(IDYES);
            EXPECT_FALSE(window->Compatibilizar());
            // Its first statement is the backup's.
            EXPECT_EQ(messages(), (QStringList{kConfirm, kBackupNotRead}));
            EXPECT_EQ(listed(), QStringList{"anterior"});
        }
        box.clear();
        box.answer(IDYES);
        EXPECT_FALSE(window->Compatibilizar());
        EXPECT_EQ(listed(), QStringList{"prc_b"});
        EXPECT_EQ(messages(), (QStringList{kConfirm, kFailed}));
    }
}

TEST_F(LostConnection, ReopeningFailsThenTheUserChooses) {
    struct Case {
        const char* name;
        std::vector<int> answers; // to the retry questions, in turn
        bool ended;               // the program ends (the last answer is No)
    };
    const std::vector<Case> cases = {
        {"Sim, then the connection is back", {IDYES}, false},
        {"Não ends the program", {IDNO}, true},
        {"Sim, still lost, then Não", {IDYES, IDNO}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(login());
        // The probe before the run's first statement (the backup's) is lost, and so is each re-opening
        // until the user gives up or the last Sim.
        server.dropAtRequest(1, 1 + int(c.answers.size()));
        box.answer(IDYES); // the confirmation
        for (int a : c.answers)
            box.answer(a);

        std::optional<int> status;
        bool ok = true;
        try {
            ok = window->Compatibilizar();
        } catch (const ProgramEnded& e) {
            status = e.status;
            cwindowsnew().showprogress(); // what the end of the program would take down
        }
        const QStringList shown = messages();
        const qsizetype asked = qsizetype(c.answers.size());
        ASSERT_GE(shown.size(), 1 + asked) << shown.join(" | ").toStdString();
        EXPECT_EQ(shown[0], kConfirm);
        for (qsizetype i = 0; i < asked; ++i) {
            EXPECT_TRUE(shown[1 + i].startsWith(kRetry)) << shown[1 + i].toStdString();
            EXPECT_EQ(box.shown()[1 + i].dialogType, 36);
            EXPECT_EQ(box.shown()[1 + i].title, "Atenção");
        }
        if (c.ended) {
            EXPECT_EQ(status.value_or(-1), 1);
            EXPECT_EQ(shown.size(), 1 + asked) << "nothing further is asked";
            EXPECT_FALSE(sent().contains(compatibilizationBatch())) << "nothing is sent after Não";
        } else {
            EXPECT_FALSE(status.has_value());
            EXPECT_FALSE(ok);
            EXPECT_FALSE(sent().contains(compatibilizationBatch())) << "the lost statement is not sent";
            EXPECT_TRUE(window->Data()->Connection.isOpen()) << "the connection is back";
            EXPECT_EQ(shown.last(), kBackupNotRead) << "stopped before the batch";
        }
        // Whatever was chosen, the window is left usable.
        window = std::make_unique<MainWindow>(dir.filePath("sys") + "/", "IND", true);
        box.clear();
        server.dropAtRequest(0);
    }
}

} // namespace
