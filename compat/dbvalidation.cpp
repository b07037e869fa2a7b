/*
 * Turns the verdict of checkErpVersion() into messages for the user and a yes or no for the login.
 */
#include "dbvalidation.h"

#include "core/msgbox.h"
#include "ui/messages/progress.h"

namespace ajustor {

bool ValidaBaseDados(DataSession& session, const std::function<void(const QString& version)>& showVersion) {
    const ErpVersionCheck check = checkErpVersion(session);
    switch (check.verdict) {
    case ErpVersionCheck::TableQueryFailed:
        ShowProgress();
        return false;
    case ErpVersionCheck::Refused:
        MsgBox("Versão ERP " + check.version +
                   " incompatível com Utilitário !\\nPor favor utilize versão superior ou igual a 01.16",
               0, QStringLiteral("Atenção"));
        break;
    case ErpVersionCheck::NoVersionRow:
        MsgBox(QStringLiteral(
                   "Falha ao verificar versão de Banco de Dados ERP\\nInformações de versão não encontrada "
                   "na tabela VTPROCESSOSP"),
               0, QStringLiteral("Atenção"));
        break;
    // A failed version query lands here too: its own message was already shown by the statement.
    // The accepted verdicts need none.
    default:
        break;
    }
    // Also reached for a refused version, so the user sees which one was found.
    if (check.versionRead && showVersion)
        showVersion(check.version);
    return check.accepted();
}

} // namespace ajustor
