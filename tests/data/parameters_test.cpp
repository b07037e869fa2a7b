// Parameter descriptions and the typed client parameters made from markers.
#include "data/csqlcommand.h"
#include "data/parameters.h"
#include "core/published.h"

#include <gtest/gtest.h>

using namespace ajustor;

namespace {

// Each case gives a value, the output flag and a code page, and expects the ADO type and size
// inferred from the three together.
TEST(ParameterTypes, TypeInference) {
    Currency money;
    money.scaled = 15000;
    struct Case {
        const char* name;
        Value value;
        bool output;
        int codePage;
        int type;
        // No value means that the inference sets no size at all, as for logicals, dates and long
        // bytes; this differs from the size 1 given to empty text and nulls.
        std::optional<int> size;
    };
    // The limit is 8000 characters for narrow text and 4000 for wide text, which code page 65001
    // selects. Input over the limit turns into the long type with its real length, while output
    // text is declared at the full limit whatever its present length, leaving room for what comes
    // back. Numbers go by value: 5.0 is an Integer, 5.5 a Double, 2^33 a BigInt.
    const Case cases[] = {
        {"text", "abc", false, 0, adotype::VarChar, 3},
        {"empty text", "", false, 0, adotype::VarChar, 1},
        {"text at the limit", QString(8000, 'a'), false, 0, adotype::VarChar, 8000},
        {"text over the limit", QString(8001, 'a'), false, 0, adotype::LongVarChar, 8001},
        {"output text", "abc", true, 0, adotype::VarChar, 8000},
        {"output text over the limit", QString(9000, 'a'), true, 0, adotype::VarChar, 8000},
        {"wide text", "abc", false, 65001, adotype::VarWChar, 3},
        {"wide text at the limit", QString(4000, 'a'), false, 65001, adotype::VarWChar, 4000},
        {"wide text over the limit", QString(4001, 'a'), false, 65001, adotype::LongVarWChar, 4001},
        {"wide output", "", true, 65001, adotype::VarWChar, 4000},
        {"integer", 5, false, 0, adotype::Integer, 16},
        {"whole double", 5.0, false, 0, adotype::Integer, 16},
        {"fraction", 5.5, false, 0, adotype::Double, 16},
        {"beyond 32 bits", qint64(1) << 33, false, 0, adotype::BigInt, 16},
        {"logical", false, false, 0, adotype::Boolean, std::nullopt},
        {"date", QDate(2020, 1, 1), false, 0, adotype::Date, std::nullopt},
        {"date-time", QDateTime(QDate(2020, 1, 1), QTime(1, 2)), false, 0, adotype::Date, std::nullopt},
        {"bytes", QByteArray(10, 'x'), false, 0, adotype::VarBinary, 10},
        {"empty bytes", QByteArray(), false, 0, adotype::VarBinary, 1},
        {"bytes at the limit", QByteArray(8000, 'x'), false, 0, adotype::VarBinary, 8000},
        {"long bytes", QByteArray(8001, 'x'), false, 0, adotype::LongVarBinary, std::nullopt},
        {"currency as a number", money, false, 0, adotype::Currency, 19},
        {"null", Value(), false, 0, adotype::VarChar, 1},
        {"null output", Value(), true, 0, adotype::VarChar, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InferredType t = inferParameterType(c.value, c.output, c.codePage);
        EXPECT_EQ(t.type, c.type);
        EXPECT_EQ(t.size, c.size);
    }
}

// Only trailing blanks go: "  y  " becomes "  y". The direction is "IN" unless given.
TEST(ParameterTypes, AddParameterTrimsAndKeepsEveryOccurrence) {
    ParameterList list;
    AddParameter(list, Value("abc   "), "x");
    AddParameter(list, Value("  y  "), "x", "OUT");
    // An empty name is stored as no name, and the type, size and precision given here are kept
    // instead of being inferred.
    AddParameter(list, Value(3), "", "", adotype::Double, 8, 2);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.at(0).value, Value("abc"));
    EXPECT_EQ(list.at(0).direction, "IN");
    EXPECT_EQ(list.at(1).value, Value("  y"));
    EXPECT_EQ(list.at(1).direction, "OUT");
    EXPECT_EQ(list.at(0).name, "x");
    EXPECT_EQ(list.at(1).name, "x");
    // Both entries are named "x", so their keys must differ even when case is ignored; otherwise
    // the second would take the place of the first.
    EXPECT_NE(list.keyAt(0).toLower(), list.keyAt(1).toLower());
    EXPECT_FALSE(list.at(2).name.has_value());
    EXPECT_EQ(list.at(2).type, adotype::Double);
    EXPECT_EQ(list.at(2).size, 8);
    EXPECT_EQ(list.at(2).precision, 2);
}

TEST(ParameterTypes, CommandParametersFromMarkers) {
    // One value for each path: a number, text with trailing blanks, and an empty date. The name
    // "missing" is left unpublished on purpose.
    PublishScope scope{{"nCount", 5}, {"cName", "ab  "}, {"dEmpty", Value::emptyDate()}};
    SqlCommand plain;
    plain.CommandText = "select 1";
    // Having no markers is a success, not a failure: the text stays and no parameter is made.
    EXPECT_TRUE(csqlcommand::AssignCommandParameters(plain));
    EXPECT_EQ(plain.CommandText, "select 1");
    EXPECT_TRUE(plain.Parameters.isEmpty());

    SqlCommand c;
    // Parameters are bound by position, so their order must be that of the question marks. The "@"
    // makes nCount InputOutput.
    c.CommandText = "exec p ?@nCount, ?cName, ?dEmpty, ?missing";
    EXPECT_TRUE(csqlcommand::AssignCommandParameters(c));
    EXPECT_EQ(c.CommandText, "exec p ?, ?, ?, ?");
    ASSERT_EQ(c.Parameters.size(), 4);
    EXPECT_EQ(c.Parameters[0],
              (ClientParameter{"nCount", adotype::Integer, 16, {}, 0, adodir::InputOutput, Value(5)}));
    // The blanks are trimmed before the size is taken, so "ab  " gives 2, not 4.
    EXPECT_EQ(c.Parameters[1],
              (ClientParameter{"cName", adotype::VarChar, 2, {}, 0, adodir::Input, Value("ab")}));
    EXPECT_EQ(c.Parameters[2],
              (ClientParameter{"dEmpty", adotype::VarChar, 1, {}, 0, adodir::Input, Value()}));
    // An unknown name does not fail the command: it is sent as a null, typed like the empty date
    // above.
    EXPECT_EQ(c.Parameters[3],
              (ClientParameter{"missing", adotype::VarChar, 1, {}, 0, adodir::Input, Value()}));

    SqlCommand wide;
    wide.CommandText = "select ?cName";
    csqlcommand::AssignCommandParameters(wide, 65001);
    ASSERT_EQ(wide.Parameters.size(), 1);
    EXPECT_EQ(wide.Parameters[0].type, adotype::VarWChar);
}

} // namespace
