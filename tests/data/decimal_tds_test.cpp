// Exact decimals through the cursor adapter against the scripted server:
// filled with every digit, edited, saved as DECIMAL with the column's
// precision and scale (a column of 38 digits: as text the statement casts to
// it, which Babelfish reads correctly), and read back as the server got them.
#include "tds_fixture.h"

#include "core/published.h"
#include "data/ccursoradapter.h"
#include "tests/support/decimal_literal.h"
#include "tests/support/qt_printers.h"

using namespace ajustor;
using ajustor::test::dec;
using namespace ajustor::tds;
using ajustor::test::DataTds;

namespace {

class ExactDecimals : public DataTds {
protected:
    static Reply touched(qint64 n) { return Reply{RowCount{n}, ResultSet{{{"n", "int"}}, {{n}}}}; }
    /// The adapter reads and sends dbo.valor's key id and the columns given.
    static void overValor(ccursoradapter& adapter, const QStringList& columns) {
        const QStringList names = QStringList{"id"} + columns;
        QStringList updateNames;
        for (const QString& n : names)
            updateNames.append(n + " dbo.valor." + n);
        adapter.SelectCmd = "select " + names.join(", ") + " from dbo.valor";
        adapter.Alias = "curValor";
        adapter.KeyFieldList = "id";
        adapter.UpdatableFieldList = names.join(", ");
        adapter.UpdateNameList = updateNames.join(", ");
        adapter.Buffering = ccursoradapter::BufferMode::Table; // rows go in batches
    }
};

TEST_F(ExactDecimals, FillEditSaveAndReadBackKeepEveryDigit) {
    struct Case {
        const char* type;
        const char* loaded;
        const char* filled; // the cursor's text of the loaded value
        Value edited;
        const char* sent;           // what the UPDATE carries, at the column's scale
        const char* cast = nullptr; // the type the statement casts the text to; none: a DECIMAL
    };
    const Case cases[] = {
        {"decimal(38,0)", "99999999999999999999999999999999999998", "99999999999999999999999999999999999998",
         dec("99999999999999999999999999999999999999"), "99999999999999999999999999999999999999",
         "decimal(38,0)"},
        {"decimal(38,0)", "-99999999999999999999999999999999999999",
         "-99999999999999999999999999999999999999", dec("-12345678901234567890123456789012345678"),
         "-12345678901234567890123456789012345678", "decimal(38,0)"},
        {"decimal(18,2)", "9999999999999999.99", "9999999999999999.99", dec("-9999999999999999.99"),
         "-9999999999999999.99"},
        {"decimal(18,2)", "0", "0.00", dec("-0.01"), "-0.01"},
        {"decimal(18,2)", "-0.01", "-0.01", dec("0.00"), "0.00"},
        {"decimal(18,2)", "12.5", "12.50", dec("1.005"), "1.01"}, // rounded to the scale, as the server would
        {"decimal(18,2)", "7", "7.00", Value(QStringLiteral("1234567,89")), "1234567.89"}, // typed, Brazilian
        {"decimal(38,10)", "-1234567890123456789012345678.0123456789",
         "-1234567890123456789012345678.0123456789", dec("1234567890123456789012345678.987654321"),
         "1234567890123456789012345678.9876543210", "decimal(38,10)"},
        {"numeric(20,4)", "1234567890123456.1234", "1234567890123456.1234", dec("-0.0001"), "-0.0001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type + std::string(" ") + c.loaded);
        server.clearRules();
        server.clearRequests();
        ccursoradapter adapter("cadValor");
        overValor(adapter, {"v"});
        ASSERT_TRUE(adapter.Init());
        const ResultSet loaded{{{"id", "int"}, {"v", c.type}}, {{1, Value(c.loaded)}}};
        server.addRule(Rule::regex("^SELECT ID", Reply{loaded}));
        ASSERT_TRUE(adapter.Query());
        Cursor* cursor = adapter.cursor();
        ASSERT_NE(cursor, nullptr);
        ASSERT_EQ(cursor->columns().at(1).type, 'E');
        cursor->goTop();
        const Value before = cursor->field("v");
        ASSERT_EQ(before.kind(), Value::Kind::Decimal);
        EXPECT_EQ(before.toDecimal().toText(), c.filled);

        ASSERT_TRUE(cursor->setField("v", c.edited));
        EXPECT_EQ(cursor->field("v").toDecimal().toText(), c.sent);
        server.addRule(Rule::regex("^UPDATE", touched(1)));
        ASSERT_TRUE(adapter.AcceptChanges())
            << (box.shown().empty() ? "" : box.shown()[0].message.toStdString());
        const Request update = lastStatement();
        const auto mark = [&](int n) {
            const QString p = QStringLiteral("@P%1").arg(n);
            return c.cast ? QStringLiteral("CAST(%1 AS %2)").arg(p, c.cast) : p;
        };
        EXPECT_EQ(update.text, QStringLiteral("UPDATE [DBO].[VALOR] SET [V] = %1 WHERE [ID] = @P2 AND [V] = "
                                              "%2;\nSELECT @@ROWCOUNT;")
                                   .arg(mark(1), mark(3)));
        const QList<Parameter> got = update.boundParameters();
        ASSERT_EQ(got.size(), 3);
        const QString declared = QString::fromLatin1(c.type).replace("numeric", "decimal");
        // Digits and scale as on the wire: the new value, then the loaded one, unchanged.
        for (const auto& [at, expected] : {std::pair{0, c.sent}, std::pair{2, c.filled}}) {
            const Parameter& p = got[at];
            if (c.cast) {
                EXPECT_TRUE(p.typeText.startsWith("varchar(")) << p.typeText.toStdString();
                ASSERT_EQ(p.value.kind(), Value::Kind::Text);
                EXPECT_EQ(p.value.toText(), expected);
            } else {
                EXPECT_EQ(p.typeText, declared);
                ASSERT_EQ(p.value.kind(), Value::Kind::Decimal);
                EXPECT_EQ(p.value.toDecimal().toText(), expected);
            }
        }

        // The server hands back what it received: the cursor holds it exactly.
        server.clearRules();
        const Value received =
            c.cast ? Value(dec(got[0].value.toText().toLatin1().constData())) : got[0].value;
        server.addRule(Rule::regex("^SELECT ID", Reply{ResultSet{loaded.columns, {{1, received}}}}));
        ASSERT_TRUE(adapter.Query());
        adapter.cursor()->goTop();
        EXPECT_EQ(adapter.cursor()->field("v").toDecimal().toText(), c.sent);
        EXPECT_TRUE(adapter.cursor()->changedRows().empty());
    }
}

TEST_F(ExactDecimals, NewRowsAndNullsGoAsDecimalsOfTheColumn) {
    ccursoradapter adapter("cadValor");
    overValor(adapter, {"a", "b"});
    ASSERT_TRUE(adapter.Init());
    server.addRule(Rule::regex(
        "^SELECT ID", Reply{ResultSet{{{"id", "int"}, {"a", "decimal(38,0)"}, {"b", "decimal(18,2)"}},
                                      {{1, Value(), Value("1.50")}}}}));
    ASSERT_TRUE(adapter.Query());
    Cursor* cursor = adapter.cursor();
    cursor->goTop();
    EXPECT_TRUE(cursor->field("a").isNull());
    // The same value at another scale is no change.
    cursor->setField("b", Value(dec("1.5")));
    EXPECT_TRUE(cursor->changedRows().empty());
    // A null original compares with IS NULL; the new value is exact.
    cursor->setField("a", Value(dec("-99999999999999999999999999999999999999")));
    cursor->append();
    cursor->setField("id", Value(2));
    cursor->setField("b", Value(dec("-0.01")));
    // One batch: the UPDATE's count, then the INSERT's count and identity.
    server.addRule(Rule::regex("^UPDATE", Reply{RowCount{1}, ResultSet{{{"n", "int"}}, {{1}}}, RowCount{1},
                                                ResultSet{{{"n", "int"}, {"i", "numeric(38,0)"}}, {{1}}}}));
    server.clearRequests();
    ASSERT_TRUE(adapter.AcceptChanges()) << (box.shown().empty() ? "" : box.shown()[0].message.toStdString());
    const Request batch = lastStatement();
    EXPECT_EQ(batch.text,
              "UPDATE [DBO].[VALOR] SET [A] = CAST(@P1 AS decimal(38,0)) WHERE [ID] = @P2 AND [A] IS NULL;\n"
              "SELECT @@ROWCOUNT;\n"
              "INSERT INTO [DBO].[VALOR] ([ID], [B]) VALUES (@P3, @P4);\n"
              "SELECT @@ROWCOUNT, SCOPE_IDENTITY();");
    const QList<Parameter> got = batch.boundParameters();
    ASSERT_EQ(got.size(), 4);
    EXPECT_TRUE(got[0].typeText.startsWith("varchar(")) << got[0].typeText.toStdString();
    EXPECT_EQ(got[0].value.toText(), "-99999999999999999999999999999999999999");
    EXPECT_EQ(got[3].typeText, "decimal(18,2)");
    EXPECT_EQ(got[3].value.toDecimal().toText(), "-0.01");
}

// A published decimal bound to a marker keeps its digits and scale.
TEST_F(ExactDecimals, MarkersBindDecimalsWithTheirOwnPrecisionAndScale) {
    const struct {
        const char* value;
        const char* declared;
    } cases[] = {
        {"9999999999999999.99", "decimal(18,2)"},
        {"-0.01", "decimal(2,2)"},
        {"0.000", "decimal(3,3)"},
        {"99999999999999999999999999999999999999", "decimal(38,0)"},
        {"-1234567890123456789012345678.0123456789", "decimal(38,10)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        PublishScope scope{{"nValor", Value(dec(c.value))}};
        server.clearRequests();
        ASSERT_TRUE(SQLExecute("update t set v = ?nValor"));
        const QList<Parameter> got = lastStatement().boundParameters();
        ASSERT_EQ(got.size(), 1);
        EXPECT_EQ(got[0].typeText, c.declared);
        EXPECT_EQ(got[0].value.toDecimal().toText(), c.value);
    }
}

} // namespace

namespace {

// An output marker of a decimal declares every digit before the point the
// type allows, and what comes back keeps each digit.
TEST_F(ExactDecimals, OutputMarkersComeBackExact) {
    const struct {
        const char* published;
        const char* declared;
        const char* returned;
        const char* type;
    } cases[] = {
        {"0.0000000000", "decimal(38,10)", "-1234567890123456789012345678.0123456789", "decimal(38,10)"},
        {"1.00", "decimal(38,2)", "9999999999999999.99", "decimal(18,2)"},
        {"0", "decimal(38,0)", "99999999999999999999999999999999999999", "decimal(38,0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.returned);
        PublishScope scope{{"nValor", Value(dec(c.published))}};
        server.clearRules();
        server.clearRequests();
        server.on("dbo.spValor",
                  Reply{ReturnValue{"", Value(c.returned), *SqlType::parse(c.type)}, ReturnStatus{0}});
        ASSERT_TRUE(SQLExecute("{call dbo.spValor(?@nValor)}", "E"));
        const Request r = lastStatement();
        ASSERT_EQ(r.parameters.size(), 1);
        EXPECT_TRUE(r.parameters[0].output);
        EXPECT_EQ(r.parameters[0].typeText, c.declared);
        const Value back = data->SQLOutput.get("nValor").value_or(Value());
        ASSERT_EQ(back.kind(), Value::Kind::Decimal);
        EXPECT_EQ(back.toDecimal(), dec(c.returned));
    }
}

} // namespace
