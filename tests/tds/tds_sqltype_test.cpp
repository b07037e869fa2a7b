// The T-SQL type texts that scenarios and tests write.
#include "tests/tds/odbc_probe.h"
#include "tests/tds/tds_test_server.h"

#include <gtest/gtest.h>

using ajustor::tds::SqlType;

namespace {

// Covers case, spaces, the sysname alias and each kind of default. Every expected text is also the
// normal form that text() must produce.
TEST(TdsSqlType, ParsesToItsCanonicalText) {
    const std::pair<const char*, const char*> cases[] = {
        {"int", "int"},
        {" INT ", "int"},
        {"sysname", "nvarchar(128)"},
        {"varchar(MAX)", "varchar(max)"},
        {"nvarchar( 4000 )", "nvarchar(4000)"},
        {"numeric(18, 4)", "numeric(18,4)"},
        {"decimal", "decimal(18,0)"},
        {"datetime2", "datetime2(7)"},
        {"datetime2(0)", "datetime2(0)"},
        {"char", "char(1)"},
        {"varbinary(max)", "varbinary(max)"},
    };
    for (const auto& [in, out] : cases) {
        const auto t = SqlType::parse(in);
        ASSERT_TRUE(t.has_value()) << in;
        EXPECT_EQ(t->text(), out) << in;
        // The comparison covers all fields of SqlType, so a field the kind does not use must keep
        // its default in both parses.
        EXPECT_EQ(SqlType::parse(t->text()), t) << in;
    }
}

// The samples reach different checks: the pattern ("", "nvarchar(max"), an unlisted name
// ("integer"), a superfluous argument, and values one past a limit, such as varchar(8001) and
// datetime2(8).
TEST(TdsSqlType, RejectsWhatNoServerDeclares) {
    for (const char* bad :
         {"", "integer", "int(4)", "varchar(0)", "varchar(8001)", "nvarchar(4001)", "char(max)",
          "numeric(39,0)", "numeric(5,6)", "datetime2(8)", "varchar(10,2)", "money(4)", "nvarchar(max"}) {
        EXPECT_FALSE(SqlType::parse(bad).has_value()) << bad;
    }
}

} // namespace
