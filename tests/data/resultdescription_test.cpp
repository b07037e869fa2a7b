// The server's description of a result: how it is read, how the statement
// and its parameters are put to the server, and what it changes in an
// adapter's update fields.
#include "data/resultdescription.h"
#include "data/updatefields.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

using namespace ajustor;

namespace {

// One row of the procedure's answer; null for a NULL the server sends.
struct Row {
    // The name the result shows, which may differ from the source column below.
    const char* name;
    const char* type;
    const char* table; ///< "schema.table", or null
    // Read only when the table is given; otherwise all three source columns of the answer are set
    // to NULL.
    const char* column;
    // An empty flag becomes NULL in the answer, which is not the same as a false one.
    std::optional<bool> identity, key, updateable, computed;
    bool hidden = false;
};

// Builds a cursor shaped like the server's answer and passes it through fromAnswer, so the tests
// exercise the real reading of rows, not a description put together by hand.
ResultDescription described(const QList<Row>& rows) {
    // The code below fills these columns by position, 0 to 10, so a change of order here must be
    // followed there.
    Cursor answer("a", {{"is_hidden", 'L', 1, 0},
                        {"column_ordinal", 'I', 4, 0},
                        {"name", 'C', 128, 0},
                        {"system_type_name", 'C', 128, 0},
                        {"source_schema", 'C', 128, 0},
                        {"source_table", 'C', 128, 0},
                        {"source_column", 'C', 128, 0},
                        {"is_identity_column", 'L', 1, 0},
                        {"is_part_of_unique_key", 'L', 1, 0},
                        {"is_updateable", 'L', 1, 0},
                        {"is_computed_column", 'L', 1, 0}});
    // Hidden columns come last; the rows are given out of order on purpose.
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        const Row& r = rows.at(i);
        const int n = answer.append();
        answer.setValueAt(n, 0, Value(r.hidden));
        // The ordinal keeps the place in the given list, from 1, though the rows are appended
        // backwards. The reader can restore the order only from this number.
        answer.setValueAt(n, 1, Value(int(i + 1)));
        answer.setValueAt(n, 2, Value(r.name));
        answer.setValueAt(n, 3, Value(r.type));
        if (r.table) {
            const QString t = QString::fromUtf8(r.table);
            // Splits at the first dot: "dbo.produto" gives the schema "dbo" and the table
            // "produto".
            answer.setValueAt(n, 4, Value(t.section('.', 0, 0)));
            answer.setValueAt(n, 5, Value(t.section('.', 1)));
            answer.setValueAt(n, 6, Value(r.column));
        } else {
            for (int c : {4, 5, 6})
                answer.setNullAt(n, c);
        }
        // The order must match the four flag columns of the cursor, which start at position 7.
        const std::optional<bool> flags[] = {r.identity, r.key, r.updateable, r.computed};
        for (int f = 0; f < 4; ++f) {
            if (flags[f])
                answer.setValueAt(n, 7 + f, Value(*flags[f]));
            else
                answer.setNullAt(n, 7 + f);
        }
    }
    return ResultDescription::fromAnswer(answer);
}

// All columns share one type because the tests of the update fields depend on names and positions,
// not on the types of the result.
ResultColumn resultColumn(const char* name) {
    return resultColumnFor(name, SQL_INTEGER, 10, 0, "int");
}

// A field as it stands before the server's description is applied: key, identity and read-only
// keep their defaults, so whatever the summary shows of them was set later.
UpdateField mapped(const char* local, int column, const char* table, const char* server) {
    UpdateField f;
    f.localName = local;
    f.cursorColumn = column;
    f.table = table;
    f.column = server;
    return f;
}

// "TABLE.COLUMN key identity read-only" for each field, in order.
QStringList summary(const QList<UpdateField>& fields) {
    QStringList out;
    for (const UpdateField& f : fields)
        out.append(QStringLiteral("%1 %2.%3%4%5%6")
                       .arg(f.localName, f.table, f.column, f.key ? " key" : "",
                            f.identity ? " identity" : "", f.readOnly ? " read-only" : ""));
    return out;
}

TEST(ResultDescription, NamesAndMarkersAsTheServerReadsThem) {
    // Brackets and double quotes are removed, a doubled "]]" becomes one "]", blanks around the
    // dots are dropped, and an omitted schema stays as an empty part so that the later parts keep
    // their places.
    const std::pair<const char*, QStringList> names[] = {
        {"produto", {"produto"}},
        {"DBO.PRODUTO", {"DBO", "PRODUTO"}},
        {"[dbo].[a]]b]", {"dbo", "a]b"}},
        {"loja..\"x y\"", {"loja", "", "x y"}},
        {"loja . dbo . t", {"loja", "dbo", "t"}},
    };
    for (const auto& [name, parts] : names)
        EXPECT_EQ(nameParts(name), parts) << name;
    // Numbers are given only to real markers. The marks in the literal, the comment and the
    // bracketed name are skipped without using up a number, so the last one is @P2.
    EXPECT_EQ(numberedMarkers("SELECT A FROM T WHERE B = ? AND C = '?' /* ? */ AND [?] = ?"),
              "SELECT A FROM T WHERE B = @P1 AND C = '?' /* ? */ AND [?] = @P2");
    EXPECT_EQ(markersAsNull("SELECT A FROM T WHERE B = ? AND C = '?' AND D IN (?, ?)"),
              "SELECT A FROM T WHERE B = NULL AND C = '?' AND D IN (NULL, NULL)");

    // The description holds no database name here, so "loja" in a three-part name does not prevent
    // a match. A missing schema matches too, but a different one, as in "venda.produto", does not.
    // In "produto.x" the table is x, so it fails as well.
    DescribedColumn c;
    c.sourceSchema = "dbo";
    c.sourceTable = "produto";
    for (const char* name :
         {"produto", "DBO.PRODUTO", "[dbo].[Produto]", "loja.dbo.produto", "loja..produto"})
        EXPECT_TRUE(c.isFromTable(name)) << name;
    for (const char* name : {"item", "venda.produto", "produto.x", ""})
        EXPECT_FALSE(c.isFromTable(name)) << name;
}

TEST(ResultDescription, ParametersAreDeclaredByTheirTypes) {
    // Size and precision stay empty unless given, which lets the cases below tell a missing size
    // from a real one.
    const auto param = [](int type, std::optional<int> size = {}, std::optional<int> precision = {},
                          int scale = 0) {
        ClientParameter p;
        p.type = type;
        p.size = size;
        p.precision = precision;
        p.numericScale = scale;
        return p;
    };
    // Text beyond what the type can declare, 8000 for varchar and 4000 for nvarchar, becomes
    // "max", and so does text without a size, as no length is known to be enough. A decimal
    // without a precision is declared as decimal(18,0).
    const std::pair<ClientParameter, const char*> cases[] = {
        {param(adotype::Integer), "int"},
        {param(adotype::BigInt), "bigint"},
        {param(adotype::Double), "float"},
        {param(adotype::Currency), "money"},
        {param(adotype::Date), "datetime2"},
        {param(adotype::Boolean), "bit"},
        {param(adotype::Decimal, {}, 38, 4), "decimal(38,4)"},
        {param(adotype::Decimal), "decimal(18,0)"},
        {param(adotype::VarChar, 12), "varchar(12)"},
        {param(adotype::VarChar, 9000), "varchar(max)"},
        {param(adotype::VarChar), "varchar(max)"},
        {param(adotype::VarWChar, 4000), "nvarchar(4000)"},
        {param(adotype::VarWChar, 4001), "nvarchar(max)"},
        {param(adotype::LongVarWChar), "nvarchar(max)"},
        {param(adotype::VarBinary, 16), "varbinary(16)"},
        {param(adotype::LongVarBinary), "varbinary(max)"},
    };
    for (const auto& [p, declared] : cases)
        EXPECT_EQ(parameterDeclaration(p), declared) << declared;
}

TEST(ResultDescription, ReadsTheColumnsInOrderAndTellsTheHiddenOnes) {
    // The third row is a hidden column: part of the unique key of dbo.item that the statement does
    // not select.
    const ResultDescription d = described({
        {"id", "int", "dbo.produto", "id", true, true, false, false},
        {"nome", "nvarchar(40)", "dbo.produto", "nome", false, false, true, false},
        {"produto", "int", "dbo.item", "produto", false, true, false, false, true},
    });
    ASSERT_EQ(d.columns().size(), 3);
    EXPECT_EQ(d.columns()[0].name, "id");
    EXPECT_EQ(d.columns()[0].ordinal, 1);
    EXPECT_EQ(d.columns()[1].typeName, "nvarchar(40)");
    // Hidden columns stay in columns() but are left out here, so only this list can be matched
    // with the cursor's columns.
    EXPECT_EQ(d.visibleColumns().size(), 2);
    EXPECT_TRUE(d.hasBrowseInformation());
    // The table name is compared without regard to case. dbo.produto has a key too, but a visible
    // one, so the next line expects false.
    EXPECT_TRUE(d.hasHiddenKeyOf("DBO.ITEM"));
    EXPECT_FALSE(d.hasHiddenKeyOf("dbo.produto"));
    // A match needs the same number of visible columns and the same names in order, ignoring case.
    // The hidden third column does not count, so two cursor columns are enough.
    EXPECT_TRUE(d.describes({{"ID", 'I', 4, 0}, {"nome", 'C', 40, 0}}));
    EXPECT_FALSE(d.describes({{"id", 'I', 4, 0}, {"outro", 'C', 40, 0}}));
    EXPECT_FALSE(d.describes({{"id", 'I', 4, 0}}));
    // The fill numbers a repeated name by its column.
    EXPECT_TRUE(described({{"id", "int", nullptr, nullptr, {}, {}, {}, {}},
                           {"id", "int", nullptr, nullptr, {}, {}, {}, {}}})
                    .describes({{"id", 'I', 4, 0}, {"id_2", 'I', 4, 0}}));
    // Without browse information (all sources NULL) the source flags mean nothing.
    EXPECT_FALSE(described({{"id", "int", nullptr, nullptr, true, {}, false, false}}).hasBrowseInformation());
}

TEST(ResultDescription, CompletesTheUpdateFields) {
    // The position in this list is the cursor column that the mapped fields below refer to: NOME
    // is 1, TEXTO is 6.
    const QList<ResultColumn> result = {resultColumn("ID"),     resultColumn("NOME"),  resultColumn("TOTAL"),
                                        resultColumn("VERSAO"), resultColumn("PRECO"), resultColumn("LINHA"),
                                        resultColumn("TEXTO")};
    // The server answers in lower case, but the fields added from its answer are expected to carry
    // the table names as spelled here.
    const QList<FromTable> from = {{"DBO.PRODUTO", "P"}, {"DBO.ITEM", "I"}};
    const QList<Row> browse = {
        {"id", "int", "dbo.produto", "id", true, true, false, false},
        {"nome", "nvarchar(40)", "dbo.produto", "nome", false, false, true, false},
        {"total", "decimal(19,2)", "dbo.produto", "total", false, false, false, true},
        {"versao", "timestamp", "dbo.produto", "versao", false, false, false, false},
        {"preco", "decimal(18,2)", "dbo.produto", "preco", false, false, true, false},
        {"linha", "int", "dbo.item", "linha", false, true, true, false},
        {"texto", "varchar(20)", "dbo.item", "texto", false, false, true, false},
    };
    QList<Row> withHidden = browse;
    // The key of dbo.item is now produto and linha together, with produto out of sight. LINHA
    // alone could match several rows, so it must not be taken as the key.
    withHidden.append({"produto", "int", "dbo.item", "produto", false, true, true, false, true});
    // As some engines answer: no sources, no keys; a join's columns not updateable.
    QList<Row> plain;
    for (Row r : browse) {
        r.table = r.column = nullptr;
        r.key = std::nullopt;
        // NOME is still expected to be writable in this case: without source tables the updateable
        // flag is not believed. TOTAL and VERSAO stay read-only because of the computed flag and
        // the timestamp type.
        r.updateable = false;
        plain.append(r);
    }
    struct Case {
        const char* name;
        QList<Row> rows;
        QStringList keys;
        // Fields already mapped keep their order at the front. Added ones follow: first PRECO,
        // which is updatable, then the key columns ID and LINHA.
        QStringList expected;
    };
    const Case cases[] = {
        {"base tables named: unmapped columns mapped, the unique key taken",
         browse,
         {},
         {"NOME DBO.PRODUTO.nome", "TOTAL DBO.PRODUTO.total read-only", "VERSAO DBO.PRODUTO.versao read-only",
          "TEXTO DBO.ITEM.texto", "PRECO DBO.PRODUTO.preco", "ID DBO.PRODUTO.id key identity read-only",
          "LINHA DBO.ITEM.linha key read-only"}},
        {"part of a key hidden: that table keeps no key",
         withHidden,
         {},
         {"NOME DBO.PRODUTO.nome", "TOTAL DBO.PRODUTO.total read-only", "VERSAO DBO.PRODUTO.versao read-only",
          "TEXTO DBO.ITEM.texto", "PRECO DBO.PRODUTO.preco", "ID DBO.PRODUTO.id key identity read-only"}},
        {"a listed key stands",
         browse,
         {"NOME"},
         {"NOME DBO.PRODUTO.nome key", "TOTAL DBO.PRODUTO.total read-only",
          "VERSAO DBO.PRODUTO.versao read-only", "TEXTO DBO.ITEM.texto", "PRECO DBO.PRODUTO.preco",
          "LINHA DBO.ITEM.linha key read-only"}},
        {"no base tables: only identity, computed and rowversion",
         plain,
         {},
         {"NOME DBO.PRODUTO.nome", "TOTAL DBO.PRODUTO.total read-only", "VERSAO DBO.PRODUTO.versao read-only",
          "TEXTO DBO.ITEM.texto"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // ID, PRECO and LINHA are left unmapped, so they can enter the list only through the
        // description.
        QList<UpdateField> fields = {
            mapped("NOME", 1, "DBO.PRODUTO", "nome"), mapped("TOTAL", 2, "DBO.PRODUTO", "total"),
            mapped("VERSAO", 3, "DBO.PRODUTO", "versao"), mapped("TEXTO", 6, "DBO.ITEM", "texto")};
        // A key listed by the caller holds for its own table: PRODUTO keeps NOME and does not take
        // ID, while ITEM, with no listed key, still takes LINHA.
        fields[0].key = k.keys.contains("NOME");
        // ID and LINHA are not in this list, so they can come in only as keys and read-only, even
        // LINHA, which the server calls updateable.
        const QStringList updatable = {"NOME", "TOTAL", "VERSAO", "PRECO", "TEXTO"};
        ASSERT_TRUE(applyDescription(described(k.rows), result, updatable, k.keys, from, fields));
        EXPECT_EQ(summary(fields), k.expected);
        // A second fill of the same statement changes nothing more.
        const QList<UpdateField> once = fields;
        ASSERT_TRUE(applyDescription(described(k.rows), result, updatable, k.keys, from, fields));
        EXPECT_EQ(summary(fields), summary(once));
    }

    // The description of another statement: the fields stay as they were.
    QList<UpdateField> fields = {mapped("NOME", 1, "DBO.PRODUTO", "nome")};
    // The server says nome is no identity, so this flag survives only if the refused call leaves
    // the fields untouched.
    fields[0].identity = true;
    // Three described columns cannot belong to a result of seven, so the call returns false.
    EXPECT_FALSE(applyDescription(described(browse.mid(0, 3)), result, {"NOME"}, {}, from, fields));
    EXPECT_EQ(summary(fields), QStringList{"NOME DBO.PRODUTO.nome identity"});
}

TEST(ResultDescription, TablesFollowTheFromClause) {
    const QList<UpdateField> fields = {mapped("A", 0, "DBO.ITEM", "a"), mapped("B", 1, "OUTRA", "b"),
                                       mapped("C", 2, "DBO.PRODUTO", "c"), mapped("D", 3, "dbo.item", "d")};
    // Each table is listed once, "dbo.item" and "DBO.ITEM" being the same. The FROM clause sets
    // the order, not the fields, and a table it does not name, OUTRA, goes last.
    EXPECT_EQ(tablesInFromOrder(fields, {{"DBO.PRODUTO", "P"}, {"DBO.ITEM", "I"}}),
              (QStringList{"DBO.PRODUTO", "DBO.ITEM", "OUTRA"}));
}

} // namespace
