// The test server's reading of typed RPC parameter values.
#include "tests/tds/tds_wire.h"

#include <gtest/gtest.h>

using namespace ajustor;
using namespace ajustor::tds;

namespace {

TEST(TdsWire, ReadsNullableFixedLengthValues) {
    struct Case {
        const char* name;
        QByteArray bytes;
        Value expected;
    };
    const Case cases[] = {
        {"intn of 8", QByteArray::fromHex("26080800000000000000 80"),
         Value(std::numeric_limits<qint64>::min())},
        {"intn of 4", QByteArray::fromHex("260404ffffffff"), Value(qint64(-1))},
        {"intn of 1 is unsigned", QByteArray::fromHex("260101ff"), Value(qint64(255))},
        {"null intn", QByteArray::fromHex("260400"), Value()},
        {"moneyn of 8", QByteArray::fromHex("6e08080000008000000000"),
         Value(Currency{std::numeric_limits<qint64>::min()})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wire::Reader r(c.bytes);
        SqlType type;
        QString text;
        Value value;
        ASSERT_TRUE(wire::readTypedValue(r, type, text, value));
        EXPECT_EQ(value, c.expected);
        EXPECT_TRUE(r.atEnd());
    }
}

// A length that the type cannot have is a malformed request, not a value
// read from bytes beyond the type's own.
TEST(TdsWire, RefusesLengthsTheTypeCannotHave) {
    const char* cases[] = {
        "260909000000000000000000",               // intn of 9
        "26101000000000000000000000000000000000", // intn of 16
        "260303000000",                           // intn of 3
        "6e0505000000000000",                     // moneyn of 5
        "6d0303000000",                           // floatn of 3
        "6f0202000000",                           // datetimen of 2
        "68020200ff",                             // bitn of 2
    };
    for (const char* hex : cases) {
        const QByteArray bytes = QByteArray::fromHex(hex);
        wire::Reader r(bytes);
        SqlType type;
        QString text;
        Value value;
        EXPECT_FALSE(wire::readTypedValue(r, type, text, value)) << hex;
    }
}

} // namespace
