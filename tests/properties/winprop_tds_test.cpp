// The WinProp store against the scripted server: what is sent, and how the
// server's answers come back.
#include "core/formattext.h"
#include "properties/propertystore.h"
#include "properties/winprop.h"
#include "tests/data/tds_fixture.h"
#include "tests/support/hostile_texts.h"
#include "valueprint.h"

using namespace ajustor;
using namespace ajustor::test;

namespace {

class WinPropStore : public DataTds {
protected:
    std::optional<tds::Parameter> bound(const tds::Request& r, int i) const {
        const auto params = r.boundParameters();
        return i < params.size() ? std::optional(params[i]) : std::nullopt;
    }
    QStringList boundTexts(const tds::Request& r) const {
        QStringList out;
        for (const auto& p : r.boundParameters())
            out.append(p.value.toText());
        return out;
    }
};

const QString kSelectPattern = QStringLiteral("^SELECT Value, Type FROM WinProp");
const QString kSavePattern = QStringLiteral("^IF EXISTS \\(SELECT 1 FROM WinProp");

} // namespace

TEST_F(WinPropStore, SaveSendsOneStatementWithEveryValueBound) {
    server.addRule(tds::Rule::regex(kSavePattern, tds::Reply{tds::RowCount{1}}));
    ASSERT_TRUE(SaveProperty("frmLogin", "Window height", Value(480.4), 3));
    ASSERT_TRUE(SaveProperty("frm'x", "txt'); DROP TABLE WinProp --", Value("d'Ávila"), 3));
    ASSERT_TRUE(box.shown().empty());

    const QStringList texts = sent();
    ASSERT_EQ(texts.size(), 2);
    for (const QString& t : texts) {
        EXPECT_FALSE(t.contains("frm")) << t.toStdString();
        EXPECT_FALSE(t.contains("Ávila")) << t.toStdString();
        EXPECT_TRUE(t.startsWith("IF EXISTS (SELECT 1 FROM WinProp WHERE Name = ")) << t.toStdString();
    }
    const tds::Request last = lastStatement();
    const QStringList values = boundTexts(last);
    EXPECT_TRUE(values.contains("frm'x"));
    EXPECT_TRUE(values.contains("txt'); DROP TABLE WinProp --"));
    EXPECT_TRUE(values.contains("d'Ávila"));
    EXPECT_TRUE(values.contains("C"));

    const auto first = server.requests(tds::Request::Kind::Rpc);
    ASSERT_FALSE(first.isEmpty());
    const QStringList firstValues = boundTexts(first.front());
    EXPECT_TRUE(firstValues.contains("480"));
    EXPECT_TRUE(firstValues.contains("N"));
}

TEST_F(WinPropStore, RefusedSaveReportsTheServerErrorAndFails) {
    // What the server answers for a name over 25 or a property over 30
    // characters: the insert is refused before any row count.
    server.addRule(tds::Rule::regex(
        kSavePattern, tds::Reply{serverError(8152, "String or binary data would be truncated.")}));
    const QString longName = QString(26, 'w');
    EXPECT_FALSE(SaveProperty(longName, "Position", Value("1,2"), 3));
    ASSERT_EQ(box.shown().size(), 1u);
    const QString message = box.shown()[0].message;
    EXPECT_TRUE(
        message.contains(FormatText("Erro alterando propriedade \"Position\" da tela \"" + longName + "\".")))
        << message.toStdString();
    EXPECT_TRUE(message.contains("truncated")) << message.toStdString();
}

TEST_F(WinPropStore, RetrieveReadsTheRowOrNothing) {
    const QList<tds::Column> columns{{"Value", "varchar(250)"}, {"Type", "char(1)"}};
    server.addRule(tds::Rule::regex(kSelectPattern, tds::Reply{tds::ResultSet{columns, {}}})); // no row
    server.addRule(tds::Rule::when(
        [](const tds::Request& r) {
            return r.text.startsWith("SELECT Value, Type FROM WinProp") && r.parameter("@P1") &&
                   r.parameter("@P1")->value.toText() == "frmA";
        },
        tds::Reply{tds::ResultSet{columns, {{Value("d'Ávila"), Value("C")}}}}));
    server.addRule(tds::Rule::when(
        [](const tds::Request& r) {
            return r.text.startsWith("SELECT Value, Type FROM WinProp") && r.parameter("@P1") &&
                   r.parameter("@P1")->value.toText() == "frmN";
        },
        tds::Reply{tds::ResultSet{columns, {{Value(" 12.7 "), Value("N")}}}}));
    server.addRule(tds::Rule::when(
        [](const tds::Request& r) {
            return r.text.startsWith("SELECT Value, Type FROM WinProp") && r.parameter("@P1") &&
                   r.parameter("@P1")->value.toText() == "frmNull";
        },
        tds::Reply{tds::ResultSet{columns, {{Value(), Value("C")}}}}));

    Value text(""), number(0.0), nothing(5), nullText("x");
    ASSERT_TRUE(RetrieveProperty("frmA", "txtNome", text, 3));
    ASSERT_TRUE(RetrieveProperty("frmN", "Window height", number, 3));
    ASSERT_TRUE(RetrieveProperty("frmNull", "p", nullText, 3));
    ASSERT_TRUE(RetrieveProperty("frmNone", "p", nothing, 3));
    EXPECT_EQ(text, Value("d'Ávila"));
    EXPECT_EQ(number, Value(12.7)); // read as stored; saving is what rounds
    EXPECT_EQ(nullText, Value(""));
    EXPECT_EQ(nothing, Value(qint64(0)));
    EXPECT_TRUE(box.shown().empty());
    EXPECT_FALSE(DataSession::active().isOpen(winprop::retrieveCursor));
}

TEST_F(WinPropStore, FailedRetrieveShowsTheRetrieveMessage) {
    server.addRule(
        tds::Rule::regex(kSelectPattern, tds::Reply{serverError(208, "Invalid object name 'WinProp'.")}));
    Value v(0);
    EXPECT_FALSE(RetrieveProperty("frmA", "Position", v, 3));
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].message.contains(
        FormatText("Erro recuperando propriedade \"Position\" da tela \"frmA\".")));
}

// Hostile texts reach the server as the bound value (without trailing
// blanks, as every bound text), or are refused with the save message before
// anything is sent; and a value the server gives back arrives unchanged.
TEST_F(WinPropStore, HostileTextsReachTheServerAndComeBackUnchangedOrAreRefused) {
    server.addRule(tds::Rule::regex(kSavePattern, tds::Reply{tds::RowCount{1}}));
    // Wide, so that every text has its form on the wire (what a varchar column
    // of the server can hold is the server's collation's business).
    const QList<tds::Column> columns{{"Value", "nvarchar(max)"}, {"Type", "char(1)"}};
    for (const auto& [label, text] : hostileTexts()) {
        // A character beyond the first plane has no form in the statement's
        // single-byte encoding: the driver refuses it.
        if (label == QLatin1String("surrogate pair"))
            continue;
        SCOPED_TRACE(label);
        box.clear();
        const qsizetype before = server.requests(tds::Request::Kind::Rpc).size();
        if (SaveProperty("frmHostil", "Texto", Value(text), 3)) {
            QString sentText = text;
            while (sentText.endsWith(' '))
                sentText.chop(1);
            const auto value = lastStatement().parameter("@P3");
            ASSERT_TRUE(value.has_value());
            EXPECT_EQ(value->value, Value(sentText));
        } else {
            EXPECT_EQ(box.shown().size(), 1u);
            EXPECT_EQ(server.requests(tds::Request::Kind::Rpc).size(), before);
            continue;
        }
        server.addRule(tds::Rule::regex(kSelectPattern,
                                        tds::Reply{tds::ResultSet{columns, {{Value(text), Value("C")}}}}));
        Value got("");
        ASSERT_TRUE(RetrieveProperty("frmHostil", "Texto", got, 3));
        EXPECT_EQ(got, Value(text));
    }
}
