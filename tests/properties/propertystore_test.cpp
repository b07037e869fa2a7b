/*
 * Saves and retrieves window properties through the store functions, then compares the results
 * with the bytes on disk and the messages shown. The fixture supplies a context, under whose root
 * the store folders lie, and a recorder for message boxes. A test either makes a round trip or
 * first plants a file by hand and watches how the store deals with it. The numeric code passed
 * along picks the folder and the file format. The current context and the object path resolver
 * live outside the fixture, so a test that changes one of them must see it put back.
 */
#include "core/formattext.h"
#include "properties/propertystore.h"
#include "properties/xmlpropertyfile.h"
#include "tests/support/msgbox_recorder.h"
#include "tests/support/test_context.h"
#include "valueprint.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <gtest/gtest.h>

using namespace ajustor;
using ajustor::test::MsgBoxRecorder;
using ajustor::test::TestContext;

namespace {

// GoogleTest builds a new fixture object for each test, so message counts start afresh and are not
// carried from one test to the next.
class PropertyStore : public ::testing::Test {
protected:
    // The ControlSource test installs a resolver that captures its local objects by reference. The
    // resolver would outlive them, so it is cleared here, which also happens when an assertion
    // ends the test early.
    void TearDown() override { setObjectPathResolver({}); }

    QString file(const QString& relative) const { return ctx.root() + '/' + relative; }
    // A file that cannot be opened reads as an empty array, so a missing file and an empty one
    // look the same to the caller.
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Creates the parent folders first, so a test can plant a file before the store has made its
    // folder. The return type must stay void because ASSERT_TRUE returns from the function; a
    // failure there leaves this helper but not the calling test. The QFile closes at the end of
    // the scope, so the bytes are written out before the store reads them.
    static void write(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // An index past the recorded messages gives a null string, so the comparison fails with
    // readable output instead of reading out of range.
    QString shown(size_t i = 0) const { return box.shown().size() > i ? box.shown()[i].message : QString(); }

    TestContext ctx;
    MsgBoxRecorder box;
};

// The units digit picks the format, 1 for .bin and 2 for .xml, and the tens digit picks the
// folder. Code 3 is left out because it goes to the WinProp table and not to a file.
const int kFileCodes[] = {1, 2, 11, 12, 21, 22, 31, 32};

} // namespace

TEST_F(PropertyStore, RoundTripsEveryKindInEveryFileStoreAtItsPlace) {
    const std::pair<int, const char*> places[] = {
        {1, "appdata/ajustor/frmTeste.bin"},
        {2, "appdata/ajustor/frmTeste.xml"},
        {11, "wintemp/ajustor/frmTeste.bin"},
        {12, "wintemp/ajustor/frmTeste.xml"},
        {21, "sys/frmTeste.bin"},
        {22, "sys/frmTeste.xml"},
        {31, "sys/Temp/frmTeste.bin"},
        {32, "sys/Temp/frmTeste.xml"},
    };
    for (const auto& [code, place] : places) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(SaveProperty("frmTeste", "Window height", Value(12.7), code));
        ASSERT_TRUE(SaveProperty("frmTeste", "chkAuto", Value(true), code));
        ASSERT_TRUE(SaveProperty("frmTeste", "Data", Value(QDate(2024, 3, 5)), code));
        ASSERT_TRUE(SaveProperty("frmTeste", "Texto", Value("d'Ávila | \"x\""), code));
        ASSERT_TRUE(SaveProperty("frmTeste", "Window height", Value(480), code)); // replaces, no second row
        EXPECT_TRUE(QFile::exists(file(place)));

        // The kind already held by each variable decides what the stored text is turned into, so
        // each starts with a value of the wanted kind. The braces around QDate() matter: with
        // parentheses the line would declare a function named date.
        Value number(0.0), flag(false), date{QDate()}, text("");
        ASSERT_TRUE(RetrieveProperty("frmTeste", "Window height", number, code));
        ASSERT_TRUE(RetrieveProperty("frmTeste", "chkAuto", flag, code));
        ASSERT_TRUE(RetrieveProperty("frmTeste", "Data", date, code));
        ASSERT_TRUE(RetrieveProperty("frmTeste", "Texto", text, code));
        // The first save stored 12.7 and the later one 480, so 480 shows the replacement. It was
        // saved as an integer but comes back as a floating value, because the variable held 0.0.
        EXPECT_EQ(number, Value(480.0));
        EXPECT_EQ(flag, Value(true));
        EXPECT_EQ(date, Value(QDate(2024, 3, 5)));
        EXPECT_EQ(text, Value("d'Ávila | \"x\""));
    }
    EXPECT_TRUE(box.shown().empty());
    const auto rows = XmlPropertyFile::parse(read(file("appdata/ajustor/frmTeste.xml")));
    ASSERT_TRUE(rows);
    // Five saves under four different names leave four rows; a fifth row would mean the second
    // height was appended.
    EXPECT_EQ(rows->size(), 4);
    EXPECT_TRUE(read(file("appdata/ajustor/frmTeste.bin")).contains("Window height=480|N"));
}

TEST_F(PropertyStore, RoundingAndTypeLetterInTheFile) {
    ASSERT_TRUE(SaveProperty("w", "n", Value(12.7), 1));
    ASSERT_TRUE(SaveProperty("w", "b", Value(true), 1));
    // Each line is name, equals sign, text, bar and type letter, with CRLF endings and names in
    // the order first saved. 12.7 is rounded on saving, so 13 is what any later retrieve sees.
    EXPECT_EQ(read(file("appdata/ajustor/w.bin")), "[Init]\r\nn=13|N\r\nb=Yes|L\r\n");
    Value n(0);
    ASSERT_TRUE(RetrieveProperty("w", "n", n, 1));
    EXPECT_EQ(n, Value(qint64(13)));
}

TEST_F(PropertyStore, NeverSavedGivesEmptyValuesInEveryStore) {
    for (int code : kFileCodes) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(SaveProperty("w", "other", Value("x"), code)); // the file exists, the key does not
        // The variables start with non-empty values, so a retrieve that reported success without
        // touching them would be caught below. A property that was never saved counts as success
        // with the empty value of the variable's kind.
        Value number(7.0), date(QDate(2020, 1, 1)), flag(true), text("old");
        ASSERT_TRUE(RetrieveProperty("w", "missing", number, code));
        ASSERT_TRUE(RetrieveProperty("w", "missing", date, code));
        ASSERT_TRUE(RetrieveProperty("never", "missing", flag, code)); // no file at all
        ASSERT_TRUE(RetrieveProperty("w", "missing", text, code));
        EXPECT_EQ(number, Value(0.0));
        EXPECT_EQ(date, Value(QDate()));
        EXPECT_EQ(flag, Value(false));
        EXPECT_EQ(text, Value(""));
    }
}

TEST_F(PropertyStore, CodesKeepSeparateFilesAndUnknownCodesMeanTwo) {
    ASSERT_TRUE(SaveProperty("w", "p", Value("one"), 1));
    Value v("");
    ASSERT_TRUE(RetrieveProperty("w", "p", v, 2));
    EXPECT_EQ(v, Value(""));
    // Code 5 is no known store, so this lands in the XML file of code 2 and leaves the "one" saved
    // under code 1 alone.
    ASSERT_TRUE(SaveProperty("w", "p", Value("five"), 5));
    // Text "1" is not taken as the number 1: it falls back to 2 and so reads "five", not "one".
    // The null value and the fractional 2.5 fall back in the same way.
    for (const Value& code : {Value(2), Value(5), Value(), Value("1"), Value(2.5)}) {
        Value read("");
        ASSERT_TRUE(RetrieveProperty("w", "p", read, code));
        EXPECT_EQ(read, Value("five")) << code.textForm().toStdString();
    }
    ASSERT_TRUE(RetrieveProperty("w", "p", v, 1));
    EXPECT_EQ(v, Value("one"));
}

TEST_F(PropertyStore, IniFileKeepsTheRestOfTheFile) {
    const QString path = file("appdata/ajustor/w.bin");
    write(path, "; kept\r\n[Other]\r\nx=1\r\n\r\n[Init]\r\np=old|C\r\n");
    ASSERT_TRUE(SaveProperty("w", "p", Value("new"), 1));
    ASSERT_TRUE(SaveProperty("w", "q", Value(1), 1));
    // The comment, the other section and the blank line survive byte for byte. The existing p is
    // replaced where it stood, and the new q goes to the end of the [Init] section.
    EXPECT_EQ(read(path), "; kept\r\n[Other]\r\nx=1\r\n\r\n[Init]\r\np=new|C\r\nq=1|N\r\n");
}

TEST_F(PropertyStore, StoredTextWithoutTypeLetterIsTakenWhole) {
    // A bar splits the text only when a type letter follows it. "abc" has no bar and "x|" has
    // nothing after it, so both are taken whole, while "|C" is an empty text of type C.
    write(file("appdata/ajustor/w.bin"), "[Init]\r\na=abc\r\nb=x|\r\nc=|C\r\n");
    Value a(""), b(""), c("");
    ASSERT_TRUE(RetrieveProperty("w", "a", a, 1));
    ASSERT_TRUE(RetrieveProperty("w", "b", b, 1));
    ASSERT_TRUE(RetrieveProperty("w", "c", c, 1));
    EXPECT_EQ(a, Value("abc"));
    EXPECT_EQ(b, Value("x|"));
    EXPECT_EQ(c, Value(""));
}

TEST_F(PropertyStore, WithoutContextNothingHappens) {
    // With no current context both calls return false without a message, and the variable keeps
    // its 5.0 instead of being emptied.
    setAjustor(nullptr);
    Value v(5.0);
    EXPECT_FALSE(SaveProperty("w", "p", Value(1), 1));
    EXPECT_FALSE(RetrieveProperty("w", "p", v, 2));
    EXPECT_EQ(v, Value(5.0));
    EXPECT_TRUE(box.shown().empty());
    EXPECT_FALSE(QDir(file("appdata/ajustor")).exists());
    // The checks above are EXPECTs, which do not leave the function, so this line is reached even
    // when one of them fails. An ASSERT added before it could leave later code without a context.
    setAjustor(&ctx);
}

TEST_F(PropertyStore, EmptyFolderShowsTheFolderMessage) {
    // Codes 11 and 12 both resolve through this folder, so clearing it makes the save and the
    // retrieve fail alike, each with one message.
    ctx.WinTempDir.clear();
    Value v("");
    EXPECT_FALSE(SaveProperty("frmX", "Position", Value("1,2"), 11));
    EXPECT_FALSE(RetrieveProperty("frmX", "Position", v, 12));
    ASSERT_EQ(box.shown().size(), 2u);
    const QString expected =
        FormatText("Problema ao definir diretório.\\nPropriedade \"Position\" da tela \"frmX\"");
    EXPECT_EQ(box.shown()[0].message, expected);
    EXPECT_EQ(box.shown()[1].message, expected);
    EXPECT_EQ(box.shown()[0].dialogType, 16);
    EXPECT_EQ(box.shown()[0].title, "Atenção");
}

TEST_F(PropertyStore, UnwritableFolderReportsTheSaveMessage) {
    // A file where the folder should be: nothing can be written below it.
    write(file("appdata/ajustor"), "not a folder");
    for (int code : {1, 2}) {
        // Cleared on each pass so that the count below belongs to one code alone.
        box.clear();
        EXPECT_FALSE(SaveProperty("frmX", "Window width", Value(640), code));
        ASSERT_EQ(box.shown().size(), 1u) << code;
        EXPECT_TRUE(box.shown()[0].message.startsWith(
            FormatText("Erro alterando propriedade \"Window width\" da tela \"frmX\"")))
            << box.shown()[0].message.toStdString();
        EXPECT_EQ(box.shown()[0].dialogType, 16);
    }
}

TEST_F(PropertyStore, UnreadableFilesFailWithTheirMessageAndAreNotOverwritten) {
    const QString xml = file("appdata/ajustor/frmX.xml");
    // Well-formed XML, but the row has neither a name nor a property element, so the file is
    // refused as a whole rather than read as having no match.
    const QByteArray broken = "<properties><row><value>1</value><type>N</type></row></properties>";
    write(xml, broken);
    Value v(0);
    EXPECT_FALSE(RetrieveProperty("frmX", "p", v, 2));
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(shown(0), "Problema ao abrir o arquivo \"" + xml + "\"");
    // The save has to fail as well, instead of starting a new file over one it could not read. The
    // bytes are compared below to prove it.
    EXPECT_FALSE(SaveProperty("frmX", "p", Value(1), 2));
    ASSERT_EQ(box.shown().size(), 2u);
    EXPECT_TRUE(shown(1).startsWith(
        FormatText("Erro criando cursor de propriedades para a propriedade \"p\" da tela \"frmX\".")));
    EXPECT_EQ(read(xml), broken);

    write(xml, "<properties><row><name>frmX</name>"); // cut short
    EXPECT_FALSE(RetrieveProperty("frmX", "p", v, 2));

    const QString bin = file("appdata/ajustor/frmX.bin");
    // The length is given because the literal contains zero bytes: 8 for the section line, 5 for
    // p=1|N and 3 zeros make 16. Without it the array would end at the first zero, after 13 bytes,
    // and the file would be a valid one.
    write(bin, QByteArray("[Init]\r\np=1|N\0\0\0", 16));
    box.clear();
    EXPECT_FALSE(RetrieveProperty("frmX", "p", v, 1));
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(shown(0).startsWith(FormatText("Erro recuperando propriedade \"p\" da tela \"frmX\"")));
    EXPECT_FALSE(SaveProperty("frmX", "p", Value(2), 1));
    EXPECT_EQ(read(bin), QByteArray("[Init]\r\np=1|N\0\0\0", 16));
}

TEST_F(PropertyStore, XmlRowsMatchOnTrimmedNamesAndKeepOtherWindows) {
    write(file("appdata/ajustor/w.xml"),
          "<properties>"
          "<row><name> w </name><property> p </property><value>old</value><type>C</type></row>"
          "<row><name>other</name><property>p</property><value null=\"true\"/><type>C</type></row>"
          "</properties>");
    Value v("");
    ASSERT_TRUE(RetrieveProperty("w", "p", v, 2));
    EXPECT_EQ(v, Value("old"));
    ASSERT_TRUE(SaveProperty("w", "p", Value("new"), 2));
    const auto rows = XmlPropertyFile::parse(read(file("appdata/ajustor/w.xml")));
    ASSERT_TRUE(rows);
    // The save found the row despite the blanks around its names, so it replaced that row and
    // added none. The other window's row keeps its place and its null value, which a retrieve
    // turns into empty text.
    ASSERT_EQ(rows->size(), 2);
    EXPECT_EQ((*rows)[0].value, QString("new"));
    EXPECT_EQ((*rows)[1].name, "other");
    EXPECT_EQ((*rows)[1].value, std::nullopt);
    ASSERT_TRUE(RetrieveProperty("other", "p", v, 2));
    EXPECT_EQ(v, Value(""));
}

TEST_F(PropertyStore, WindowNamesCannotLeaveTheFolder) {
    ASSERT_TRUE(SaveProperty("../../escape", "p", Value(1), 1));
    ASSERT_TRUE(SaveProperty("..", "p", Value(1), 2));
    EXPECT_FALSE(QFile::exists(file("escape.bin")));
    // Hidden entries are included because a name that begins with a dot is hidden on Unix and
    // would be missing from the list.
    QStringList inside = QDir(file("appdata/ajustor")).entryList(QDir::Files | QDir::Hidden);
    inside.sort();
    // Slashes become underscores, so the path parts end up inside one file name, and the name made
    // of two dots becomes three underscores.
    EXPECT_EQ(inside, (QStringList{".._.._escape.bin", "___.xml"}));
}

TEST_F(PropertyStore, ControlSourceFlagFollowsTheControlsDataSource) {
    // An absent ControlSource and an empty one are different cases: the first leaves the caller's
    // flag alone, the second sets it to false.
    QObject withSource, withoutSetting, emptySource;
    withSource.setProperty("ControlSource", "curItens.codigo");
    emptySource.setProperty("ControlSource", "");
    setObjectPathResolver([&](const QString& path) -> QObject* {
        if (path == "w.txtcodigo")
            return &withSource;
        if (path == "w.txtplain")
            return &withoutSetting;
        if (path == "w.txtempty")
            return &emptySource;
        return nullptr;
    });
    // Creates the file with a longer name that begins like the one looked up next. The lookup of
    // w.txtcodigo must still count as not found.
    ASSERT_TRUE(SaveProperty("w", "w.txtcodigo.saved", Value("x"), 2));
    struct Case {
        const char* property;
        bool before;
        bool after;
    };
    const Case cases[] = {
        {"w.txtcodigo", false, true}, // never saved, source set: take the source
        {"w.txtempty", true, false},  // never saved, empty source
        {"w.txtplain", true, true},   // no data-source setting: left as it was
        {"w.unknown", false, false},  // no such control: left as it was
    };
    for (const Case& c : cases) {
        // The flag is both input and output, so each case gives its starting value to tell "set"
        // from "left as it was".
        bool flag = c.before;
        Value v("");
        ASSERT_TRUE(RetrieveProperty("w", c.property, v, 2, &flag));
        EXPECT_EQ(flag, c.after) << c.property;
    }
    ASSERT_TRUE(SaveProperty("w", "w.txtcodigo", Value("123"), 2));
    bool flag = true;
    Value v("");
    ASSERT_TRUE(RetrieveProperty("w", "w.txtcodigo", v, 2, &flag));
    EXPECT_FALSE(flag); // found: the stored value wins
}
