/*
 * Leads the user through a compatibilization: the question, the saving of what may change, the
 * batch, the reading of its outcome and a closing message. run() keeps that order and stops early
 * on a refusal, a failed backup or an unreadable outcome; CompatibilizarDatabase() only sends the
 * batch. The session and the log text are held by reference, so both must outlive the object.
 */
#include "compatibilizer.h"

#include "backupscript.h"
#include "core/cursor.h"
#include "core/msgbox.h"
#include "platform/systeminfo.h"
#include "ui/messages/progress.h"

namespace ajustor {

namespace {

const QString kProgressText = QStringLiteral("Este procedimento pode demorar alguns minutos !");
const QString kProgressTitle = QStringLiteral("Aguarde");
const QString kProgressMessage = QStringLiteral("Verificando e Compatilizando o Banco de Dados");

void showStep() {
    ShowProgress(kProgressText, 2, kProgressTitle, kProgressMessage, true);
}

void closeProgress() {
    ShowProgress();
}

} // namespace

Compatibilizer::Compatibilizer(DataSession& session, LogText& logerros, std::function<void()> refresh)
    : session_(session), logerros_(logerros), refresh_(std::move(refresh)), run_(session) {}

// An empty callback is accepted; the command then runs without redrawing.
void Compatibilizer::refresh() {
    if (refresh_)
        refresh_();
}

void Compatibilizer::setBackup(const QString& folder, const QString& server, const QString& database) {
    backupFolder_ = folder;
    backupServer_ = server;
    backupDatabase_ = database;
}

bool Compatibilizer::writeBackup() {
    // Emptied first, so a failed or skipped backup does not leave an earlier path in backupFile().
    backupFile_.clear();
    if (backupFolder_.isEmpty())
        return true;
    QString failure;
    const std::optional<QString> path =
        writePreChangeBackup(session_, backupFolder_, backupServer_, backupDatabase_, &failure);
    if (!path) {
        closeProgress();
        // The path as it is: a backslash in it is no escape.
        MsgBoxArgs box;
        box.message = failure;
        box.dialogType = 16;
        box.title = QStringLiteral("Atenção");
        box.finalText = true;
        MsgBox(box);
        return false;
    }
    backupFile_ = *path;
    return true;
}

bool Compatibilizer::CompatibilizarDatabase() {
    return run_.sendBatch();
}

bool Compatibilizer::run() {
    if (MsgBox(QStringLiteral("Deseja Compatibilizar o Banco de Dados ?"), 292,
               QStringLiteral("Atualização do banco")) == IDNO)
        return false;

    logerros_.clear();
    showStep();
    // Nothing is changed unless what the batch may change is saved first.
    if (!writeBackup())
        return false;

    // Stays false when sending fails, so that case ends in the failure message below.
    bool success = false;
    if (CompatibilizarDatabase()) {
        showStep();
        platform::systemInfo().sleepMs(1000);
        const std::optional<bool> outcome = run_.readOutcome(logerros_);
        // With no outcome known, neither the success nor the failure message would be true, so the
        // command ends without one.
        if (!outcome) {
            closeProgress();
            return false;
        }
        success = *outcome;
    }

    closeProgress();
    refresh();
    if (!success) {
        MsgBox(QStringLiteral("Falha ao compatibilizar o banco de dados !"), 64, QStringLiteral("Atenção"));
    } else {
        // The refresh above drew the list as it was before zap(), so a second one must follow to
        // show it empty behind the success message.
        if (Cursor* list = session_.find(QString::fromLatin1(kProblemCursor)))
            list->zap();
        refresh();
        MsgBox(QStringLiteral("Compatibilização do banco de dados efetuada com sucesso !"), 64,
               QStringLiteral("Atenção"));
    }
    refresh();
    return success;
}

} // namespace ajustor
