// Markers as typed parameters on the wire, and output values coming back.
#include "tds_fixture.h"

#include "core/published.h"

#include <limits>

using namespace ajustor;
using namespace ajustor::tds;
using ajustor::test::DataTds;

namespace {

using ParameterBinding = DataTds;

// The parameters proper of an sp_executesql request (its first two are the
// statement and the declarations).
QList<Parameter> values(const Request& r) {
    return r.rpcName == "sp_executesql" ? r.parameters.mid(2) : r.parameters;
}

TEST_F(ParameterBinding, StatementWithoutMarkerIsSentAsABatch) {
    // Without a marker there is nothing to bind, so the text travels unchanged and without
    // sp_executesql.
    EXPECT_TRUE(SQLExecute("update t set a = 'x' where b = 1"));
    const Request r = lastStatement();
    EXPECT_EQ(r.kind, Request::Kind::Batch);
    EXPECT_EQ(r.text, "update t set a = 'x' where b = 1");
}

TEST_F(ParameterBinding, ValuesArriveWithTheirInferredTypes) {
    Currency money;
    money.scaled = 123456; // 12.3456
    struct Case {
        const char* name;
        Value value;
        const char* declared;
        Value received;
    };
    // The declared type follows the value, not just its kind. Trailing blanks are cut before the
    // length is taken, so "abc  " is varchar(3). Empty text is declared with length 1, since SQL
    // Server has no varchar(0), and 8001 characters pass the limit of varchar(n) and need max. A
    // double without a fraction goes as int, and 2 to the power of 40 is too wide for int and goes
    // as bigint. An empty date arrives as null.
    const Case cases[] = {
        {"text", "abc  ", "varchar(3)", "abc"},
        {"empty", "", "varchar(1)", ""},
        {"accents", QString::fromUtf8("ação"), "varchar(4)", QString::fromUtf8("ação")},
        {"limit", QString(8000, 'a'), "varchar(8000)", QString(8000, 'a')},
        {"overLimit", QString(8001, 'b'), "varchar(max)", QString(8001, 'b')},
        {"whole", 5, "int", qint64(5)},
        {"wholeDouble", 7.0, "int", qint64(7)},
        {"wide", qint64(1) << 40, "bigint", qint64(1) << 40},
        {"fraction", 1.5, "float", 1.5},
        {"flag", true, "bit", true},
        {"day", QDate(2024, 1, 2), "datetime2(7)", QDateTime(QDate(2024, 1, 2), QTime(0, 0))},
        {"emptyDay", Value::emptyDate(), "varchar(1)", Value()},
        {"bytes", QByteArray("xy"), "varbinary(2)", QByteArray("xy")},
        {"money", money, "decimal(19,4)", *Decimal::fromText(u"12.3456")},
        {"exact", *Decimal::fromText(u"-9999999999999999.99"), "decimal(18,2)",
         *Decimal::fromText(u"-9999999999999999.99")},
        {"nothing", Value(), "varchar(1)", Value()},
    };
    // SQLExecute gets only the statement, and finds each value by the name in its marker, so the
    // scope must live until the call is done.
    PublishScope scope{};
    QString statement = "select 1 where 1 = 1";
    for (const Case& c : cases) {
        scope.set(c.name, c.value);
        // Each case adds one marker in table order, so parameter i of the request belongs to case
        // i.
        statement += QStringLiteral(" and x = ?") + c.name;
    }
    statement += " and y = ?namesNothing";
    ASSERT_TRUE(SQLExecute(statement, "E"));
    const Request r = lastStatement();
    ASSERT_EQ(r.rpcName, "sp_executesql");
    EXPECT_FALSE(r.text.contains("?"));
    const QList<Parameter> got = values(r);
    // One more than the cases, for the marker whose name is not published.
    ASSERT_EQ(got.size(), qsizetype(std::size(cases)) + 1);
    for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(got[i].typeText, c.declared);
        EXPECT_FALSE(got[i].output);
        // Floating numbers are compared with a tolerance of a few last digits; everything else
        // must be equal, kind included.
        if (c.received.kind() == Value::Kind::Number)
            EXPECT_DOUBLE_EQ(got[i].value.toDouble(), c.received.toDouble());
        else
            EXPECT_EQ(got[i].value, c.received) << got[i].value.textForm().left(40).toStdString();
    }
    // An unknown name does not fail the statement: its marker is sent as null.
    EXPECT_TRUE(got.last().value.isNull());
}

TEST_F(ParameterBinding, MarkersInOrderAndRepeated) {
    PublishScope scope{{"x", 1}, {"y", "b"}};
    ASSERT_TRUE(SQLExecute("select * from t where a = ?x and b = ?y or c = ?x"));
    const Request r = lastStatement();
    // Each marker gets a parameter of its own, even for a repeated name: the second ?x becomes @P3
    // and does not reuse @P1.
    EXPECT_EQ(r.text, "select * from t where a = @P1 and b = @P2 or c = @P3");
    const QList<Parameter> got = values(r);
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[0].value, Value(qint64(1)));
    EXPECT_EQ(got[1].value, Value("b"));
    EXPECT_EQ(got[2].value, Value(qint64(1)));
}

TEST_F(ParameterBinding, OutputMarkersOfAProcedureCallComeBackIntoSQLOutput) {
    PublishScope scope{{"nCount", 5}, {"cName", "abc"}, {"cUntouched", "keep"}};
    // The returned values carry no names, so they are matched to the output markers by their
    // order.
    server.on("dbo.spConta",
              Reply{ReturnValue{"", Value(9), *SqlType::parse("int")},
                    ReturnValue{"", Value("novo"), *SqlType::parse("varchar(8000)")}, ReturnStatus{0}});
    ASSERT_TRUE(SQLExecute("{call dbo.spConta(?@nCount, ?@cName, ?cUntouched)}", "E"));
    const Request r = lastStatement();
    // A call in braces goes as a direct remote call of the procedure and not through
    // sp_executesql.
    ASSERT_EQ(r.kind, Request::Kind::Rpc);
    EXPECT_EQ(r.rpcName, "dbo.spConta");
    ASSERT_EQ(r.parameters.size(), 3);
    EXPECT_TRUE(r.parameters[0].output);
    EXPECT_EQ(r.parameters[0].typeText, "int");
    EXPECT_EQ(r.parameters[0].value, Value(qint64(5)));
    EXPECT_TRUE(r.parameters[1].output);
    // An output text is declared with the full 8000 and not with the length of its present value.
    // With varchar(3), taken from "abc", the four letters of "novo" would not fit.
    EXPECT_EQ(r.parameters[1].typeText, "varchar(8000)");
    EXPECT_FALSE(r.parameters[2].output);

    // Only the markers written with @ are collected; cUntouched goes in as plain input. The lookup
    // by "ncount" shows that names ignore case here.
    EXPECT_EQ(data->SQLOutput.size(), 2);
    EXPECT_EQ(data->SQLOutput.get("ncount"), Value(qint64(9)));
    EXPECT_EQ(data->SQLOutput.get("cName"), Value("novo"));
    // The published values themselves are not changed.
    EXPECT_EQ(findPublished("nCount"), Value(5));
}

TEST_F(ParameterBinding, LowestMoneyComesBackExactlyFromAnOutputMarker) {
    // The scaled number is the lowest qint64. Its size without the sign does not fit the same
    // type, and its decimal text has more digits than a double keeps.
    const Currency lowest{std::numeric_limits<qint64>::min()};
    PublishScope scope{{"yValor", Value(Currency{10000})}};
    server.on("dbo.spValor",
              Reply{ReturnValue{"", Value(lowest), *SqlType::parse("money")}, ReturnStatus{0}});
    ASSERT_TRUE(SQLExecute("{call dbo.spValor(?@yValor)}", "E"));
    EXPECT_EQ(data->SQLOutput.get("yValor"), Value(lowest));
}

TEST_F(ParameterBinding, ReturnStatusOfAProcedureCall) {
    PublishScope scope{{"nRet", 0}, {"cCode", "A1"}};
    server.on("dbo.spValida", Reply{ReturnStatus{7}});
    ASSERT_TRUE(SQLExecute("{?@nRet = call dbo.spValida(?cCode)}", "E"));
    const Request r = lastStatement();
    EXPECT_EQ(r.rpcName, "dbo.spValida");
    // The marker in front of the call is not sent as a parameter. It takes the procedure's return
    // status, here 7, so only cCode travels.
    ASSERT_EQ(r.parameters.size(), 1);
    EXPECT_EQ(r.parameters[0].value, Value("A1"));
    EXPECT_EQ(data->SQLOutput.get("nRet"), Value(qint64(7)));
}

TEST_F(ParameterBinding, OutputOfAFailedStatementIsNotPublished) {
    PublishScope scope{{"nCount", 5}};
    server.on("dbo.spConta", Reply{ReturnValue{"", Value(9), *SqlType::parse("int")}, ReturnStatus{0}});
    // This first call succeeds and leaves 9 in SQLOutput, so that the check after the failure has
    // something to find.
    ASSERT_TRUE(SQLExecute("{call dbo.spConta(?@nCount)}"));
    server.on("dbo.spConta", Reply{test::serverError(50000, "falhou")});
    EXPECT_FALSE(SQLExecute("{call dbo.spConta(?@nCount)}"));
    // A failed statement leaves the earlier output standing. A caller must look at the result of
    // SQLExecute before reading SQLOutput, or it may read the value of a previous call.
    EXPECT_EQ(data->SQLOutput.get("nCount"), Value(qint64(9)));
}

TEST_F(ParameterBinding, QuestionMarksInLiteralsAndCommentsStayText) {
    PublishScope scope{{"x", 7}, {"arr", Value()}};
    // The marks inside the quotes and after the dashes are text and use up no number. The line
    // comment ends at the line break, so the marker behind it is bound again, as @P2.
    ASSERT_TRUE(SQLExecute("update t set a = '?x', b = ?x -- ?x\nwhere c = ?x", "E"));
    const Request r = lastStatement();
    EXPECT_EQ(r.text, "update t set a = '?x', b = @P1 -- ?x\nwhere c = @P2");
    const QList<Parameter> got = values(r);
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].value, Value(qint64(7)));
    EXPECT_EQ(got[1].value, Value(qint64(7)));
}

} // namespace
