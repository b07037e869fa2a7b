#pragma once
// The main window: the program's only working screen and, at the same time,
// the application context (Ajustor()). It owns the connection manager, the
// progress controller and the credential component, shows the server and
// database, runs the compatibilize command, lists the failed objects and
// exports the problem log.

#include "core/appcontext.h"
#include "ui/framework/cform.h"
#include "ui/messages/cwindowsnew.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QTableView;

namespace ajustor {

/// The two captions of the detail link.
namespace mainwindowtext {
inline const QString kSaibaMais = QStringLiteral("Saiba mais");
inline const QString kOcultar = QStringLiteral("Ocultar informações");
} // namespace mainwindowtext

class ProblemListModel;
class hyperlinklabel;

class MainWindow : public cform, public AppContext {
    Q_OBJECT
public:
    /// Builds the window: Load, the controls' start-up and Init run here; it
    /// is shown at once when they succeed (see isBuilt()).
    MainWindow(const QString& systemDir, const QString& programType, bool useDatabase,
               QWidget* parent = nullptr);
    /// Runs Destroy when the window was not released before.
    ~MainWindow() override;

    // AppContext
    cdata* Data() const override { return data_.get(); }
    cwindowsnew* windowsnew() const override { return &windowsnew_; }
    QWidget* mainWidget() const override { return const_cast<MainWindow*>(this); }

    /// Load and Init succeeded.
    bool isBuilt() const { return cform::isBuilt(); }
    bool usesDatabase() const { return UseDataBase; }

    bool Load() override;
    bool Init() override;
    /// Fills the server and database captions (upper case) and ends the
    /// Initializing state. Always true.
    bool initialize() override;
    /// Tear-down: the base form's, the connection closed, and for an
    /// executable the event loop ended. Runs once; later calls do nothing.
    bool Destroy();
    /// Release: Destroy, then the window is deleted later by the event loop.
    void release();

    /// The login hand-off: reads the dialog's fields, opens the connection,
    /// validates the database and only then keeps the values. The dialog
    /// stays open on false.
    Q_INVOKABLE bool Login(QObject* oLogin);
    bool ValidaBaseDados();
    bool CompatibilizarDatabase();

    /// The commands behind the buttons and the hyperlink label.
    bool Compatibilizar();
    /// The rehearsal: asks, rehearses with the progress window and opens
    /// the rehearsal's window on its answer; false when nothing opened.
    bool Simular();
    void ExportarLog();
    void SaibaMais();
    /// Opens the folder of the pre-change backups in the file manager.
    void AbrirCopias();
    /// Where the run writes its pre-change backup: the user's data folder's
    /// "ajustor/copias", beside the window sizes.
    QString backupFolder() const;
    /// Reads the database's modules and opens the residual report's window.
    void Pendencias();
    void Sair();

    /// Test hook for the export's file chooser: the next choice answers with
    /// the queued text (an empty text is a cancelled chooser) instead of
    /// opening a window.
    static void queueFileChoice(const QString& path);
    static void clearFileChoices();

    /// The grid and both edit boxes follow curErrosScript.
    void RefreshList();

protected:
    /// Closed by the system instead of "Sair": the same way out.
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void showCurrentRow();
    QString chooseLogFile();
    QString iconPath(const QString& file) const;

    QString initSystemDir_;
    QString initProgramType_;
    bool initUseDatabase_ = true;
    bool destroyed_ = false;
    bool refreshingList_ = false;

    std::unique_ptr<cdata> data_;
    mutable cwindowsnew windowsnew_;

    QLabel* lblServidor_ = nullptr;
    QLabel* lblBancoDados_ = nullptr;
    QLabel* lblVersaoCaption_ = nullptr;
    QLabel* lblVersao_ = nullptr;
    QTableView* grdErros_ = nullptr;
    ProblemListModel* model_ = nullptr;
    QPlainTextEdit* edtConteudo_ = nullptr;
    QPlainTextEdit* edtDescricao_ = nullptr;
    hyperlinklabel* lblSaibaMais_ = nullptr;
    hyperlinklabel* lblPendencias_ = nullptr;
    hyperlinklabel* lblCopia_ = nullptr;
    QLabel* imgDetalhe_ = nullptr;
};

} // namespace ajustor
