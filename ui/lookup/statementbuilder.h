#pragma once
// The statement builder of the lookup text box (BindParameters): turns a
// template into the lookup statement. The searched text is never written into
// the statement: each comparison is the statement marker ?varValue, bound to
// the search value when the statement runs.

#include <QString>
#include <optional>

namespace ajustor {

struct StatementBuilderInput {
    /// The template; nullopt when none is given (the box's own templates serve).
    std::optional<QString> templateText{};
    bool bNoFilter = false;
    bool bAutoList = false;
    QString boxText{};
    QString SQLStatement{};
    QString AutoListSQLStatement{};
    QString AutoListTabelaColuna{};
    QString controlSource{};
    int ValidMaxRecords = 0;
    int AutoListMaxRecords = 4;
};

struct BoundStatement {
    /// Empty when there was no template.
    QString statement;
    /// What ?varValue carries.
    QString varValue;
};

/// The marker that each comparison becomes.
inline constexpr const char* SearchValueMarker = "?varValue";

/// For the auto-completion the typed text is taken literally ("_" and "["
/// are no wildcards) and the rows are limited to AutoListMaxRecords kept
/// within 1 to 10.
BoundStatement BindParameters(const StatementBuilderInput& input);

/// The text with the LIKE wildcards "_" and "[" made literal.
QString likeLiteral(const QString& text);
/// The rows of the auto-completion list: at least 1, at most 10.
int autoListRowLimit(int maxRecords);

} // namespace ajustor
