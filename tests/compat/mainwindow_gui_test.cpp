// The main window driven as a user does: its controls, the problem grid, the
// detail toggle, the export and the way out. Screenshots go to
// $AJUSTOR_SCREENSHOT_DIR when it is set.
#include "compat_fixture.h"

#include "compat/backupscript.h"
#include "compat/compatbatch.h"
#include "compat/compatibilizer.h"
#include "compat/logexport.h"
#include "compat/problemlog.h"
#include "compat/rehearsalrun.h"
#include "compat/rehearsalwindow.h"
#include "compat/residualscan.h"
#include "compat/residualwindow.h"
#include "core/cursor.h"
#include "tests/support/backup_replies.h"
#include "tests/support/grab.h"
#include "tests/support/qt_printers.h"
#include "ui/framework/cbuttonimage.h"
#include "ui/framework/hyperlinklabel.h"
#include "ui/messages/cmsgbox.h"
#include "ui/messages/cprogressdialognew.h"
#include "ui/messages/cwindowsnew.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

using namespace ajustor;
using namespace ajustor::tds;
using ajustor::test::CompatTds;
using ajustor::test::kFailureQuery;

namespace {

// A file that cannot be opened reads as the text "<missing>", so a comparison with expected bytes
// fails differently from one with an empty file.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A failed grab is recorded with EXPECT, so the test goes on; with no screenshot folder configured
// the call does nothing.
void shoot(QWidget* w, const char* name) {
    const QString folder = ajustor::test::screenshotDir();
    if (!folder.isEmpty()) {
        EXPECT_TRUE(ajustor::test::grabToPng(w, folder + "/compat/" + name));
    }
}

// Receives what the window asks the desktop to open instead of a file manager.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    // The handler is registered by scheme and slot name, so `open` has to stay a slot known to moc
    // with this exact name. It applies to the whole process while the object lives.
    OpenedUrls() { QDesktopServices::setUrlHandler("file", this, "open"); }
    // Unsetting gives file links back to Qt's default handling, so later tests in the same process
    // are not redirected here.
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler("file"); }
    // One entry per opening, in order and with repeats kept, so a test can tell a second opening
    // of the same folder from none.
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};

// Puts a logged-in, exposed window before each test and offers the helpers that find its controls
// by object name and click them. A command runs inside the simulated click, so replies and box
// answers must be queued before the press, and results can be checked right after it.
class MainWindowGui : public CompatTds {
protected:
    void SetUp() override {
        CompatTds::SetUp();
        // The pictures are laid out beside the test executables.
        const QString bin = qEnvironmentVariable("AJUSTOR_TEST_BIN");
        // The window built by the base fixture is replaced when the named folder holds an Icos
        // directory; otherwise that first window is kept and the tests run with it.
        if (!bin.isEmpty() && QFileInfo(bin + "/Icos").isDir()) {
            // Resetting first means two main windows do not exist at once: an assignment alone
            // would build the new one before destroying the old.
            window.reset();
            window = std::make_unique<MainWindow>(bin + "/", "IND", true);
            ASSERT_TRUE(window->isBuilt());
        }
        ASSERT_TRUE(login());
        // Set after the login, when the connection has already been made, and before initialize().
        // The caption test expects these names in upper case on the labels, and the backup test
        // expects them as written here at the start of the file name.
        window->Server = "loja-servidor";
        window->Database = "loja_centro";
        window->initialize();
        // Visibility checks, clicks by position and screenshots need a window that has been shown
        // and laid out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Looks a child up by type and object name together, so a control of another type under the
    // right name counts as missing. That failure is recorded without stopping the test and null is
    // returned: callers that use the result directly need the name to exist.
    template <typename T> T* control(const char* name) {
        T* c = window->findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    // The position is in the widget's own coordinates, hence rect() and not geometry(), which is
    // relative to the parent.
    void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    /// A user clicks an image button on its caption.
    void press(const char* button) { click(control<cbuttonimage>(button)->label()); }

    // Returns when the run is over, since the click handler carries the run out. The Yes has to
    // wait in the box beforehand because the confirmation is asked inside that same click.
    void runWithProblems() {
        scriptProblems();
        box.answer(IDYES);
        press("cmdCompatibilizar");
    }
    // Scripts a run that ends with two problems: the batch reports two rows, the existence query
    // returns a row, and the failure query then delivers the two objects. The accented letters and
    // the CRLF breaks in the statements matter to the export test, which compares the file byte
    // for byte.
    void scriptProblems() {
        server.on(compatibilizationBatch(), Reply{RowCount{2}});
        server.on(QString::fromLatin1(compatsql::kFailureTableExists),
                  Reply{ResultSet{{{"object_id", "int"}}, {Row{1}}}});
        server.on(kFailureQuery,
                  Reply{ResultSet{
                      {{"sch_name", "sysname"},
                       {"obj_name", "sysname"},
                       {"stmt", "varchar(max)"},
                       {"msg", "varchar(1000)"}},
                      {Row{"dbo", "prc_baixa_título",
                           "create procedure dbo.prc_baixa_título\r\nas\r\nraiserror 30002 @msg",
                           "prc_baixa_título -- Incorrect syntax near '30002'."},
                       Row{"vendas", "tr_pedido",
                           "create trigger tr_pedido on vendas.pedido for insert as\r\nraiserror 30002 'Não'",
                           "tr_pedido -- Incorrect syntax near '30002'."}}}});
    }
};

} // namespace

// Checks the window as it stands after initialize() and before any run, then the toggle of the
// explanatory picture.
TEST_F(MainWindowGui, ControlsAndCaptions) {
    EXPECT_EQ(window->windowTitle(), "Compatibilizar Microsoft SQL Server");
    EXPECT_EQ(window->size(), QSize(918, 672));
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(window->objectName(), "ajustor");
    // The cast goes to the AppContext base, whose address inside the object may differ from that
    // of the window, so both sides are compared as the same type.
    EXPECT_EQ(Ajustor(), static_cast<AppContext*>(window.get()));

    // The server and database captions come from the names given in SetUp, shown in upper case:
    // "loja-servidor" becomes "LOJA-SERVIDOR".
    const std::vector<std::pair<const char*, QString>> captions = {
        {"lblServidorCaption", "Servidor:"},         {"lblServidor", "LOJA-SERVIDOR"},
        {"lblBancoDadosCaption", "Banco de Dados:"}, {"lblBancoDados", "LOJA_CENTRO"},
        {"lblVersaoCaption", "Versão ERP:"},         {"lblObjetos", "Objetos com Problemas"},
        {"lblConteudo", "Conteúdo do Objeto"},       {"lblDescricao", "Descrição do Problema"},
    };
    for (const auto& [name, text] : captions)
        EXPECT_EQ(control<QLabel>(name)->text(), text) << name;
    EXPECT_EQ(control<hyperlinklabel>("lblSaibaMais")->caption(), "Saiba mais");
    // The version labels exist, and the first has its text, but both stay hidden.
    EXPECT_FALSE(control<QLabel>("lblVersaoCaption")->isVisible());
    EXPECT_FALSE(control<QLabel>("lblVersao")->isVisible());

    const std::vector<std::pair<const char*, QString>> buttons = {
        {"cmdCompatibilizar", "Compatibilizar Banco de Dados"},
        {"cmdSimular", "Simular"},
        {"cmdExportar", "Exportar Log"},
        {"cmdSair", "Sair"}};
    for (const auto& [name, text] : buttons) {
        EXPECT_EQ(control<cbuttonimage>(name)->caption(), text);
        EXPECT_TRUE(control<cbuttonimage>(name)->isEnabled());
    }
    EXPECT_EQ(control<cbuttonimage>("cmdCompatibilizar")->toolTip(), "Compatibilizar Banco de Dados");
    EXPECT_NE(control<hyperlinklabel>("lblSaibaMais"), nullptr);

    auto* grid = control<QTableView>("grdErros");
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), "Schema");
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "Objeto");
    EXPECT_EQ(grid->model()->rowCount(), 0);
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(grid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_FALSE(grid->verticalHeader()->isVisible());
    // With equal colours for both states the selected row looks the same when the focus moves from
    // the grid to another control or window.
    EXPECT_EQ(grid->palette().color(QPalette::Inactive, QPalette::Highlight),
              grid->palette().color(QPalette::Active, QPalette::Highlight));
    shoot(window.get(), "mainwindow-fresh.png");

    // The hyperlink label toggles the explanatory picture on every click.
    auto* link = control<hyperlinklabel>("lblSaibaMais");
    auto* detail = control<QLabel>("imgDetalhe");
    for (int i = 0; i < 4; ++i) {
        click(link);
        // Four clicks make two full cycles: i = 0 and 2 show the picture, i = 1 and 3 hide it, so
        // the test ends with it hidden. The link's caption must change along with it.
        const bool shown = i % 2 == 0;
        EXPECT_EQ(detail->isVisible(), shown);
        EXPECT_EQ(link->caption(), shown ? "Ocultar informações" : "Saiba mais");
    }
}

// The grid, the two text boxes and the cursor behind them must agree on one current row, whether
// it was chosen by the run, the mouse or the keyboard.
TEST_F(MainWindowGui, ProblemGridFollowsTheCurrentRow) {
    // The confirmation as the program's own box draws it, and the progress
    // window at its second step, during the pause of the run.
    std::optional<MsgBoxRequest> confirmation;
    // Replaces the current presenter to draw the confirmation, and keeps the previous one so that
    // it can be put back after the run.
    MsgBoxPresenter recorder = setMsgBoxPresenter([&](const MsgBoxRequest& r) {
        // The first request of the run is the confirmation and is answered with Yes. Later ones,
        // such as the message about the outcome, are not drawn and get 1.
        if (!confirmation) {
            confirmation = r;
            // The dialog is shown without a modal loop, grabbed and destroyed at the end of the
            // block, so the test does not wait for somebody to press a button.
            cmsgbox dialog(r, window.get());
            dialog.show();
            shoot(&dialog, "confirmation.png");
            return int(IDYES);
        }
        return 1;
    });
    // The hook runs inside the sleep of the run, the moment when the progress window is up. The
    // pointer is tested because a sleep may come when no such window is open.
    system->onSleep = [] {
        if (cprogressdialognew* p = cwindowsnew::ProgressDialog())
            shoot(p, "progress-during-run.png");
    };
    runWithProblems();
    setMsgBoxPresenter(recorder);
    ASSERT_TRUE(confirmation.has_value());
    EXPECT_EQ(confirmation->message, "Deseja Compatibilizar o Banco de Dados ?");
    EXPECT_EQ(confirmation->dialogType, 292);

    auto* grid = control<QTableView>("grdErros");
    auto* content = control<QPlainTextEdit>("edtConteudo");
    auto* description = control<QPlainTextEdit>("edtDescricao");
    ASSERT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), "prc_baixa_título");
    EXPECT_EQ(grid->model()->index(1, 0).data().toString(), "vendas");
    // The run itself makes the first row current, so both text boxes are filled before the user
    // touches the grid.
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_TRUE(content->toPlainText().startsWith("create procedure dbo.prc_baixa_título"));
    EXPECT_EQ(description->toPlainText(), "prc_baixa_título -- Incorrect syntax near '30002'.");

    // Cells are drawn on the viewport and visualRect() answers in its coordinates; a click sent to
    // the grid itself would be off by the header and the frame.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(1, 1)).center());
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_TRUE(content->toPlainText().startsWith("create trigger tr_pedido"));
    EXPECT_EQ(description->toPlainText(), "tr_pedido -- Incorrect syntax near '30002'.");
    // Selecting a row must also move the cursor's current record, because code that reads a field
    // without naming a row gets it from there.
    Cursor* list = window->dataSession().find("curErrosScript");
    EXPECT_EQ(list->field("obj_name").toText(), "tr_pedido");

    // From row 1 the key leads back to row 0, and the description has to follow as it does for the
    // mouse.
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_EQ(description->toPlainText(), "prc_baixa_título -- Incorrect syntax near '30002'.");

    click(control<QLabel>("lblSaibaMais"));
    shoot(window.get(), "mainwindow-problems-detail.png");
}

// Goes through the export in the order a user might meet it: nothing to save, chooser cancelled,
// an old file replaced, a name without extension, and paths that cannot be written.
TEST_F(MainWindowGui, ExportWritesTheLogByteForByte) {
    const QString path = dir.filePath("erros.LOG");
    // Nothing to save before a run.
    window->queueFileChoice(path);
    press("cmdExportar");
    EXPECT_EQ(messages(), QStringList{"Não há informações a serem salvas !"});
    EXPECT_FALSE(QFile::exists(path));
    // The refused export may have left its file choice in the queue, where it would be served
    // ahead of the empty choice queued next.
    MainWindow::clearFileChoices();

    runWithProblems();
    // Drops the messages of the run, so that the check for silence below concerns the cancelled
    // export alone.
    box.clear();
    MainWindow::queueFileChoice(QString()); // the chooser cancelled
    press("cmdExportar");
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(messages().isEmpty());

    // The old file is far longer than the log. Equality with the expected bytes therefore also
    // proves that it was cut, not just written over from the start with the tail of x left behind.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(100000, 'x'));
    old.close();
    MainWindow::queueFileChoice(path);
    press("cmdExportar");
    EXPECT_TRUE(messages().isEmpty());

    // The dashed line and an empty line close each block, the last one included.
    const QByteArray rule = QByteArray(164, '-') + "\r\n\r\n";
    // Accented letters are one byte each, as in Windows-1252: \xED is í, \xC7\xC3 is ÇÃ. The
    // literal is split after \xDA because the D that follows is a hexadecimal digit and would
    // otherwise be taken into the escape.
    const QByteArray expected =
        "SCHEMA BANCO DE DADOS\t: dbo\r\n\r\n"
        "OBJETO COM PROBLEMA\t: prc_baixa_t\xEDtulo\r\n\r\n"
        "DESCRI\xC7\xC3O DO PROBLEMA\t: prc_baixa_t\xEDtulo -- Incorrect syntax near '30002'.\r\n\r\n"
        "CONTE\xDA"
        "DO DO OBJETO\t\t: create procedure dbo.prc_baixa_t\xEDtulo\r\nas\r\nraiserror 30002 @msg\r\n\r\n" +
        rule +
        "SCHEMA BANCO DE DADOS\t: vendas\r\n\r\n"
        "OBJETO COM PROBLEMA\t: tr_pedido\r\n\r\n"
        "DESCRI\xC7\xC3O DO PROBLEMA\t: tr_pedido -- Incorrect syntax near '30002'.\r\n\r\n"
        "CONTE\xDA"
        "DO DO OBJETO\t\t: create trigger tr_pedido on vendas.pedido for insert as\r\nraiserror 30002 "
        "'N\xE3o'\r\n\r\n" +
        rule;
    EXPECT_EQ(readFile(path), expected);

    // A typed name without extension gets ".LOG".
    MainWindow::queueFileChoice(dir.filePath("sem_extensao"));
    // The export is expected under "sem_extensao.LOG", with the same content as under a name typed
    // in full.
    press("cmdExportar");
    EXPECT_EQ(readFile(dir.filePath("sem_extensao.LOG")), expected);

    // A file that cannot be written: the user reads which one and the
    // system's reason; nothing in the path is taken for an escape or a mark.
    QFile plain(dir.filePath("arquivo"));
    // Opening for writing creates the empty file; the second case below then uses it as if it were
    // a folder, which gives "Not a directory".
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // The reasons are the English texts of a POSIX system. There a backslash is an ordinary
    // character in a name, so the folder of the third case simply does not exist.
    const struct {
        const char* name;
        QString path;
        QString reason;
    } unwritable[] = {
        {"missing folder", dir.filePath("nao/existe/erros.LOG"), "No such file or directory"},
        {"a file where the folder should be", dir.filePath("arquivo/erros.LOG"), "Not a directory"},
        {"backslashes and marks in the name", dir.filePath("c:\\novo\\t{0}%v{1}/erros.LOG"),
         "No such file or directory"},
    };
    for (const auto& c : unwritable) {
        SCOPED_TRACE(c.name);
        box.clear();
        MainWindow::queueFileChoice(c.path);
        press("cmdExportar");
        ASSERT_EQ(messages().size(), 1);
        // The path must come back exactly as chosen: "\t", "%v", "{0}" and "{1}" within it stay
        // literal text, and a lone carriage return separates it from the reason.
        EXPECT_EQ(messages()[0], "Não foi possível gravar o arquivo " + c.path + ".\r" + c.reason);
        EXPECT_EQ(box.shown()[0].dialogType, 16);
        EXPECT_EQ(box.shown()[0].title, "Atenção");
    }
}

TEST_F(MainWindowGui, ExportOfALogTooLargeToKeepInMemory) {
    // Definitions of megabytes: the log goes to its temporary file, the list
    // shows the rows and the export still writes the same bytes.
    QString large = "create procedure dbo.prc_grande as\r\n";
    // Grows the text by whole lines until it holds at least 3 × 1024 × 1024 UTF-16 units. Of its
    // characters, € exists in Windows-1252 and 中 does not, so the export has to cope with a
    // character it cannot encode.
    while (large.size() < 3 * 1024 * 1024)
        large += QString::fromUtf8("    raiserror 30002 'Não há saldo de € nem de 中'\r\n");
    const QList<ProblemRow> rows = {
        {"dbo", "prc_grande", large, "prc_grande -- Incorrect syntax near '30002'."},
        {"vendas", "tr_grande", large + "-- fim", "tr_grande -- Incorrect syntax near '30002'."},
    };
    server.on(compatibilizationBatch(), Reply{RowCount{2}});
    server.on(QString::fromLatin1(compatsql::kFailureTableExists),
              Reply{ResultSet{{{"object_id", "int"}}, {Row{1}}}});
    ResultSet failures{{{"sch_name", "sysname"},
                        {"obj_name", "sysname"},
                        {"stmt", "nvarchar(max)"},
                        {"msg", "nvarchar(1000)"}},
                       {}};
    // The expected log is put together from the same rows with appendProblemBlock(); its layout is
    // pinned by the literal bytes of the previous test, so here the size is what is being tested.
    QString expected;
    for (const ProblemRow& r : rows) {
        failures.rows.append(Row{r.sch_name, r.obj_name, r.stmt, r.msg});
        appendProblemBlock(expected, r);
    }
    server.on(kFailureQuery, Reply{failures});
    box.answer(IDYES);
    press("cmdCompatibilizar");

    auto* grid = control<QTableView>("grdErros");
    ASSERT_EQ(grid->model()->rowCount(), 2);
    // QPlainTextEdit gives its line breaks back as a single \n, so the expected text is converted.
    // The cursor, checked next, must still hold the CRLF pairs.
    EXPECT_EQ(control<QPlainTextEdit>("edtConteudo")->toPlainText(), QString(large).replace("\r\n", "\n"));
    EXPECT_EQ(window->dataSession().find("curErrosScript")->field("stmt").toText(), large);
    EXPECT_FALSE(window->logerros.filePath().isEmpty()) << "kept in its temporary file";

    const QString path = dir.filePath("grande.LOG");
    MainWindow::queueFileChoice(path);
    press("cmdExportar");
    // EXPECT_TRUE on the comparison keeps a mismatch from printing megabytes of both texts.
    EXPECT_TRUE(readFile(path) == toWindows1252(expected));
    // One byte per UTF-16 unit: € and 中 take one unit each, so the character without a
    // Windows-1252 code must have been replaced by exactly one byte and not dropped or expanded.
    EXPECT_EQ(readFile(path).size(), expected.size());
}

// Runs the whole session once for each way of giving a command. Sair closes the session at the end
// of a pass, so each pass after the first starts with a new window and a new login.
TEST_F(MainWindowGui, EveryCommandByMouseAndByKeyboard) {
    const auto activate = [this] {
        // No window manager offscreen gives the activation back after the
        // message and progress windows.
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    };
    // Both arguments are passed to all ways: the mouse uses the widget, the access key uses the
    // letter, and the Tab way uses the widget for buttons and the letter for the link.
    const struct Way {
        const char* what;
        std::function<void(QWidget* command, Qt::Key key)> run;
    } ways[] = {
        {"mouse", [this](QWidget* command, Qt::Key) { click(command); }},
        {"access key",
         [&](QWidget*, Qt::Key key) {
             // Without an active window there may be no focus widget to send the key to, and Qt
             // matches the shortcuts of a window while it is active.
             activate();
             QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
         }},
        {"Tab to it, then Space",
         [&](QWidget* command, Qt::Key key) {
             // For a button the command passed in is its caption label, whose parent is the
             // cbuttonimage. The link is a label placed elsewhere, so the cast gives null and
             // leads to the branch below.
             auto* button = qobject_cast<cbuttonimage*>(command->parentWidget());
             if (!button) { // the link takes no focus: its key reaches it
                 activate();
                 QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
                 return;
             }
             activate();
             // A fixed starting point makes the walk independent of where the previous command
             // left the focus.
             control<QTableView>("grdErros")->setFocus();
             // The limit of 20 steps ends the walk when the button is not in the tab order; the
             // assertion after it then reports that instead of the loop going round for good.
             for (int i = 0; i < 20 && !button->focusButton()->hasFocus(); ++i)
                 QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
             ASSERT_TRUE(button->focusButton()->hasFocus());
             QTest::keyClick(button->focusButton(), Qt::Key_Space);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        // Null from the second pass on, because the previous pass reset it. The first pass uses
        // the window from SetUp.
        if (!window) {
            window = std::make_unique<MainWindow>(dir.filePath("sys") + "/", "IND", true);
            ASSERT_TRUE(login());
            window->initialize();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        }
        // Defined inside the loop and looked up at each call, so that it finds the controls of the
        // current window. It returns the label because that is what a mouse user hits.
        const auto caption = [this](const char* name) { return control<cbuttonimage>(name)->label(); };

        scriptProblems();
        // Leaves the requests of this pass alone in the list, so that the positions compared below
        // belong to the same run.
        server.clearRequests();
        box.clear();
        box.answer(IDYES);
        way.run(caption("cmdCompatibilizar"), Qt::Key_C);
        // indexOf() gives -1 for a missing statement, so the batch must be known to have been sent
        // before its position serves as the upper bound.
        ASSERT_GE(sent().indexOf(compatibilizationBatch()), 0);
        EXPECT_LT(sent().indexOf(QString::fromUtf8(backupsql::kModules)),
                  sent().indexOf(compatibilizationBatch()))
            << "the backup comes first";
        EXPECT_EQ(control<QTableView>("grdErros")->model()->rowCount(), 2);

        auto* detail = control<QLabel>("imgDetalhe");
        way.run(control<hyperlinklabel>("lblSaibaMais"), Qt::Key_M);
        EXPECT_TRUE(detail->isVisible());
        way.run(control<hyperlinklabel>("lblSaibaMais"), Qt::Key_M);
        EXPECT_FALSE(detail->isVisible());

        // A file per way, such as "erros-mouse.LOG", so that the output of an earlier pass cannot
        // satisfy the check of a later one.
        const QString path = dir.filePath(QString("erros-%1.LOG").arg(way.what));
        MainWindow::queueFileChoice(path);
        way.run(caption("cmdExportar"), Qt::Key_E);
        EXPECT_TRUE(readFile(path).startsWith("SCHEMA BANCO DE DADOS\t: dbo\r\n"));

        // Leaving hides the window, closes the connection and clears Ajustor(), all while the
        // object still exists; it is destroyed by the reset below, which also tells the next pass
        // to build another.
        way.run(caption("cmdSair"), Qt::Key_S);
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(window->Data()->Connection.isOpen());
        EXPECT_EQ(Ajustor(), nullptr);
        window.reset();
    }
}

TEST_F(MainWindowGui, PendenciasListsWhatTheBatchLeavesWithWhatToDo) {
    server.on(QString::fromLatin1(kResidualModulesQuery),
              Reply{ResultSet{{{"sch_name", "sysname"},
                               {"obj_name", "sysname"},
                               {"obj_type", "varchar(2)"},
                               {"definition", "nvarchar(max)"}},
                              {Row{"dbo", "prc_junta", "P",
                                   "create procedure prc_junta as\r\nselect * from a, b\r\nwhere a.k *= b.k"},
                               Row{"vendas", "tr_pedido", "TR",
                                   "create trigger tr_pedido on vendas.pedido for insert as\r\n-- "
                                   "fastfirstrow\r\nexec sp_dboption 'loja', 'x', 'true'"}}}});
    // Takes the action that opens the report, so that mouse and keyboard share the checks: one
    // reading of the modules per opening, and an exposed window as a child of the main one. Null
    // is returned when none appeared, which callers have to test.
    const auto open = [this](const std::function<void()>& how) -> ResidualWindow* {
        server.clearRequests();
        how();
        EXPECT_EQ(sent().count(QString::fromLatin1(kResidualModulesQuery)), 1)
            << sent().join('\n').toStdString();
        auto* report = window->findChild<ResidualWindow*>();
        EXPECT_NE(report, nullptr);
        if (report) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(report));
        }
        return report;
    };
    ResidualWindow* report = open([this] { click(control<QLabel>("lblPendencias")); });
    ASSERT_NE(report, nullptr);
    auto* list = report->findChild<QListWidget*>("lstPendencias");
    auto* advice = report->findChild<QPlainTextEdit*>("edtOrientacao");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(advice, nullptr);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "dbo.prc_junta, linha 3: *=");
    EXPECT_EQ(list->item(1)->text(), "vendas.tr_pedido, linha 3: sp_dboption");
    EXPECT_TRUE(advice->toPlainText().contains("LEFT OUTER JOIN"));

    // Choosing another entry replaces the advice, and the Up key brings the first one back.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    EXPECT_TRUE(advice->toPlainText().contains("ALTER DATABASE"));
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_TRUE(advice->toPlainText().contains("LEFT OUTER JOIN"));
    report->close();
    // The closed report is destroyed through a deferred delete, which ordinary event processing
    // may leave pending here. Sending those events now makes the check below meaningful and
    // ensures that the second opening finds a new window, not the old one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->findChild<ResidualWindow*>(), nullptr);

    report = open([this] {
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::AltModifier);
    });
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->findChild<QListWidget*>("lstPendencias")->count(), 2);
}

// Covers the refusal first, then the same rehearsal by mouse and by access key. Each accepted pass
// closes its window again, so the next one starts from none.
TEST_F(MainWindowGui, SimularAsksThenSendsOneBatchAndOpensTheRehearsal) {
    const ResultSet answer = ajustor::test::rehearsalAnswer(
        {Row{"dbo", "prc_baixa", "P", "create procedure prc_baixa as\r\nraiserror 30002 @msg",
             "create procedure prc_baixa as\r\nraiserror (@msg, 16, 1)", "Done", Value()},
         Row{"vendas", "tr_pedido", "TR", "create trigger tr_pedido", "create trigger tr_pedido", "Untouched",
             Value()}});
    // Two row counts precede the result set, so the reader has to pass over them to reach the
    // rows.
    server.on(rehearsalBatch(), Reply{RowCount{1}, RowCount{2}, answer});
    // Searches again at each call, because the window is created and destroyed several times
    // during the test.
    const auto rehearsalWindow = [this] { return window->findChild<RehearsalWindow*>(); };

    // "Não": nothing goes out, nothing opens.
    server.clearRequests();
    box.answer(IDNO);
    press("cmdSimular");
    ASSERT_EQ(messages().size(), 1);
    // The question must warn of the schema locks and say that nothing is changed; the rest of its
    // wording is left free.
    EXPECT_TRUE(messages()[0].contains("bloqueios de esquema")) << messages()[0].toStdString();
    EXPECT_TRUE(messages()[0].contains("nada é alterado")) << messages()[0].toStdString();
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_EQ(rehearsalWindow(), nullptr);

    const struct Way {
        const char* what;
        std::function<void()> run;
    } ways[] = {
        {"mouse", [this] { press("cmdSimular"); }},
        {"access key",
         [this] {
             QApplication::setActiveWindow(window.get());
             ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_I, Qt::AltModifier);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        server.clearRequests();
        box.clear();
        box.answer(IDYES);
        way.run();
        EXPECT_EQ(messages().size(), 1) << messages().join('\n').toStdString();
        // Comparing the whole list shows that nothing else went out, neither a backup query nor a
        // separate statement to undo the work.
        EXPECT_EQ(sent(), QStringList{rehearsalBatch()}) << "one batch, its rollback inside it";
        EXPECT_TRUE(rehearsalBatch().contains("rollback transaction"));
        RehearsalWindow* shown = rehearsalWindow();
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(shown));
        auto* list = shown->findChild<QTreeWidget*>("lstObjetos");
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->topLevelItemCount(), 2);
        // The columns are joined before the search, so the check does not depend on which of them
        // carries the object's name.
        QStringList texts;
        for (int column = 0; column < list->columnCount(); ++column)
            texts.append(list->topLevelItem(0)->text(column));
        EXPECT_TRUE(texts.join(' ').contains("prc_baixa")) << texts.join(' ').toStdString();
        shown->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(rehearsalWindow(), nullptr);
    }
}

// The question is the first message and the failure the second. The latter has to include the
// server's own text, so the user learns which permission is lacking.
TEST_F(MainWindowGui, SimularThatFailsOpensNothing) {
    tds::Error e;
    e.number = 262;
    e.message = "Permissão CREATE PROCEDURE negada";
    server.on(rehearsalBatch(), Reply{e});
    box.answer(IDYES);
    press("cmdSimular");
    EXPECT_EQ(window->findChild<RehearsalWindow*>(), nullptr);
    ASSERT_EQ(messages().size(), 2);
    EXPECT_TRUE(messages()[1].startsWith(QString::fromUtf8(kRehearsalFailed))) << messages()[1].toStdString();
    EXPECT_TRUE(messages()[1].contains("Permissão CREATE PROCEDURE negada"));
}

// A refused reading must end in a message and not in an empty report, which would look as if
// nothing were left to do.
TEST_F(MainWindowGui, PendenciasAfterAFailedReadOpensNothing) {
    tds::Error e;
    e.number = 229;
    e.message = "A permissão SELECT foi negada";
    server.on(QString::fromLatin1(kResidualModulesQuery), Reply{e});
    click(control<QLabel>("lblPendencias"));
    EXPECT_EQ(window->findChild<ResidualWindow*>(), nullptr);
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_TRUE(messages().last().contains("Falha ao ler os objetos do banco de dados"));
}

// The connection and Ajustor() are checked while the window object still exists: the command
// itself must release them, without waiting for the destructor.
TEST_F(MainWindowGui, SairEndsTheProgramAndClosesTheConnection) {
    ASSERT_TRUE(window->Data()->Connection.isOpen());
    press("cmdSair");
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->Data()->Connection.isOpen());
    EXPECT_EQ(Ajustor(), nullptr);
}

// Run on every screen size CTest gives it (AJUSTOR_TEST_SCREEN): the window
// lies inside the work area, at its designed size where that fits, and every
// command stays where a click reaches it.
using MainWindowScreen = MainWindowGui;

// The alias gives the test a suite name of its own, by which a filter can pick it, while it keeps
// the set-up and helpers of MainWindowGui.
TEST_F(MainWindowScreen, FitsTheScreenAndEveryCommandIsReachable) {
    QScreen* screen = window->screen();
    const QRect area = screen->availableGeometry();
    const QString asked = qEnvironmentVariable("AJUSTOR_TEST_SCREEN");
    // Makes sure the platform really provides the screen that was asked for; otherwise the checks
    // could pass on another size. With the variable unset any screen will do.
    if (!asked.isEmpty()) {
        ASSERT_EQ(QStringLiteral("%1x%2").arg(screen->geometry().width()).arg(screen->geometry().height()),
                  asked);
    }
    const QRect frame = window->frameGeometry();
    EXPECT_TRUE(area.contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    const QSize border = frame.size() - window->size();
    // Width and height are limited separately. With no border, a work area of 1280x720 leaves
    // 918x672, one of 1024x600 gives 918x600, and one of 800x600 gives 800x600.
    EXPECT_EQ(window->size(), QSize(918, 672).boundedTo(area.size() - border));
    // Centring is required in a direction where room is left over. One pixel of tolerance covers
    // the rounding when the spare space is odd.
    if (frame.width() < area.width()) {
        EXPECT_LE(std::abs(frame.center().x() - area.center().x()), 1) << "centred across";
    }
    if (frame.height() < area.height()) {
        EXPECT_LE(std::abs(frame.center().y() - area.center().y()), 1) << "centred down";
    }

    // An assertion in a lambda leaves the lambda alone, so a missing control is reported under its
    // name and the remaining ones are still checked.
    const auto reachable = [this](const char* name) {
        SCOPED_TRACE(name);
        auto* w = window->findChild<QWidget*>(name);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        // Controls may sit inside nested containers, so the position is mapped to the window
        // before it is compared with the window's rectangle.
        const QRect inWindow(w->mapTo(window.get(), QPoint(0, 0)), w->size());
        EXPECT_TRUE(window->rect().contains(inWindow));
        // A control can lie inside the window and still be squeezed until its text is cut; its own
        // minimum hint is the measure for that.
        EXPECT_TRUE(inWindow.width() >= w->minimumSizeHint().width() &&
                    inWindow.height() >= w->minimumSizeHint().height())
            << "cut to " << inWindow.width() << "x" << inWindow.height();
        // Nothing else lies over its middle: a click there reaches it.
        QWidget* hit = window->childAt(inWindow.center());
        // childAt() returns the deepest child at the point. For an image button that may be its
        // caption label, so a descendant counts as a hit too.
        EXPECT_TRUE(hit == w || w->isAncestorOf(hit)) << (hit ? hit->objectName().toStdString() : "nothing");
    };
    // Called once without and once with the explanatory picture, since showing it takes space from
    // the other controls and may move them.
    const auto everything = [&] {
        QCoreApplication::processEvents(); // the layout follows a changed caption
        EXPECT_TRUE(area.contains(window->frameGeometry()));
        for (const char* name : {"cmdCompatibilizar", "cmdSimular", "cmdExportar", "cmdSair", "lblSaibaMais",
                                 "lblPendencias", "grdErros", "edtConteudo", "edtDescricao"})
            reachable(name);
        // The grid and the text boxes may shrink on a small screen, but must keep at least 60
        // pixels of height to remain readable.
        for (const char* name : {"grdErros", "edtConteudo", "edtDescricao"})
            EXPECT_GE(window->findChild<QWidget*>(name)->height(), 60) << name;
    };
    everything();
    // With the explanatory picture shown, too.
    click(control<QLabel>("lblSaibaMais"));
    ASSERT_TRUE(control<QLabel>("imgDetalhe")->isVisible());
    everything();

    // The commands answer clicks.
    server.clearRequests();
    // Answering No is enough to show that the click arrived: the question appears, and nothing is
    // sent to the server.
    box.answer(IDNO);
    press("cmdCompatibilizar");
    EXPECT_EQ(messages(), QStringList{"Deseja Compatibilizar o Banco de Dados ?"});
    EXPECT_TRUE(sent().isEmpty());
    box.clear();
    press("cmdExportar");
    EXPECT_EQ(messages(), QStringList{"Não há informações a serem salvas !"});
    press("cmdSair");
    EXPECT_FALSE(window->isVisible());
}

// Builds the window anew under one failure at a time. Some failures leave it unbuilt, others are
// reported or passed over and the window is still built; a null message in the table means that
// nothing may be shown.
TEST_F(CompatTds, LoadAndInitFailures) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool built;
        QString message;
        int dialogType;
        QString title;
    };
    const std::vector<Case> cases = {
        {"no temporary folder", [this] { system->noTemp = true; }, false,
         "Erro procurando diretório temporário do usuário.\rO sistema não pode continuar.", 16, "Erro"},
        {"no application-data folder", [this] { system->noAppData = true; }, false,
         "Erro ao tentar recuperar o diretório de dados do sistema operacional.", 16, "Atenção"},
        {"application-data folder missing on disk",
         [this] { system->appDataMissing = true; },
         true,
         QString(),
         0,
         {}},
        {"credential component fails", [] { StringBuffer::setFailCreationForTests(true); }, true,
         "Não foi possível iniciar o componente de segurança.", 16, "Erro criando componente"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old window goes before the system object it was built with is replaced.
        window.reset();
        system = std::make_unique<ajustor::test::FakeSystem>(dir.path());
        // The platform layer is handed a plain pointer, so it must be pointed at the new object
        // before anything asks it for a folder again.
        platform::setSystemInfo(system.get());
        // The failure has to be in place before the window is constructed, as the checks below
        // read what the constructor alone left behind.
        c.arrange();
        box.clear();
        window = std::make_unique<MainWindow>(dir.filePath("sys") + "/", "IND", true);
        // The switch is static and would outlast this case, so it is turned off as soon as the
        // constructor has returned.
        StringBuffer::setFailCreationForTests(false);
        EXPECT_EQ(window->isBuilt(), c.built);
        if (c.message.isNull()) {
            EXPECT_TRUE(messages().isEmpty());
        } else {
            ASSERT_FALSE(messages().isEmpty());
            EXPECT_TRUE(messages()[0].contains(c.message)) << messages()[0].toStdString();
            EXPECT_EQ(box.shown()[0].dialogType, c.dialogType);
            EXPECT_EQ(box.shown()[0].title, c.title);
        }
        if (c.built) {
            EXPECT_EQ(window->AppContext::SysTempDir, dir.filePath("sys") + "/Temp");
            EXPECT_TRUE(QFileInfo(window->AppContext::SysTempDir).isDir());
            EXPECT_EQ(window->AppContext::WinTempDir, dir.path() + "/temp/");
            // When the application-data folder is missing on disk, the window falls back to the
            // temporary folder of the user without a message.
            EXPECT_EQ(window->AppContext::AppDataDir,
                      system->appDataMissing ? window->AppContext::WinTempDir : dir.path() + "/appdata/");
            EXPECT_EQ(window->size(), QSize(918, 672));
            EXPECT_TRUE(window->AppContext::Initializing);
        }
    }
}

// The first window is initialized, resized to 1100x800 and destroyed; the second, built on the
// same folder, must ignore whatever size was kept.
TEST_F(CompatTds, OpensAt918By672WhateverSizeWasSaved) {
    window->initialize();
    window->resize(1100, 800);
    QCoreApplication::processEvents();
    // Destroying the first window before building the second makes sure that anything it stores on
    // its way out is there for the second to find.
    window.reset();
    window = std::make_unique<MainWindow>(dir.filePath("sys") + "/", "IND", true);
    ASSERT_TRUE(window->isBuilt());
    EXPECT_EQ(window->size(), QSize(918, 672));
}

// Follows the backup from the queries to the file and the link: its four queries precede the
// batch, one complete script lies in the folder, and the window leads the user to it.
TEST_F(MainWindowGui, PreChangeBackupInTheDataFolderBeforeTheBatch) {
    // The type arrives padded as "P " and must still be recognised as a procedure. Object id 11
    // ties this module to the permission scripted next, which becomes its GRANT line.
    server.on(backupsql::kModules,
              Reply{ResultSet{test::backupModuleColumns(),
                              {{11, "dbo", "prc_baixa_título", "P ", Value(), Value(), Value(), false,
                                "create procedure dbo.prc_baixa_título\r\nas\r\nraiserror 30002 @msg"}}}});
    server.on(backupsql::kPermissions, Reply{ResultSet{{{"object_id", "int"},
                                                        {"state", "char(1)"},
                                                        {"permission_name", "nvarchar(128)"},
                                                        {"grantee", "sysname"}},
                                                       {{11, "G", "EXECUTE", "caixa"}}}});
    OpenedUrls desktop;
    auto* link = control<hyperlinklabel>("lblCopia");
    EXPECT_FALSE(link->isVisible());

    runWithProblems();
    const QStringList out = sent();
    // First position of the batch; the position of each backup query is compared with it, because
    // a copy read after the change would no longer hold the old definitions.
    const qsizetype batchAt = out.indexOf(compatibilizationBatch());
    ASSERT_GE(batchAt, 0);
    for (const char* q :
         {backupsql::kModules, backupsql::kPermissions, backupsql::kProperties, backupsql::kTriggerOrder}) {
        const qsizetype at = out.indexOf(QString::fromUtf8(q));
        EXPECT_GE(at, 0) << q;
        EXPECT_LT(at, batchAt) << q;
    }
    // The run's own messages are unchanged: the confirmation and the outcome.
    EXPECT_EQ(messages(), (QStringList{"Deseja Compatibilizar o Banco de Dados ?",
                                       "Falha ao compatibilizar o banco de dados !"}));

    const QDir folder(dir.filePath("appdata/ajustor/copias"));
    // Hidden files are listed as well, so a temporary file left beside the script would raise the
    // count above one.
    const QStringList files = folder.entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString() << " (nothing half-written beside it)";
    EXPECT_TRUE(files[0].startsWith("loja-servidor_loja_centro_")) << files[0].toStdString();
    EXPECT_TRUE(files[0].endsWith(".sql"));
    const QByteArray bytes = readFile(folder.filePath(files[0]));
    // The file begins with the UTF-8 byte order mark, by which editors recognise the encoding of
    // the accented names.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF-- Cópia de segurança do banco loja_centro antes da "
                                 "compatibilização ("))
        << bytes.left(200).toStdString();
    // One module in full: a heading, a guarded DROP, the definition unchanged, and its permission.
    // GO stands between them because CREATE PROCEDURE must be the first statement of its batch,
    // and the GRANT follows because dropping an object loses its permissions.
    EXPECT_TRUE(QString::fromUtf8(bytes).contains(
        "-- PROCEDURE [dbo].[prc_baixa_título]\r\n"
        "IF OBJECT_ID(N'[dbo].[prc_baixa_título]') IS NOT NULL DROP PROCEDURE [dbo].[prc_baixa_título];\r\n"
        "GO\r\n"
        "create procedure dbo.prc_baixa_título\r\nas\r\nraiserror 30002 @msg\r\nGO\r\n"
        "GRANT EXECUTE ON OBJECT::[dbo].[prc_baixa_título] TO [caixa];\r\nGO\r\n"))
        << bytes.toStdString();

    // The window says where the file is; its link opens the folder.
    EXPECT_TRUE(link->isVisible());
    EXPECT_TRUE(link->caption().endsWith(QDir::toNativeSeparators(folder.filePath(files[0]))))
        << link->caption().toStdString();
    // The link opens the folder that holds the script and not the script itself, so the recorded
    // URL ends at "copias".
    click(link);
    EXPECT_EQ(desktop.urls, QList<QUrl>{QUrl::fromLocalFile(folder.path())});
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(desktop.urls.size(), 2) << "Alt+G opens it as well";
}

// The batch must not go out without a stored backup, whether reading the objects or writing the
// file is what fails.
TEST_F(MainWindowGui, NoBackupNoBatch) {
    Error denied;
    denied.number = 229;
    denied.message = "The SELECT permission was denied on sys.sql_modules";
    const struct {
        const char* name;
        std::function<void()> arrange;
        QStringList messagesAfterConfirm; // prefixes
        QString last;                     // suffix of the last message
    } cases[] = {
        {"the objects cannot be read",
         [&] { server.on(backupsql::kModules, Reply{denied}); },
         {"Falha ao ler os objetos para a cópia de segurança",
          "Não foi possível ler os objetos para a cópia de segurança"},
         "; nada foi alterado."},
        {"a file where the backup folder should be",
         [&] {
             // The parent is created as a real folder, then an empty file takes the name of the
             // backup folder, so creating the script beneath it fails with "Not a directory".
             QDir().mkpath(dir.filePath("appdata/ajustor"));
             QFile blocker(dir.filePath("appdata/ajustor/copias"));
             ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
         },
         {"Não foi possível gravar a cópia de segurança " +
          QDir::toNativeSeparators(dir.filePath("appdata/ajustor/copias/loja-servidor_loja_centro_"))},
         ".sql: Not a directory; nada foi alterado."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the refusal scripted by the previous case, so that the second case gets past the
        // reading and fails at the file.
        server.clearRules();
        c.arrange();
        server.clearRequests();
        box.clear();
        runWithProblems();
        const QStringList shown = messages();
        // The confirmation comes on top of the listed prefixes: three messages when the reading
        // fails, two when the writing does.
        ASSERT_EQ(shown.size(), c.messagesAfterConfirm.size() + 1) << shown.join(" | ").toStdString();
        EXPECT_EQ(shown[0], "Deseja Compatibilizar o Banco de Dados ?");
        for (qsizetype i = 0; i < c.messagesAfterConfirm.size(); ++i)
            EXPECT_TRUE(shown[i + 1].startsWith(c.messagesAfterConfirm[i])) << shown[i + 1].toStdString();
        EXPECT_TRUE(shown.last().endsWith(c.last)) << shown.last().toStdString();
        EXPECT_EQ(box.shown().back().dialogType, 16);
        EXPECT_FALSE(sent().contains(compatibilizationBatch())) << "nothing is changed";
        // The failure table is not asked for either, since it would show the outcome of some
        // earlier run.
        EXPECT_FALSE(sent().contains(QString::fromLatin1(compatsql::kFailureTableExists)));
        EXPECT_EQ(cwindowsnew::ProgressDialog(), nullptr) << "the progress window stays open";
        EXPECT_FALSE(control<hyperlinklabel>("lblCopia")->isVisible());
        // The replies for two problems were scripted, so an empty grid proves that the run stopped
        // before reading them.
        EXPECT_EQ(control<QTableView>("grdErros")->model()->rowCount(), 0);
    }
}

#include "mainwindow_gui_test.moc"
