/*
 * Decides from two queries whether the database may be used: the first looks for the version
 * table, the second reads its newest active row. The verdict is collected in one result, which
 * starts as StoreDatabase and is changed only when the queries say otherwise.
 */
#include "erpversioncheck.h"

#include "compatibilizationrun.h"
#include "core/cursor.h"
#include "data/sqlexec.h"

namespace ajustor {

ErpVersionCheck checkErpVersion(DataSession& session) {
    ActiveSessionScope scope(session);
    ErpVersionCheck out;
    const QString erp = QStringLiteral("curErp");
    const QString versao = QStringLiteral("curVersao");
    if (!SQLSelect(QString::fromLatin1(validationsql::kVersionTable), erp)) {
        out.verdict = ErpVersionCheck::TableQueryFailed;
        return out;
    }
    Cursor* tables = session.find(erp);
    // No row means no version table, and the untouched initial verdict already accepts that.
    if (!tables || tables->rowCount() == 0) {
        session.close(erp);
        return out;
    }

    if (!SQLSelect(QString::fromLatin1(validationsql::kVersion), versao,
                   QStringLiteral("Falha ao Verificar versão do ERP"))) {
        session.close(erp);
        out.verdict = ErpVersionCheck::VersionQueryFailed;
        return out;
    }

    Cursor* row = session.find(versao);
    if (row && row->rowCount() > 0) {
        row->goTop();
        const Value sp = row->field("SP");
        out.version = trimBlanks(sp.isNull() ? QString() : sp.toText());
        out.versionRead = true;
        // VERSAO decides, while SP is only the text to display: 1601 is accepted, 1600 is refused.
        const Value number = row->field("VERSAO");
        // A version that is not known is no version that is known to work.
        out.verdict = !number.isNull() && number.toDouble() >= kMinimumErpVersion ? ErpVersionCheck::Accepted
                                                                                  : ErpVersionCheck::Refused;
    } else {
        out.verdict = ErpVersionCheck::NoVersionRow;
    }
    session.close(versao);
    session.close(erp);
    return out;
}

} // namespace ajustor
