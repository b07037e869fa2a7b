#include "dbvalidation.h"

#include "compatibilizer.h"
#include "data/sqlexec.h"
#include "core/cursor.h"
#include "core/msgbox.h"
#include "ui/messages/progress.h"

namespace ajustor {

bool ValidaBaseDados(DataSession& session, const std::function<void(const QString& version)>& showVersion) {
    ActiveSessionScope scope(session);
    const QString erp = QStringLiteral("curErp");
    const QString versao = QStringLiteral("curVersao");
    if (!SQLSelect(QString::fromLatin1(validationsql::kVersionTable), erp)) {
        ShowProgress();
        return false;
    }
    Cursor* tables = session.find(erp);
    const bool storeDatabase = !tables || tables->rowCount() == 0;
    if (storeDatabase) {
        session.close(erp);
        return true;
    }

    if (!SQLSelect(QString::fromLatin1(validationsql::kVersion), versao,
                   QStringLiteral("Falha ao Verificar versão do ERP"))) {
        session.close(erp);
        return false;
    }

    bool result = false;
    Cursor* row = session.find(versao);
    if (row && row->rowCount() > 0) {
        row->goTop();
        const Value sp = row->field("SP");
        const QString version = trimBlanks(sp.isNull() ? QString() : sp.toText());
        const Value number = row->field("VERSAO");
        // A version that is not known is no version that is known to work.
        result = !number.isNull() && number.toDouble() >= kMinimumErpVersion;
        if (!result)
            MsgBox("Versão ERP " + version +
                       " incompatível com Utilitário !\\nPor favor utilize versão superior ou igual a 01.16",
                   0, QStringLiteral("Atenção"));
        if (showVersion)
            showVersion(version);
    } else {
        MsgBox(QStringLiteral(
                   "Falha ao verificar versão de Banco de Dados ERP\\nInformações de versão não encontrada "
                   "na tabela VTPROCESSOSP"),
               0, QStringLiteral("Atenção"));
    }
    session.close(versao);
    session.close(erp);
    return result;
}

} // namespace ajustor
