/*
 * The main window ties the login, the compatibilization, its rehearsal, the report of remaining
 * items and the log export to one database session. The constructor builds the controls and shows
 * the window only if build() succeeds; Load() finds the system folders that Init() then passes on,
 * and initialize() displays the names a successful Login() stored. Commands leave their results in
 * the session's problem list and in logerros, and RefreshList() carries the list to the grid and
 * the two text boxes. Every way of closing goes through Destroy(), which does its work once.
 */
#include "mainwindow.h"

#include "compatbatch.h"
#include "compatibilizer.h"
#include "core/cursor.h"
#include "core/globalnames.h"
#include "core/helpers.h"
#include "core/msgbox.h"
#include "data/cdata.h"
#include "dbvalidation.h"
#include "logexport.h"
#include "loginvalues.h"
#include "platform/systeminfo.h"
#include "problemlistmodel.h"
#include "rehearsalcommand.h"
#include "rehearsalwindow.h"
#include "residualreader.h"
#include "residualwindow.h"
#include "ui/framework/cbuttonimage.h"
#include "ui/framework/hyperlinklabel.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTableView>
#include <QUrl>
#include <deque>

namespace ajustor {

namespace {

// One queue for all windows, created at first use.
std::deque<QString>& fileChoices() {
    static std::deque<QString> queue;
    return queue;
}

} // namespace

// The arguments are only kept here; Init() copies them into the shared settings, so they must be
// stored before build() runs.
MainWindow::MainWindow(const QString& systemDir, const QString& programType, bool useDatabase,
                       QWidget* parent)
    : cform(QStringLiteral("ajustor"), parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      initSystemDir_(systemDir), initProgramType_(programType), initUseDatabase_(useDatabase),
      data_(std::make_unique<cdata>()) {
    setWindowTitle(QStringLiteral("Compatibilizar Microsoft SQL Server"));
    buildControls();
    if (build())
        show();
}

MainWindow::~MainWindow() {
    Destroy();
}

// The folder is joined as plain text, so SystemDir must already end with a separator.
QString MainWindow::iconPath(const QString& file) const {
    return AppContext::SystemDir + QStringLiteral("Icos/") + file;
}

// False stops the preparation: a missing temporary folder or an unknown data folder is reported
// and ends it. A data folder that is known but does not exist is no failure, as the temporary
// folder takes its place.
bool MainWindow::Load() {
    // Created before anything else, because the commands and RefreshList() look this cursor up by
    // name.
    createProblemCursor(dataSession());
    setAjustor(this);
    setGlobalObject(objectName(), this);

    AppContext::WindowsSystemDir = withTrailingSeparator(platform::systemInfo().windowsDirectory());
    if (ProductName.isEmpty())
        ProductName = QStringLiteral("Ajustor");

    const std::optional<QString> temp = platform::systemInfo().tempPath();
    if (!temp || temp->trimmed().isEmpty()) {
        MsgBox(QStringLiteral(
                   "Erro procurando diretório temporário do usuário.\\nO sistema não pode continuar."),
               16, QStringLiteral("Erro"));
        return false;
    }
    AppContext::WinTempDir = temp->trimmed();

    const std::optional<QString> appData = platform::systemInfo().appDataPath();
    if (!appData) {
        MsgBox(QStringLiteral("Erro ao tentar recuperar o diretório de dados do sistema operacional."), 16,
               QStringLiteral("Atenção"));
        return false;
    }
    QString folder = *appData;
    // Text from the first NUL on is cut off before trimming; left in, it would become part of the
    // path and the isDir() test would not find the folder.
    const qsizetype nul = folder.indexOf(QChar(0));
    if (nul >= 0)
        folder.truncate(nul);
    folder = withTrailingSeparator(folder.trimmed());
    AppContext::AppDataDir = QFileInfo(folder).isDir() ? folder : AppContext::WinTempDir;
    return cform::Load();
}

// Must follow Load(), since it copies the WinTempDir and AppDataDir found there.
bool MainWindow::Init() {
    IsRemoteSession = platform::systemInfo().isRemoteSession();
    // No size is stored while the window is being prepared.
    cform::Initializing = true;
    AppContext::Initializing = true;
    if (!cform::Init())
        return false;

    UseDataBase = initUseDatabase_;

    stringBuffer = StringBuffer::create();
    // The failure is reported but does not stop the window; Login() then keeps an empty Password.
    if (!stringBuffer) {
        ErrorRecord error;
        error.message = QStringLiteral("VnSecurity.StringBuffer");
        ErrorDetails(error,
                     QStringLiteral(
                         "Não foi possível iniciar o componente de segurança.\\nVerifique se o sistema está "
                         "instalado nessa máquina corretamente."),
                     QStringLiteral("Erro criando componente"));
    }
    // From here on data_ may be null: Login() then reports "Data" as missing, and Destroy() has no
    // connection to close.
    if (!UseDataBase)
        data_.reset();

    AppContext::SystemDir = initSystemDir_;
    AppContext::ProgramType = initProgramType_;
    // With "C:/Ajustor/" this gives "C:/Ajustor/Temp"; without the final separator it would be
    // "C:/AjustorTemp".
    AppContext::SysTempDir = AppContext::SystemDir + QStringLiteral("Temp");
    QDir().mkpath(AppContext::SysTempDir);
    // The base form has its own copies of these settings, so a later change in AppContext does not
    // reach them by itself.
    cform::SystemDir = AppContext::SystemDir;
    cform::ProgramType = AppContext::ProgramType;
    cform::SysTempDir = AppContext::SysTempDir;
    cform::WinTempDir = AppContext::WinTempDir;
    cform::AppDataDir = AppContext::AppDataDir;

    // The pictures live under the system folder, known only now.
    setWindowIcon(QIcon(iconPath(QStringLiteral("vantrel.ico"))));
    // Picture holds a bare file name; controls without one are left alone.
    for (cbuttonimage* b : findChildren<cbuttonimage*>()) {
        const QString image = b->property("Picture").toString();
        if (!image.isEmpty())
            b->setPicture(iconPath(image));
    }
    for (QLabel* l : findChildren<QLabel*>()) {
        const QString image = l->property("Picture").toString();
        if (!image.isEmpty())
            l->setPixmap(QPixmap(iconPath(image)));
    }

    lblSaibaMais_->changeforecolor(QStringLiteral("26, 79, 156"));
    lblPendencias_->changeforecolor(QStringLiteral("26, 79, 156"));
    lblCopia_->changeforecolor(QStringLiteral("26, 79, 156"));
    resize(918, 672);
    RefreshList();
    return true;
}

// Takes Server and Database as Login() left them, so it belongs after a successful login. It also
// ends the preparation phase that Init() opened in AppContext.
bool MainWindow::initialize() {
    lblServidor_->setText(Server.toUpper());
    lblBancoDados_->setText(Database.toUpper());
    cform::initialize();
    AppContext::Initializing = false;
    return true;
}

// Reached from the destructor, release(), Sair() and closeEvent(), often more than once for one
// window; the flag is set before the work so that a repeated call returns at once.
bool MainWindow::Destroy() {
    if (destroyed_)
        return true;
    destroyed_ = true;
    const QString name = objectName();
    // Only the entry that still points to this window is removed; another window registered under
    // the same name keeps its own.
    if (globalObject(name) == this)
        clearGlobalObject(name);
    if (UseDataBase && data_ && data_->Connection.isOpen())
        data_->CloseConnection();
    if (Ajustor() == this)
        setAjustor(nullptr);
    // Only a program of type "EXE" is ended with the window; under another type the host
    // application goes on.
    if (AppContext::ProgramType == QLatin1String("EXE"))
        QCoreApplication::quit();
    return true;
}

// deleteLater() leaves the object alive until control is back in the event loop, so this may be
// called from one of the window's own handlers.
void MainWindow::release() {
    Destroy();
    hide();
    deleteLater();
}

// Connects first and validates second, as the validation queries need the open connection. Server,
// UserName, Database and Password change only after both succeed, so a failed attempt keeps the
// earlier values.
bool MainWindow::Login(QObject* oLogin) {
    QString missing;
    std::optional<LoginValues> values = readLoginValues(oLogin, &missing);
    if (!values || !data_) {
        ErrorRecord error;
        // An empty path means the dialog was complete and it is the data object that is absent.
        error.message = missing.isEmpty() ? QStringLiteral("Data") : missing;
        ErrorDetails(error, QStringLiteral("Login"));
        return false;
    }
    data_->SQLTrustedConnection = values->trusted;
    data_->SQLServer = values->server;
    data_->SQLUserName = values->userName;
    data_->SetSQLPassword(values->password);
    data_->SQLDatabase = values->database;

    // From this point each exit wipes the plain password; a new return path must do so too.
    if (!data_->OpenConnection()) {
        wipe(values->password);
        return false;
    }
    if (!ValidaBaseDados()) {
        if (UseDataBase)
            data_->CloseConnection();
        wipe(values->password);
        return false;
    }
    Server = values->server;
    UserName = values->userName;
    Database = values->database;
    // The window keeps the password only in the form SaveBuffer() returns.
    Password =
        stringBuffer ? stringBuffer->SaveBuffer(stringBuffer->BuildBuffer(), values->password) : QString();
    wipe(values->password);
    return true;
}

bool MainWindow::ValidaBaseDados() {
    // The qualified name is needed: inside the class the plain one would find this method and not
    // the free function.
    return ajustor::ValidaBaseDados(dataSession(), [this](const QString& version) {
        lblVersaoCaption_->setVisible(true);
        lblVersao_->setVisible(true);
        lblVersao_->setText(version);
    });
}

// Sends the batch alone, without question, backup or reading of the failure table;
// Compatibilizar() is the full command.
bool MainWindow::CompatibilizarDatabase() {
    return Compatibilizer(dataSession(), logerros, [this] { RefreshList(); }).CompatibilizarDatabase();
}

bool MainWindow::Compatibilizar() {
    Compatibilizer command(dataSession(), logerros, [this] { RefreshList(); });
    command.setBackup(backupFolder(), Server, Database);
    const bool done = command.run();
    // Does not depend on the result: the backup is written before the batch, so a failed run has
    // one to offer as well.
    if (!command.backupFile().isEmpty()) {
        const QString path = QDir::toNativeSeparators(command.backupFile());
        lblCopia_->setCaption(QStringLiteral("Cópia de segurança antes da compatibilização: ") + path);
        lblCopia_->setToolTip(QStringLiteral("Abrir a pasta das cópias de segurança"));
        lblCopia_->setVisible(true);
    }
    return done;
}

// Both the writing of the backup and the link that opens the folder use this path, so they cannot
// drift apart.
QString MainWindow::backupFolder() const {
    return QDir(AppContext::AppDataDir).filePath(QStringLiteral("ajustor/copias"));
}

void MainWindow::AbrirCopias() {
    QDesktopServices::openUrl(QUrl::fromLocalFile(backupFolder()));
}

// True means that a result was shown, whatever the rehearsal found; false means there was none.
bool MainWindow::Simular() {
    const std::optional<RehearsalResult> result = rehearseWithConfirmation();
    if (!result)
        return false;
    (new RehearsalWindow(*result, this))->show();
    return true;
}

void MainWindow::queueFileChoice(const QString& path) {
    fileChoices().push_back(path);
}

void MainWindow::clearFileChoices() {
    fileChoices().clear();
}

// Queued paths are used up first, in the order they were added, and then no dialog opens. An empty
// result means cancelled, so an empty queued path acts as a cancel.
QString MainWindow::chooseLogFile() {
    QString path;
    if (!fileChoices().empty()) {
        path = fileChoices().front();
        fileChoices().pop_front();
    } else {
        QFileDialog dialog(this, QStringLiteral("Exportar Log"), AppContext::SystemDir,
                           QStringLiteral("Arquivos de log (*.LOG)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(QStringLiteral("LOG"));
        // Replacing without a question is the command's rule.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().constFirst();
    }
    // Covers queued paths too, which the dialog's default suffix does not reach: "erros" becomes
    // "erros.LOG", while "erros.txt" stays.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".LOG");
    return path;
}

void MainWindow::ExportarLog() {
    if (logerros.isEmpty()) {
        MsgBox(QStringLiteral("Não há informações a serem salvas !"), 64, QStringLiteral("Atenção"));
        return;
    }
    const QString path = chooseLogFile();
    if (path.isEmpty())
        return;
    QString error;
    if (!writeLogFile(path, logerros, &error)) {
        // "Não foi possível gravar o arquivo {0}.\n{1}": the path and the
        // reason as they are (a backslash in a path is no escape).
        MsgBoxArgs box;
        // Both texts go into one arg() call, which replaces the marks in a single pass; with two
        // calls, a "%2" inside the path would be taken for a mark.
        box.message = QStringLiteral("Não foi possível gravar o arquivo %1.\r%2")
                          .arg(QDir::toNativeSeparators(path), error);
        box.dialogType = 16;
        box.title = QStringLiteral("Atenção");
        box.finalText = true;
        MsgBox(box);
    }
}

// Scans the module texts with a scanner made from the batch text. Without the texts there is
// nothing to report and no window opens.
void MainWindow::Pendencias() {
    const auto modules =
        readModuleTexts(dataSession(), QStringLiteral("Falha ao ler os objetos do banco de dados"));
    if (!modules)
        return;
    auto* report = new ResidualWindow(ResidualScanner(compatibilizationBatch()).scan(*modules), this);
    // A report that could not be built was never shown, so it is deleted here and not left to its
    // parent.
    if (!report->build()) {
        delete report;
        return;
    }
    report->initialize();
    report->show();
}

// The caption itself is the state: it tells whether the picture is open, so both must always
// change together.
void MainWindow::SaibaMais() {
    if (lblSaibaMais_->caption().trimmed() == mainwindowtext::kSaibaMais) {
        imgDetalhe_->setVisible(true);
        lblSaibaMais_->setCaption(mainwindowtext::kOcultar);
    } else {
        imgDetalhe_->setVisible(false);
        lblSaibaMais_->setCaption(mainwindowtext::kSaibaMais);
    }
}

// Unlike release(), this only hides the window; the object stays until its owner deletes it.
void MainWindow::Sair() {
    Destroy();
    hide();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    Destroy();
    cform::closeEvent(event);
}

// Reloads the grid from the problem list and selects the list's current row again. Before the
// model exists there is nothing to fill.
void MainWindow::RefreshList() {
    if (!model_)
        return;
    refreshingList_ = true;
    Cursor* list = dataSession().find(QString::fromLatin1(kProblemCursor));
    // Read before the reload and translated by modelRow() afterwards; -1 stands for no list, and a
    // negative model row selects nothing.
    const int current = list ? list->currentRow() : -1;
    model_->reload(list);
    const int row = model_->modelRow(current);
    if (row >= 0)
        grdErros_->selectionModel()->setCurrentIndex(
            model_->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The flag covers the reload and the selection, so the boxes are filled once, by the explicit
    // call below.
    refreshingList_ = false;
    showCurrentRow();
}

void MainWindow::showCurrentRow() {
    Cursor* list = dataSession().find(QString::fromLatin1(kProblemCursor));
    // The field reader below uses list without a check, so it may be called only when this is
    // true; otherwise both boxes are emptied.
    const bool onRow = list && !list->eof() && list->rowCount() > 0;
    const auto text = [&](const char* field) {
        const Value v = list->field(QString::fromLatin1(field));
        return v.isNull() ? QString() : v.toText();
    };
    edtConteudo_->setPlainText(onRow ? text("stmt") : QString());
    edtDescricao_->setPlainText(onRow ? text("msg") : QString());
}

} // namespace ajustor
