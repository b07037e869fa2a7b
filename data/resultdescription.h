#pragma once
// What the server says of the columns of a statement's first result, asked
// without running the statement (sp_describe_first_result_set in browse
// mode): type, where each column comes from, whether it may be written, and
// which columns identify a row of their table.

#include "core/cursor.h"
#include "data/parameters.h"

#include <QList>
#include <QString>
#include <optional>

namespace ajustor {

class SqlConnection;
struct SqlCommand;

/// One column of the description. The flags are empty where the server
/// answered NULL (it could not tell).
struct DescribedColumn {
    int ordinal = 0;
    QString name;
    QString typeName; ///< as the server writes it: "nvarchar(40)", "decimal(18,2)"
    int maxLength = 0;
    int precision = 0;
    int scale = 0;
    bool nullable = true;
    std::optional<bool> updateable;
    std::optional<bool> partOfUniqueKey;
    std::optional<bool> identity;
    std::optional<bool> computed;
    QString sourceSchema;
    QString sourceTable;
    QString sourceColumn;
    /// A column the statement does not return: browse mode adds the key
    /// columns of each base table that the statement leaves out.
    bool hidden = false;

    /// True when qualified ("table", "schema.table", "db.schema.table", any part
    /// in brackets or quotes) is this column's base table.
    bool isFromTable(const QString& qualified) const;
    /// rowversion (timestamp): written by the server only.
    bool isRowVersion() const;
};

struct DescriptionAnswer;

class ResultDescription {
public:
    /// Asks the server for the description of statement's first result.
    /// The statement's "?" markers stand for its parameters, which are
    /// declared to the server by their types; the statement text travels as
    /// a parameter. A server that cannot describe the statement with its
    /// parameters (Babelfish describes none) is asked once more with NULL in
    /// their places, which changes no column's source. No description when
    /// the server cannot give one (no such procedure before SQL Server 2012,
    /// a statement it cannot analyse, a transaction open on the server:
    /// there nothing is asked, since a failure could end the transaction on
    /// some engines).
    static DescriptionAnswer ask(SqlConnection& connection, const SqlCommand& statement);

    /// From the procedure's rows, its columns found by name.
    static ResultDescription fromAnswer(const Cursor& answer);

    const QList<DescribedColumn>& columns() const { return columns_; }
    /// The columns the statement returns, in their order.
    QList<DescribedColumn> visibleColumns() const;
    /// True when the server named base tables, so that source and key
    /// attributes mean something (some engines leave them all NULL).
    bool hasBrowseInformation() const;
    /// True when the visible columns are, by position and name, the given
    /// ones (a column the server leaves unnamed matches any name).
    bool describes(const QList<Column>& columns) const;
    /// True when the table (as isFromTable takes it) has key columns that the
    /// statement leaves out.
    bool hasHiddenKeyOf(const QString& table) const;

private:
    static void describe(SqlConnection& connection, const QString& text, const QStringList& declarations,
                         DescriptionAnswer& out);
    QList<DescribedColumn> columns_;
};

struct DescriptionAnswer {
    std::optional<ResultDescription> description;
    /// False when the link failed, so that the question can be asked again.
    bool answered = false;
    int requests = 0; ///< sent to the server
};

/// The declaration of a parameter for the server: "int", "nvarchar(40)",
/// "decimal(18,2)", "varchar(max)"...
QString parameterDeclaration(const ClientParameter& parameter);

/// The text with its "?" markers (outside literals, quoted names and
/// comments) numbered "@P1", "@P2"..., or all NULL.
QString numberedMarkers(const QString& text);
QString markersAsNull(const QString& text);

/// The parts of a multi-part name, without brackets or quotes.
QStringList nameParts(const QString& name);

} // namespace ajustor
