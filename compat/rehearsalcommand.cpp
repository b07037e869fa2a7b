/*
 * Puts a yes/no question before a rehearsal and a progress window around it, and hands the
 * rehearsal's answer on unchanged.
 */
#include "rehearsalcommand.h"

#include "core/msgbox.h"
#include "rehearsalrun.h"
#include "ui/messages/progress.h"

namespace ajustor {

std::optional<RehearsalResult> rehearseWithConfirmation(const QString& batch) {
    if (MsgBox(QString::fromUtf8(kRehearsalQuestion), 292, QString::fromUtf8(kRehearsalTitle)) == IDNO)
        return std::nullopt;
    ShowProgress(QStringLiteral("Este procedimento pode demorar alguns minutos !"), 1,
                 QStringLiteral("Aguarde"), QStringLiteral("Simulando a Compatibilização do Banco de Dados"),
                 true);
    RehearsalRun run;
    if (!batch.isEmpty())
        run.setBatch(batch);
    std::optional<RehearsalResult> result = run.run();
    // Reached whether or not the rehearsal gave a result, because a failed run comes back as
    // nullopt instead of leaving early.
    ShowProgress();
    return result;
}

} // namespace ajustor
