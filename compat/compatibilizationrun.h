#pragma once
// One compatibilization run on the open connection, without windows: the
// batch, the reading of the failure table into the problem list
// (curErrosScript) and the problem log, and what the failure rows say about
// the run. Whoever drives it (the main window's command, the headless runner)
// asks, shows progress and reports; statement errors reach MsgBox through
// statement execution, as for every statement.

#include "problemlog.h"

#include <QList>
#include <QString>
#include <optional>

namespace ajustor {

class Cursor;
class DataSession;

/// The problem list's cursor name and its columns.
inline constexpr const char* kProblemCursor = "curErrosScript";
/// Creates (or re-creates, empty) curErrosScript in the session.
Cursor* createProblemCursor(DataSession& session);

/// The statements a run sends, as constants the tests compare with.
namespace compatsql {
/// Whether the failure table exists (one row when it does).
inline constexpr const char* kFailureTableExists =
    "SELECT * FROM SYS.TABLES WHERE OBJECT_ID = OBJECT_ID('dbo.CompProcErrSql2012')";
/// The failure table; its GROUP BY removes repeated rows and ORDER BY sorts by name.
inline constexpr const char* kFailureRows =
    "select Erros.sch_name , Erros.obj_name , Erros.stmt, Erros.msg from dbo.CompProcErrSql2012 Erros "
    "group by Erros.sch_name , Erros.obj_name , Erros.stmt, Erros.msg order by Erros.obj_name";
/// The modules a run would select (the batch's own selection), for a check
/// that changes nothing. From version 11 on the run rewrites only those of
/// them whose re-validation fails.
inline constexpr const char* kCandidates =
    "select s.name as sch_name, o.name as obj_name, o.type as obj_type, object_name(t.parent_id) as "
    "parent_name "
    "from sys.sql_modules m join sys.objects o on o.object_id = m.object_id "
    "join sys.schemas s on s.schema_id = o.schema_id "
    "left join sys.triggers t on t.object_id = o.object_id and o.type = 'TR' "
    "where o.is_ms_shipped = 0 and (m.definition like '%WITH APPEND%' or m.definition like '%sp_dboption%' "
    "or m.definition like '%RAISERROR%') and o.type in ('TR', 'P', 'FN') order by o.type, s.name, o.name";
} // namespace compatsql

/// The failure message the batch writes for a procedure whose text names another procedure.
inline constexpr const char* kNameMismatchMessage = "Nome do objeto diferente da definição";

/// Removes leading and trailing blanks (spaces only; line breaks and tabs of
/// a definition are part of it).
QString trimBlanks(const QString& text);

/// What the failure rows of a run say, worst first: the run ended before its
/// outcome (a row about the run, with blank names), a procedure's text names
/// another procedure, or objects could not be re-created.
enum class FailureKind { Interrupted, NameMismatch, Failures };
FailureKind classifyFailures(const QList<ProblemRow>& rows);

class CompatibilizationRun {
public:
    /// session holds curErrosScript; the statements run with it active.
    explicit CompatibilizationRun(DataSession& session);

    /// The statement sendBatch() sends: the compatibilization batch unless
    /// replaced (the real-engine tests adapt it to an engine's gaps).
    void setBatch(const QString& batch) { batch_ = batch; }
    const QString& batch() const { return batch_; }

    /// Sends the batch with the message "Falha ao Executar Script de
    /// Compatibilização"; false when statement execution reported a failure.
    bool sendBatch();

    /// Reads the outcome from the failure table: nullopt when one of the two
    /// queries failed (nothing is shown for them), true when there is no
    /// failure table or it holds no rows, false when it holds rows: they are
    /// then in curErrosScript (first row current) and appended to log.
    std::optional<bool> readOutcome(LogText& log);

    /// Reads the open cursor curErrosSQL into curErrosScript and appends the
    /// blocks to log. Exposed for the benchmark; readOutcome() uses it.
    void loadFailureRows(LogText& log);

    /// The rows of curErrosScript, in its order; without definitions, stmt
    /// stays empty (a summary of the run needs none, and they can run to
    /// hundreds of megabytes).
    QList<ProblemRow> problemRows(bool withDefinitions = true) const;

private:
    DataSession& session_;
    QString batch_;
};

} // namespace ajustor
