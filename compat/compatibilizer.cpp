#include "compatibilizer.h"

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

Compatibilizer::Compatibilizer(DataSession& session, QString& logerros, std::function<void()> refresh)
    : session_(session), logerros_(logerros), refresh_(std::move(refresh)), run_(session) {}

void Compatibilizer::refresh() {
    if (refresh_)
        refresh_();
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

    bool success = false;
    if (CompatibilizarDatabase()) {
        showStep();
        platform::systemInfo().sleepMs(1000);
        const std::optional<bool> outcome = run_.readOutcome(logerros_);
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
