#pragma once
// Whether the open connection's database may be compatibilized, without
// windows: a store database (no ERP version table) is accepted; an ERP
// database must be at version 01.16 (1601) or later. The login hand-off
// (dbvalidation.h) and the headless runner show the verdict each their way.

#include <QString>

namespace ajustor {

class DataSession;

namespace validationsql {
inline constexpr const char* kVersionTable = "SELECT * FROM SYS.TABLES WHERE NAME = 'VTPROCESSOSP'";
inline constexpr const char* kVersion =
    "SELECT TOP 1 ID, DATA, SP, STATUS, VERSAO FROM DBO.VTPROCESSOSP WHERE STATUS = 1 ORDER BY DATA DESC";
} // namespace validationsql

/// The lowest ERP version accepted.
inline constexpr int kMinimumErpVersion = 1601;

struct ErpVersionCheck {
    enum Verdict {
        StoreDatabase,      ///< no version table: accepted
        Accepted,           ///< version 1601 or later
        Refused,            ///< an older version (or one that is not a number)
        NoVersionRow,       ///< the table has no row with STATUS 1
        TableQueryFailed,   ///< the version-table query failed (nothing shown)
        VersionQueryFailed, ///< the version query failed (its error was shown)
    };
    Verdict verdict = StoreDatabase;
    /// The trimmed SP text, when a version row was read.
    QString version;
    bool versionRead = false;

    bool accepted() const { return verdict == StoreDatabase || verdict == Accepted; }
};

/// Runs the two queries on the open connection, with its cursors in
/// session; the version query carries the message "Falha ao Verificar
/// versão do ERP". Shows nothing else.
ErpVersionCheck checkErpVersion(DataSession& session);

} // namespace ajustor
