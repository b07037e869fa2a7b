#pragma once
// The residual scan: the constructs that SQL Server 2012 and later refuse
// (or will refuse) and that the compatibilization batch does not rewrite,
// found in module texts read as T-SQL (comments and literals are not code).

#include <QList>
#include <QString>
#include <QStringList>

namespace ajustor {

enum class ResidualConstruct {
    OldRaiserror,         ///< RAISERROR number text, without parentheses, outside the batch's tables
    OldOuterJoin,         ///< *= or =* in a WHERE or HAVING clause
    Compute,              ///< COMPUTE or COMPUTE BY
    FastFirstRow,         ///< the FASTFIRSTROW table hint
    DatabaseProperty,     ///< DATABASEPROPERTY (not DATABASEPROPERTYEX)
    SpDboption,           ///< a call of sp_dboption
    GroupByAll,           ///< GROUP BY ALL
    TextPointerStatement, ///< WRITETEXT, UPDATETEXT or READTEXT
    RowcountBeforeChange, ///< SET ROWCOUNT n (n not 0) before an INSERT, UPDATE, DELETE or MERGE
};

/// The construct's short name, as the list shows it.
QString residualTitle(ResidualConstruct construct);
/// What to do about the construct, in one sentence.
QString residualAdvice(ResidualConstruct construct);

/// A module as sys.sql_modules holds it.
struct ModuleText {
    QString schema;
    QString name;
    QString type; ///< sys.objects type code, trimmed ("P", "TR", "FN", "V", ...)
    QString definition;
};

struct ResidualFinding {
    QString schema;
    QString name;
    QString type;
    int line = 0; ///< 1 for the definition's first line
    QString matched;
    ResidualConstruct construct = ResidualConstruct::OldRaiserror;
};

/// The statement that reads every module not shipped by Microsoft, in the
/// order of schema and name; columns schema, name, type, definition.
inline constexpr const char* kResidualModulesQuery =
    "select s.name as sch_name, o.name as obj_name, rtrim(o.type) as obj_type, m.definition "
    "from sys.sql_modules m join sys.objects o on o.object_id = m.object_id "
    "join sys.schemas s on s.schema_id = o.schema_id "
    "where o.is_ms_shipped = 0 order by s.name, o.name";

class ResidualScanner {
public:
    /// The replacement tables are read from batch: each
    /// "replace(@newdefinition, old, new)" row, the trigger rows after the
    /// comment "Trigger replacements", the procedure rows after "Procedure
    /// replacements". An old RAISERROR that a row of its module's table
    /// rewrites is left to the batch and not reported.
    explicit ResidualScanner(const QString& batch);

    const QStringList& triggerPatterns() const { return triggerPatterns_; }
    const QStringList& procedurePatterns() const { return procedurePatterns_; }

    /// The findings of one module, in the order of the text.
    QList<ResidualFinding> scan(const ModuleText& module) const;
    /// The findings of all modules, module by module.
    QList<ResidualFinding> scan(const QList<ModuleText>& modules) const;

private:
    QStringList triggerPatterns_;
    QStringList procedurePatterns_;
};

} // namespace ajustor
