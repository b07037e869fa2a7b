#pragma once
// The compatibilize command without its window: the confirmation, the
// progress steps, the batch, the reading of the failure table into the
// problem list and the log, and the final messages.

#include "problemlog.h"

#include <QString>
#include <functional>
#include <optional>

namespace ajustor {

class Cursor;
class DataSession;

/// The problem list's cursor name and its columns.
inline constexpr const char* kProblemCursor = "curErrosScript";
/// Creates (or re-creates, empty) curErrosScript in the session.
Cursor* createProblemCursor(DataSession& session);

/// The statements the command sends, as constants the tests compare with.
namespace compatsql {
/// Whether the failure table exists (one row when it does).
inline constexpr const char* kFailureTableExists =
    "SELECT * FROM SYS.TABLES WHERE OBJECT_ID = OBJECT_ID('dbo.CompProcErrSql2012')";
/// The failure table; its GROUP BY removes repeated rows and ORDER BY sorts by name.
inline constexpr const char* kFailureRows =
    "select Erros.sch_name , Erros.obj_name , Erros.stmt, Erros.msg from dbo.CompProcErrSql2012 Erros "
    "group by Erros.sch_name , Erros.obj_name , Erros.stmt, Erros.msg order by Erros.obj_name";
} // namespace compatsql

/// Removes leading and trailing blanks (spaces only; line breaks and tabs of
/// a definition are part of it).
QString trimBlanks(const QString& text);

class Compatibilizer {
public:
    /// session holds curErrosScript; logerros is the context's log text;
    /// refresh redraws the grid and the two boxes.
    Compatibilizer(DataSession& session, QString& logerros, std::function<void()> refresh);

    /// The statement CompatibilizarDatabase sends: the compatibilization batch
    /// unless replaced (the real-engine tests adapt it to an engine's gaps).
    void setBatch(const QString& batch) { batch_ = batch; }

    /// Sends the batch; false after statement execution showed its failure.
    bool CompatibilizarDatabase();
    /// The whole command; true when the run succeeded.
    bool run();

    /// Reads the open cursor curErrosSQL into curErrosScript and the log.
    /// Exposed for the benchmark; run() uses it.
    void loadFailureRows();

private:
    /// Steps 5.3 to 5.5; nullopt when a query failed (the command ends
    /// silently), otherwise whether the run succeeded.
    std::optional<bool> readOutcome();
    void refresh();

    DataSession& session_;
    QString& logerros_;
    std::function<void()> refresh_;
    QString batch_;
};

} // namespace ajustor
