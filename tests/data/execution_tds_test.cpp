// Statements through SQLSelect / SQLExecute against the scripted server.
#include "tds_fixture.h"

#include "core/cursor.h"
#include "core/published.h"
#include "data/csqlcommand.h"
#include "data/statementrun.h"

#include <ctime>
#include <limits>

using namespace ajustor;
using namespace ajustor::tds;
using ajustor::test::DataTds;
using ajustor::test::serverError;
using ajustor::test::serverInfo;

namespace {

using StatementExecution = DataTds;

// The rule is registered under the bare statement, while the recorded list shows two more requests
// around it. The padded alias " curT " must come out as "curT", and looking up "NAME" must find
// the column declared as "name".
TEST_F(StatementExecution, SelectFillsNamedCursorBetweenNocountOnAndOff) {
    server.on("select * from t",
              Reply{ResultSet{{{"id", "int"}, {"name", "varchar(20)"}}, {{1, "um"}, {2, "dois"}}}});
    ASSERT_TRUE(SQLSelect("select * from t", " curT ", "Erro"));
    // The order matters as much as the content: the statement has to run between the two settings,
    // each sent as a request of its own.
    EXPECT_EQ(sent(), (QStringList{"SET NOCOUNT ON", "select * from t", "SET NOCOUNT OFF"}));
    Cursor* c = session.current();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->alias(), "curT");
    EXPECT_EQ(c->rowCount(), 2);
    EXPECT_EQ(ROWCOUNT(), 2);
    c->goTop();
    EXPECT_EQ(c->field("id"), Value(qint64(1)));
    EXPECT_EQ(c->field("NAME"), Value("um"));
    EXPECT_TRUE(box.shown().empty());
    EXPECT_FALSE(server.attentionSeen());
}

TEST_F(StatementExecution, EveryColumnTypeTheProgramReads) {
    // The length is passed explicitly because the data begins with a zero byte; without it the
    // text would end there and the array would be empty.
    const QByteArray bytes("\x00\x01\xff", 3);
    // At 20003 characters this is past the 8000 bytes a varchar(n) can declare, so it needs
    // varchar(max). The accented letters come last, so a lost tail or a wrong decoding shows in
    // the comparison.
    const QString longText = QString(20000, QChar('x')) + QString::fromUtf8("ção");
    const QDateTime when(QDate(2024, 2, 29), QTime(13, 45, 7, 123));
    Currency money;
    money.scaled = 123456789; // 12345.6789
    // The first row gives each type a real value and the second is null in all columns, so one
    // query checks both the conversion and the null of each type.
    server.on("select types", Reply{ResultSet{{{"i", "int"},
                                               {"b", "bit"},
                                               {"v", "varchar(30)"},
                                               {"n", "nvarchar(40)"},
                                               {"m", "varchar(max)"},
                                               {"d", "datetime"},
                                               {"x", "numeric(18,4)"},
                                               {"s", "sysname"},
                                               {"y", "money"},
                                               {"q", "varbinary(10)"},
                                               {"big", "bigint"}},
                                              {{42, true, "texto", QString::fromUtf8("ação €"), longText,
                                                when, 3.25, "dbo.T", money, bytes, qint64(1) << 40},
                                               {Value(), Value(), Value(), Value(), Value(), Value(), Value(),
                                                Value(), Value(), Value(), Value()}}}});
    ASSERT_TRUE(SQLSelect("select types", "curTypes", "Erro"));
    Cursor* c = session.find("curTypes");
    ASSERT_NE(c, nullptr);
    struct Expect {
        const char* name;
        QChar type;
        int width;
        Value first;
    };
    // Same order as the columns of the reply, since the loop below pairs them by index. A width of
    // -1 means the width isn't checked. Currency counts ten-thousandths, so 3.25 read from
    // numeric(18,4) is expected as 32500.
    const Expect expected[] = {
        {"i", 'I', 4, Value(qint64(42))},
        {"b", 'L', 1, Value(true)},
        {"v", 'C', 30, Value("texto")},
        {"n", 'C', 40, Value(QString::fromUtf8("ação €"))},
        {"m", 'M', 0, Value(longText)},
        {"d", 'T', 8, Value(when)},
        {"x", 'Y', -1, Value(Currency{32500})},
        {"s", 'C', 128, Value("dbo.T")},
        {"y", 'Y', -1, Value(money)},
        {"q", 'Q', 10, Value(bytes)},
        {"big", 'I', 8, Value(qint64(1) << 40)},
    };
    // Stops the test when the counts differ, because the loop indexes expected[] by the cursor's
    // column number.
    ASSERT_EQ(c->columnCount(), int(std::size(expected)));
    c->goTop();
    for (int i = 0; i < c->columnCount(); ++i) {
        const Expect& e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(c->columns()[i].name, e.name);
        EXPECT_EQ(c->columns()[i].type, e.type);
        if (e.width >= 0) {
            EXPECT_EQ(c->columns()[i].width, e.width);
        }
        // goTop left the cursor on the first row, so currentRow() is the row of values and the one
        // after it is the row of nulls.
        EXPECT_EQ(c->valueAt(c->currentRow(), i), e.first);
        EXPECT_TRUE(c->isNullAt(c->currentRow() + 1, i));
    }
}

// The ends of the range of money, the lowest legal value included, read back
// exactly.
TEST_F(StatementExecution, MoneyAtTheEndsOfItsRangeReadsBackExactly) {
    // In ten-thousandths these are -922337203685477.5808, 922337203685477.5807, -0.0001 and
    // -1.0000. The lowest has no positive counterpart in 64 bits, so code that negates it to
    // handle the sign would overflow. In -0.0001 the whole part is zero and can't carry the sign.
    const QList<Currency> values = {Currency{std::numeric_limits<qint64>::min()},
                                    Currency{std::numeric_limits<qint64>::max()}, Currency{-1},
                                    Currency{-10000}};
    QList<Row> rows;
    for (const Currency& c : values)
        rows.append(Row{c});
    server.on("select money", Reply{ResultSet{{{"y", "money"}}, rows}});
    ASSERT_TRUE(SQLSelect("select money", "curMoney", "E"));
    Cursor* c = session.find("curMoney");
    ASSERT_NE(c, nullptr);
    // Asserted first because the loop reads rows by position, in the order in which the values
    // were listed.
    ASSERT_EQ(c->physicalRowCount(), values.size());
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(c->valueAt(i, 0), Value(values[i])) << i;
}

// Dates and date-times are wall-clock values from the wire to the cursor and
// back: no local time zone in between, so the midnight that a daylight-saving
// change skipped (Brazil, 2018-11-04) is still that midnight.
TEST_F(StatementExecution, DateTimesAroundDaylightSavingChanges) {
    // A null array here means the variable wasn't set at all, which the restoring step below tells
    // apart from a variable set to an empty text.
    const QByteArray oldTz = qgetenv("TZ");
    // The zone belongs to the whole process. From here until it is restored nothing may leave the
    // test early, so results are gathered into variables and asserted afterwards.
    qputenv("TZ", "America/Sao_Paulo");
    // Makes the C library read TZ again; changing the variable alone need not affect a zone it has
    // already loaded.
    tzset();
    // The zone has the gap, or the test would prove nothing.
    const bool gapSeen = !QDateTime(QDate(2018, 11, 4), QTime(0, 0), Qt::LocalTime).isValid() ||
                         QDateTime(QDate(2018, 11, 4), QTime(0, 0), Qt::LocalTime).time() != QTime(0, 0);
    // Clocks jumped from 00:00 to 01:00 on 2018-11-04, so 00:00 and 00:30 didn't exist locally,
    // while 23:30 and 01:30 stand on either side. On 2019-02-16 the hour from 23:00 to midnight
    // happened twice, so 23:30 is ambiguous and 22:59:59.997 comes just before it. The first entry
    // must stay the skipped midnight: the parameters and the text form checked below use row 0.
    const QList<QDateTime> times = {
        wallClock(QDate(2018, 11, 4), QTime(0, 0)),
        wallClock(QDate(2018, 11, 3), QTime(23, 30)),
        wallClock(QDate(2018, 11, 4), QTime(1, 30)),
        wallClock(QDate(2018, 11, 4), QTime(0, 30)),
        wallClock(QDate(2019, 2, 16), QTime(22, 59, 59, 997)),
        wallClock(QDate(2019, 2, 16), QTime(23, 30)),
        wallClock(QDate(2019, 2, 17), QTime(0, 15)),
        wallClock(QDate(2024, 7, 1), QTime(12, 0, 1)),
        wallClock(QDate(1900, 1, 1), QTime(0, 0)),
    };
    QList<Row> rows;
    // Each row holds the date-time and its own date, so a shift of one hour across midnight would
    // show in the date column too.
    for (const QDateTime& t : times)
        rows.append(Row{t, t.date()});
    server.on("select times", Reply{ResultSet{{{"t", "datetime"}, {"d", "date"}}, rows}});
    // Kept in a variable instead of asserted: a failed ASSERT returns at once and would leave the
    // changed zone to the tests that follow.
    const bool ok = SQLSelect("select times", "curTimes", "E");
    Cursor* c = session.find("curTimes");
    std::vector<Value> got;
    // The query may have failed without a cursor, and that has to wait until the zone is restored,
    // so the copying is skipped when there is none.
    if (c)
        for (int i = 0; i < c->physicalRowCount(); ++i) {
            // Values go in pairs, so row i has its date-time at index 2*i and its date at 2*i + 1;
            // the checks below rely on this.
            got.push_back(c->valueAt(i, 0));
            got.push_back(c->valueAt(i, 1));
        }
    // A date of that day and a date-time at its midnight bind as midnight.
    PublishScope scope{};
    scope.set("day", QDate(2018, 11, 4));
    // Takes the value as the cursor returned it, not the original, so the skipped midnight goes
    // the whole way from the server to the cursor and back to the server.
    scope.set("when", c ? c->valueAt(0, 0) : Value());
    const bool bound = SQLExecute("select 1 where d = ?day and t = ?when", "E");
    const QList<Parameter> sentValues = lastStatement().boundParameters();
    // Restores the exact earlier state: a variable that was missing is removed, not set to an
    // empty text.
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    // The second call puts the C library back on the restored zone; from here on an ASSERT may end
    // the test without side effects.
    tzset();
    EXPECT_TRUE(gapSeen);
    ASSERT_TRUE(ok);
    // Two values per row. This guards the indexing below and also fails when no cursor was opened.
    ASSERT_EQ(got.size(), size_t(times.size()) * 2);
    for (qsizetype i = 0; i < times.size(); ++i) {
        SCOPED_TRACE(times[i].toString(Qt::ISODateWithMs).toStdString());
        const Value t = got[size_t(i) * 2];
        EXPECT_EQ(t, Value(times[i])) << t.textForm().toStdString();
        // Date and time are compared as separate parts besides the whole value, so the check
        // doesn't rest on how two date-times compare across time specs.
        EXPECT_EQ(t.toDateTime().date(), times[i].date());
        EXPECT_EQ(t.toDateTime().time(), times[i].time());
        EXPECT_EQ(got[size_t(i) * 2 + 1], Value(times[i].date()));
    }
    // Day first, then month: row 0 is 4 November, and its time is written out even though it is
    // midnight.
    EXPECT_EQ(got[0].textForm(), "04/11/2018 00:00:00");
    ASSERT_TRUE(bound);
    ASSERT_EQ(sentValues.size(), 2);
    for (const Parameter& p : sentValues) {
        EXPECT_EQ(p.value.toDateTime().date(), QDate(2018, 11, 4));
        EXPECT_EQ(p.value.toDateTime().time(), QTime(0, 0));
    }
}

TEST_F(StatementExecution, LargeValuesArriveWhole) {
    QString text;
    // Each line carries its own number, so a block that is lost, repeated or out of order changes
    // the text. The size counts UTF-16 units, so just over 3 million of them take about 6 MB as
    // nvarchar.
    for (int i = 0; text.size() < 3 * 1024 * 1024; ++i)
        text += QString::fromUtf8("linha ção %1\n").arg(i);
    // The 3 extra bytes give 204803, an odd length, so the value doesn't end on a round block
    // boundary.
    QByteArray bytes(200 * 1024 + 3, '\0');
    // Since 7 is odd, i * 7 modulo 256 runs through all 256 byte values before it repeats, zero
    // bytes included.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    // The int after the two large values and the small second row can be right only if the large
    // ones were read to their exact end.
    server.on("select big", Reply{ResultSet{{{"t", "nvarchar(max)"}, {"b", "varbinary(max)"}, {"n", "int"}},
                                            {{text, bytes, 1}, {"", QByteArray(), 2}}}});
    ASSERT_TRUE(SQLSelect("select big", "curBig", "E"));
    Cursor* c = session.find("curBig");
    ASSERT_NE(c, nullptr);
    // Compared with == inside EXPECT_TRUE so that a failure doesn't print megabytes of text.
    EXPECT_TRUE(c->valueAt(0, 0) == Value(text));
    EXPECT_TRUE(c->valueAt(0, 1) == Value(bytes));
    EXPECT_EQ(c->valueAt(0, 2), Value(qint64(1)));
    EXPECT_EQ(c->valueAt(1, 0), Value(""));
    EXPECT_EQ(c->valueAt(1, 2), Value(qint64(2)));
}

TEST_F(StatementExecution, CursorNamesAndWhatBecomesCurrent) {
    server.on("select 1", Reply{ResultSet{{{"a", "int"}}, {{1}}}});
    server.on("select 2", Reply{ResultSet{{{"b", "int"}}, {{2}, {3}}}});
    server.on("update t", Reply{RowCount{7}});
    server.on("bad", Reply{serverError(208, "Invalid object name 't'.")});

    // Without an alias the cursor gets a generated name. It is kept in a variable because the
    // bKeepAlias checks at the end select this cursor again.
    ASSERT_TRUE(SQLSelect("select 1"));
    ASSERT_NE(session.current(), nullptr);
    const QString generated = session.current()->alias();
    EXPECT_TRUE(generated.startsWith("__") && !generated.startsWith("___")) << generated.toStdString();
    ASSERT_TRUE(SQLSelect("select 1"));
    // A second query without a name must get a new one; if it reused the first, it would replace
    // that cursor, which is still needed below.
    EXPECT_NE(session.current()->alias(), generated);

    ASSERT_TRUE(SQLSelect("select 1", "curA"));
    ASSERT_TRUE(SQLSelect("select 2", "curA")); // the older curA is closed first
    EXPECT_EQ(session.aliases().count("curA"), 1);
    // Field "b" comes from "select 2", which shows that the remaining curA is the newer one.
    EXPECT_TRUE(session.find("curA")->hasField("b"));
    EXPECT_EQ(ROWCOUNT(), 2);

    // A statement without a row set: true, no cursor, _ROWCOUNT kept.
    EXPECT_TRUE(SQLSelect("update t", "curU"));
    // The update reported 7 rows, yet ROWCOUNT() still gives the 2 rows of the last query that
    // returned a row set.
    EXPECT_FALSE(session.isOpen("curU"));
    EXPECT_EQ(ROWCOUNT(), 2);

    // bKeepAlias: the cursor current before stays current, success or not.
    session.select(generated);
    // The last argument is bKeepAlias. The empty {} before it is a null message text, with which a
    // failure shows no message box.
    EXPECT_TRUE(SQLSelect("select 1", "curK", {}, false, true));
    EXPECT_EQ(session.current()->alias(), generated);
    EXPECT_FALSE(SQLSelect("bad", "curK2", {}, false, true));
    EXPECT_EQ(session.current()->alias(), generated);
    // The same call without the flag makes the new cursor current, so it is the flag that kept the
    // earlier one.
    EXPECT_TRUE(SQLSelect("select 1", "curK"));
    EXPECT_EQ(session.current()->alias(), "curK");
}

TEST_F(StatementExecution, OnlyTheFirstRowSetOfABatchBecomesACursor) {
    // The sets differ in column name and in row count, so the checks can tell which of them filled
    // the cursor.
    server.on("two sets", Reply{ResultSet{{{"a", "int"}}, {{1}}}, ResultSet{{{"b", "int"}}, {{2}, {3}}}});
    ASSERT_TRUE(SQLSelect("two sets", "curTwo"));
    Cursor* c = session.find("curTwo");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->hasField("a"));
    EXPECT_EQ(c->rowCount(), 1);
    EXPECT_FALSE(server.attentionSeen());
}

TEST_F(StatementExecution, FailedQueryLeavesNocountOn) {
    server.on("bad", Reply{serverError(208, "Invalid object name 't'.")});
    EXPECT_FALSE(SQLSelect("bad", "curX"));
    // No "SET NOCOUNT OFF" follows the failed statement: the closing setting is sent after a
    // success, as the first test shows.
    EXPECT_EQ(sent(), (QStringList{"SET NOCOUNT ON", "bad"}));
    EXPECT_FALSE(session.isOpen("curX"));
}

// What the error message shows for the message text a caller passes.
TEST_F(StatementExecution, ErrorMessageLayoutByMessageText) {
    server.on("bad", Reply{serverError(208, "Invalid object name 'x'.")});
    struct Case {
        QString addMessage;
        bool shown;
        QString message;
    };
    // A text is followed by two carriage returns, and each error line brings one in front of it,
    // hence three in a row. An empty text leaves just the error line with its own return. A null
    // QString, unlike an empty one, shows no message at all.
    const Case cases[] = {
        {"Erro ao recuperar os bancos.", true,
         "Erro ao recuperar os bancos.\r\r\r2147217900 - Invalid object name 'x'."},
        {"", true, "\r2147217900 - Invalid object name 'x'."},
        {QString(), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.addMessage.toStdString());
        box.clear();
        EXPECT_FALSE(SQLExecute("bad", c.addMessage));
        EXPECT_FALSE(SQLSelect("bad", "curE", c.addMessage));
        // SQLExecute and SQLSelect each show one message, so a case that shows messages has two
        // and both must be alike.
        ASSERT_EQ(box.shown().size(), c.shown ? 2u : 0u);
        for (const MsgBoxRequest& m : box.shown()) {
            EXPECT_EQ(m.message, c.message);
            EXPECT_EQ(m.dialogType, 16);
            EXPECT_EQ(m.title, "Atenção");
            EXPECT_TRUE(m.bold);
            EXPECT_EQ(m.eventId, 3);
            EXPECT_FALSE(m.font.has_value());
            EXPECT_FALSE(m.size.has_value());
        }
    }
}

// Which answers make a statement fail, and what the message then lists.
TEST_F(StatementExecution, ServerAnswersAndTheirOutcome) {
    struct Case {
        const char* name;
        Reply reply;
        bool ok;
        QString lines; // what follows "E\r\r"; empty: no message
    };
    // What counts is whether an error comes before the first result. Before it, the statement
    // fails and all its errors are listed in order, without the informational messages. After a
    // row count or a row set, the statement has already succeeded, and the later error neither
    // changes the outcome nor shows a message.
    const Case cases[] = {
        {"error before any result", Reply{serverError(2627, "Violation of PRIMARY KEY.")}, false,
         "\r2147217900 - Violation of PRIMARY KEY."},
        {"several errors", Reply{serverError(1, "primeiro"), serverError(2, "segundo")}, false,
         "\r2147217900 - primeiro\r2147217900 - segundo"},
        {"information is left out", Reply{serverInfo(0, "aviso"), serverError(3, "falha")}, false,
         "\r2147217900 - falha"},
        {"accented message", Reply{serverError(50000, "A transação não pode começar; ação € ✓")}, false,
         "\r2147217900 - A transação não pode começar; ação € ✓"},
        {"accents to its last character", Reply{serverError(50000, "não resolvido: ação")}, false,
         "\r2147217900 - não resolvido: ação"},
        {"a long accented message", Reply{serverError(50000, QString(1500, QChar(0xE3)) + "!")}, false,
         "\r2147217900 - " + QString(1500, QChar(0xE3)) + "!"},
        {"information only", Reply{serverInfo(5701, "Changed database context.")}, true, {}},
        {"error after a row count", Reply{RowCount{3}, serverError(50000, "depois"), RowCount{1}}, true, {}},
        {"error after a row set",
         Reply{ResultSet{{{"a", "int"}}, {{1}}}, serverError(50000, "depois")},
         true,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Registers the same statement text again in each round, so the reply set last has to be
        // the one that answers.
        server.on("batch", c.reply);
        box.clear();
        EXPECT_EQ(SQLExecute("batch", "E"), c.ok);
        // Both entry points must judge the same reply alike. A reply without a row set still makes
        // SQLSelect return true.
        EXPECT_EQ(SQLSelect("batch", "curB", "E"), c.ok);
        if (c.lines.isEmpty()) {
            EXPECT_TRUE(box.shown().empty());
        } else {
            ASSERT_EQ(box.shown().size(), 2u);
            EXPECT_EQ(box.shown()[0].message, "E\r\r" + c.lines);
            EXPECT_EQ(box.shown()[1].message, "E\r\r" + c.lines);
        }
        EXPECT_FALSE(server.attentionSeen());
    }
}

// The rest of a batch after its first result is read, never cancelled: the
// server sees no attention and the connection serves the next statement.
TEST_F(StatementExecution, RestOfABatchIsReadToItsEnd) {
    Reply longBatch;
    // This first count settles the statement as successful, so the errors mixed into the rest
    // don't make it fail.
    longBatch.items.append(RowCount{1});
    // Adds 2000 counts and 20 errors, at i = 0, 100 and so on up to 1900, so there is plenty left
    // to read after the first result.
    for (int i = 0; i < 2000; ++i) {
        longBatch.items.append(RowCount{i});
        if (i % 100 == 0)
            longBatch.items.append(serverError(50000, QStringLiteral("falha %1").arg(i)));
    }
    longBatch.items.append(ResultSet{{{"fim", "varchar(10)"}}, {{"fim"}}});
    server.on("compat", longBatch);
    server.on("select 1", Reply{ResultSet{{{"a", "int"}}, {{1}}}});
    EXPECT_TRUE(SQLExecute("compat", "E"));
    EXPECT_TRUE(box.shown().empty());
    EXPECT_FALSE(server.attentionSeen());
    // Works only if the earlier reply was read to its end, as leftovers on the connection would
    // get in the way of this answer.
    EXPECT_TRUE(SQLSelect("select 1", "curAfter", "E"));
    EXPECT_EQ(session.find("curAfter")->rowCount(), 1);
}

TEST_F(StatementExecution, BrokenAnswersFailClearly) {
    struct Case {
        const char* name;
        Reply reply;
    };
    // 5000 rows of 90 characters make about 450 KB, enough for the connection to break while rows
    // are still arriving.
    Reply mid{ResultSet{{{"a", "varchar(100)"}}, QList<Row>(5000, Row{QString(90, 'x')})}};
    mid.drop = Reply::Drop::MidReply;
    const Case cases[] = {
        {"malformed packet", Reply::malformed()},
        {"closed before answering", Reply::dropConnection()},
        {"closed in the middle of a row set", mid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("broken", c.reply);
        EXPECT_FALSE(SQLSelect("broken", "curBroken", "E"));
        // A row set cut off halfway must not leave a partly filled cursor open under the requested
        // name.
        EXPECT_FALSE(session.isOpen("curBroken"));
        // The next statement finds the link gone and re-opens it silently;
        // the one after runs.
        server.on("broken", Reply{ResultSet{{{"a", "int"}}, {{1}}}});
        // The result is deliberately not checked, as this call may be the one that meets the dead
        // link. Without a message text it shows nothing either. The call after it has to succeed.
        SQLSelect("broken", "curBroken");
        EXPECT_TRUE(SQLSelect("broken", "curBroken", "E"));
        // A lost connection that can be opened again must not end the program.
        EXPECT_TRUE(terminations.empty());
    }
}

TEST_F(StatementExecution, OddStatementTexts) {
    // 2^20 letters plus 9 characters of statement give 1048585, above the 1000000 the rule below
    // tests for. Matching by size saves the rule from holding the whole text.
    const QString big = QStringLiteral("select '") + QString(1 << 20, 'a') + QStringLiteral("'");
    server.addRule(Rule::when([](const Request& r) { return r.text.size() > 1000000; },
                              Reply{ResultSet{{{"n", "int"}}, {{1}}}}));
    EXPECT_TRUE(SQLSelect(big, "curBig", "E"));
    // Searches the recorded requests for the full text, so a statement cut short on its way would
    // be noticed even though the reply came.
    EXPECT_TRUE(sent().contains(big));

    // Unbalanced quotes and brackets go to the server as they are, and its
    // error is shown.
    server.on("select 'abc",
              Reply{serverError(105, "Unclosed quotation mark after the character string 'abc'.")});
    EXPECT_FALSE(SQLExecute("select 'abc", "E"));
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].message.contains("Unclosed quotation mark"));

    // A NUL inside the text: whatever the driver makes of it, the answer is
    // a plain result, not a crash.
    const QString withNul = QStringLiteral("select 1") + QChar(0) + QStringLiteral(" x");
    // Neither this result nor that of the first "select 1" is checked, since the NUL may cost the
    // connection; the last call must work in either case.
    SQLExecute(withNul);
    server.on("select 1", Reply{ResultSet{{{"a", "int"}}, {{1}}}});
    SQLSelect("select 1", "curN");
    EXPECT_TRUE(SQLSelect("select 1", "curN"));
}

} // namespace

// decimal and numeric values keep every digit: whole ones as integers, up to
// four places as currency is kept, the others as exact decimals.
TEST_F(StatementExecution, DecimalsAreExact) {
    // 2^53 + 1 is 9007199254740993, the first whole number a double can't hold, so a detour
    // through floating point would change it. The 18 nines below are the largest numeric(18,0).
    const qint64 key = (qint64(1) << 53) + 1;
    const qint64 biggest = 999999999999999999LL;
    Currency fifteen;
    fifteen.scaled = 12345678901234567LL; // 1234567890123.4567
    // The column's scale picks the cursor type: scale 0 gives 'I', scales 4 and 2 give 'Y', and
    // scale 8 gives 'E', which keeps the declared width 28 and 8 decimals. Currency{-1234500} is
    // -123.45 and Currency{-1} is -0.0001.
    server.on(
        "select decimals",
        Reply{ResultSet{
            {{"k", "numeric(18,0)"}, {"n", "numeric(18,4)"}, {"p", "decimal(9,2)"}, {"w", "numeric(28,8)"}},
            {{key, fifteen, Currency{-1234500}, "12345678901234567890.12345678"},
             {biggest, Currency{-1}, Value(), "-0.00000001"}}}});
    ASSERT_TRUE(SQLSelect("select decimals", "curDec", "E"));
    Cursor* c = session.find("curDec");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->columns()[0].type, 'I');
    EXPECT_EQ(c->columns()[1].type, 'Y');
    EXPECT_EQ(c->columns()[2].type, 'Y');
    EXPECT_EQ(c->columns()[3].type, 'E');
    EXPECT_EQ(c->columns()[3].width, 28);
    EXPECT_EQ(c->columns()[3].decimals, 8);
    EXPECT_EQ(c->valueAt(0, 0), Value(key));
    EXPECT_EQ(c->valueAt(0, 1), Value(fifteen));
    EXPECT_EQ(c->valueAt(0, 2), Value(Currency{-1234500}));
    EXPECT_EQ(c->valueAt(1, 0), Value(biggest));
    EXPECT_EQ(c->valueAt(1, 1), Value(Currency{-1}));
    // Checked as text because it shows each digit and the scale. In the second value the whole
    // part is zero, so the sign must survive without it.
    EXPECT_EQ(c->valueAt(0, 3).toDecimal().toText(), "12345678901234567890.12345678");
    EXPECT_EQ(c->valueAt(1, 3).toDecimal().toText(), "-0.00000001");

    // Bound back as DECIMAL with the column's precision and scale.
    SqlConnection& connection = data->Connection;
    SqlCommand command;
    command.CommandText = "update t set k = ?, w = ? where n = ?";
    ClientParameter p1;
    p1.type = adotype::Decimal;
    p1.precision = 18;
    p1.numericScale = 0;
    p1.value = c->valueAt(0, 0);
    // Copies type and precision 18 from p1 and changes only scale and value; p3 replaces the
    // precision as well.
    ClientParameter p2 = p1;
    p2.numericScale = 4;
    p2.value = c->valueAt(1, 1);
    ClientParameter p3 = p1;
    p3.precision = 28;
    p3.numericScale = 8;
    p3.value = c->valueAt(0, 3);
    // The order follows the question marks, not the variable names: k takes p1, w takes p3 and n
    // takes p2.
    command.Parameters = {p1, p3, p2};
    StatementRun run(connection);
    // execute() sends the command and finish() closes the run; the request is examined after both.
    ASSERT_TRUE(run.execute(command));
    run.finish(command);
    const QList<Parameter> got = lastStatement().boundParameters();
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[0].typeText, "decimal(18,0)");
    EXPECT_EQ(got[0].value, Value(key));
    EXPECT_EQ(got[1].typeText, "decimal(28,8)");
    EXPECT_EQ(got[1].value.toDecimal().toText(), "12345678901234567890.12345678");
    EXPECT_EQ(got[2].typeText, "decimal(18,4)");
    // The cursor held this value as Currency{-1}, one ten-thousandth below zero, and at scale 4 it
    // goes out as -0.0001 with its sign.
    EXPECT_EQ(got[2].value.toDecimal().toText(), "-0.0001");
}
