#pragma once
// The pre-change backup: a T-SQL script that re-creates, as they are before a
// run, the modules the run may touch (its selection), with their
// permissions, extended properties, trigger order and disabled state. It is
// read with four queries and written as a whole (a run stopped at any moment
// leaves no half-written script).

#include <QDateTime>
#include <QString>
#include <optional>

namespace ajustor {

class DataSession;

namespace backupsql {
/// The run's selection with what re-creating each module needs.
inline constexpr const char* kModules =
    "select o.object_id, s.name as sch_name, o.name as obj_name, o.type as obj_type, "
    "object_name(t.parent_id) as parent_name, schema_name(po.schema_id) as parent_schema, po.type as "
    "parent_type, "
    "isnull(t.is_disabled, 0) as is_disabled, m.definition "
    "from sys.sql_modules m join sys.objects o on o.object_id = m.object_id "
    "join sys.schemas s on s.schema_id = o.schema_id "
    "left join sys.triggers t on t.object_id = o.object_id and o.type = 'TR' "
    "left join sys.objects po on po.object_id = t.parent_id "
    "where o.is_ms_shipped = 0 and (m.definition like '%WITH APPEND%' or m.definition like '%sp_dboption%' "
    "or m.definition like '%RAISERROR%') and o.type in ('TR', 'P', 'FN') order by o.type, s.name, o.name";
/// Object permissions of the modules that are not shipped with the server.
inline constexpr const char* kPermissions =
    "select dp.major_id as object_id, dp.state, dp.permission_name, pr.name as grantee "
    "from sys.database_permissions dp join sys.database_principals pr on pr.principal_id = "
    "dp.grantee_principal_id "
    "join sys.objects o on o.object_id = dp.major_id "
    "where dp.class = 1 and dp.minor_id = 0 and dp.state in ('G', 'W', 'D') and o.is_ms_shipped = 0 "
    "and o.type in ('TR', 'P', 'FN') order by dp.major_id, dp.grantee_principal_id, dp.permission_name";
/// Extended properties of the modules and of their parameters.
inline constexpr const char* kProperties =
    "select ep.major_id as object_id, ep.class, ep.name, cast(ep.value as nvarchar(4000)) as value, "
    "prm.name as param_name from sys.extended_properties ep "
    "join sys.objects o on o.object_id = ep.major_id "
    "left join sys.all_parameters prm on ep.class = 2 and prm.object_id = ep.major_id "
    "and prm.parameter_id = ep.minor_id "
    "where ((ep.class = 1 and ep.minor_id = 0) or ep.class = 2) and o.is_ms_shipped = 0 "
    "and o.type in ('TR', 'P', 'FN') order by ep.major_id, ep.class, ep.minor_id, ep.name";
/// Triggers that fire first or last.
inline constexpr const char* kTriggerOrder =
    "select te.object_id, te.type_desc, te.is_first, te.is_last from sys.trigger_events te "
    "where te.is_first = 1 or te.is_last = 1 order by te.object_id, te.type_desc";
} // namespace backupsql

/// Reads what the script needs on the open connection (cursors in session)
/// and builds it; nullopt when a query failed (its error was shown with the
/// message "Falha ao ler os objetos para a cópia de segurança"). database
/// and when go into the script's heading only.
std::optional<QString> buildBackupScript(DataSession& session, const QString& database, const QString& when);

/// Writes the script as UTF-8 (with a byte-order mark, which the server's
/// tools read as such), the file replaced as a whole. False, with the
/// system's reason in error, on failure.
bool writeBackupScript(const QString& path, const QString& script, QString* error);

/// The name of a file a run writes for a database (its backup ".sql", its
/// log ".log"): server and database made safe for a file name, and the time
/// in UTC.
QString runFileName(const QString& server, const QString& database, const QDateTime& when,
                    const QString& extension);

/// Reads the backup on the open connection and writes it into folder
/// (created when missing) as runFileName(server, database, now, ".sql").
/// The path written; nullopt when the objects could not be read (their
/// statement error was shown) or the file could not be written, with the
/// user's message, which says that nothing was changed, in failure.
std::optional<QString> writePreChangeBackup(DataSession& session, const QString& folder,
                                            const QString& server, const QString& database, QString* failure);

} // namespace ajustor
