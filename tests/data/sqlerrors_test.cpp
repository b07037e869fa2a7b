// The error list made from the driver's diagnostic records, and the lines
// the error message shows.
#include "data/sqlerrors.h"

#include <gtest/gtest.h>

using namespace ajustor;

namespace {

// The number depends on the SQLSTATE, the native error and the bracketed prefixes together. State
// 01000 gives 0 for native error 5701 with the [SQL Server] prefix, but kClientErrorNumber for
// 20017 without it. Only the unbroken run of closed brackets at the start is cut from the
// description: "[x] [y]text [z]" loses just "[x]", because a blank follows it, and "[unclosed"
// stays whole.
TEST(SqlErrors, NumbersAndDescriptionsFromDiagnosticRecords) {
    struct Case {
        odbc::DiagRecord record;
        qint64 number;
        QString description;
    };
    const Case cases[] = {
        {{"42S02", 208, "[FreeTDS][SQL Server]Invalid object name 'x'."},
         kServerErrorNumber,
         "Invalid object name 'x'."},
        {{"01000", 5701, "[FreeTDS][SQL Server]Changed database context to 'db'."},
         0,
         "Changed database context to 'db'."},
        {{"08S01", 0, "[FreeTDS][SQL Server]Communication link failure"},
         kClientErrorNumber,
         "Communication link failure"},
        {{"HY000", 0, "[FreeTDS]Unknown error"}, kClientErrorNumber, "Unknown error"},
        {{"01000", 20017, "[FreeTDS]Unexpected EOF from the server"},
         kClientErrorNumber,
         "Unexpected EOF from the server"},
        {{"01004", 0, "[unixODBC]String data, right truncated"}, 0, "String data, right truncated"},
        {{"42000", 50000, "[x] [y]text [z]"}, kClientErrorNumber, " [y]text [z]"},
        {{"42000", 1, "[unclosed"}, kClientErrorNumber, "[unclosed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record.message.toStdString());
        const SqlErrorList list = errorsFromDiagnostics({c.record});
        // Must stop the test on failure, since the next lines read list[0].
        ASSERT_EQ(list.size(), 1);
        EXPECT_EQ(list[0].number, c.number);
        EXPECT_EQ(list[0].description, c.description);
        // The driver's own code survives the mapping: 208 is still there when the number is
        // kServerErrorNumber.
        EXPECT_EQ(list[0].nativeError, c.record.nativeError);
    }
}

// Each error shown gets its own line, opened by a carriage return. The number printed is the
// mapped one, so the key violation shows 2147217900 and not its native 2627.
TEST(SqlErrors, MessageLinesLeaveInformationOut) {
    const SqlErrorList list = errorsFromDiagnostics({
        {"01000", 0, "[FreeTDS][SQL Server]aviso"},
        {"23000", 2627, "[FreeTDS][SQL Server]Violation of PRIMARY KEY constraint 'PK'."},
        {"HY000", 0, "[FreeTDS]Unknown error"},
    });
    EXPECT_EQ(errorLines(list),
              "\r2147217900 - Violation of PRIMARY KEY constraint 'PK'.\r2147467259 - Unknown error");
    // A list with nothing but information gives an empty text, without a stray carriage return.
    EXPECT_TRUE(errorLines(errorsFromDiagnostics({{"01000", 0, "[FreeTDS][SQL Server]aviso"}})).isEmpty());
    // Escapes inside a description are left as they are.
    EXPECT_EQ(errorLines({{kServerErrorNumber, "a\\nb {0}", "42000", 1}}), "\r2147217900 - a\\nb {0}");
    // Two carriage returns set the lead apart from what follows; an empty lead adds none.
    EXPECT_EQ(errorMessageLead("Erro."), "Erro.\r\r");
    EXPECT_EQ(errorMessageLead(""), "");
}

} // namespace
