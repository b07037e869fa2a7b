/*
 * Checks the INI store on two levels: IniDocument, which edits bytes in memory, and the profile
 * functions, which read and write whole files through a path. The common rule is the round trip:
 * an entry that is written must read back equal, and one that could not is refused with an error
 * and leaves the file as it was. Exact bytes are compared where the layout matters, such as line
 * endings, quotes and comments. The file tests work in temporary folders of their own.
 */
#include "platform/inifile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ajustor::platform;

namespace {

// One parse, one change, and the bytes that result. The content before must be one that parse
// accepts.
QByteArray written(const QByteArray& before, const QString& section, const QString& key,
                   const QString& value) {
    auto doc = IniDocument::parse(before);
    EXPECT_TRUE(doc.has_value());
    doc->setValue(section, key, value);
    return doc->toBytes();
}

} // namespace

TEST(IniDocument, WritesKeepEverythingElseByteForByte) {
    struct Case {
        const char* name;
        QByteArray before;
        const char* section;
        const char* key;
        const char* value;
        QByteArray after;
    };
    // An empty file gets CRLF, while the others keep the line ending they already use. A replaced
    // line takes the caller's spelling of the key and loses the blanks around the equals sign:
    // "POSITION = old" becomes "Position=new". A last line without an ending gets one before the
    // new key, or both would run together.
    const Case cases[] = {
        {"new file gets section with CRLF", "", "Init", "Position", "1,2|C", "[Init]\r\nPosition=1,2|C\r\n"},
        {"replaces key in any case, keeps comments",
         "; top\r\n[init]\r\n; note\r\nPOSITION = old\r\nOther=x\r\n", "Init", "Position", "new",
         "; top\r\n[init]\r\n; note\r\nPosition=new\r\nOther=x\r\n"},
        {"adds key before the blank line that ends the section", "[Init]\nA=1\n\n[Other]\nB=2\n", "Init", "C",
         "3", "[Init]\nA=1\nC=3\n\n[Other]\nB=2\n"},
        {"same key in another section untouched", "[Other]\nA=1\n", "Init", "A", "2",
         "[Other]\nA=1\n[Init]\nA=2\n"},
        {"last line without line ending", "[Init]\nA=1", "Init", "B", "2", "[Init]\nA=1\nB=2\n"},
        {"commented-out key is not the key", "[Init]\n;A=1\n", "Init", "A", "2", "[Init]\n;A=1\nA=2\n"},
        {"bytes that are not UTF-8 survive", "[X]\nk=\xE9\xE7\n[Init]\nA=1\n", "Init", "A", "2",
         "[X]\nk=\xE9\xE7\n[Init]\nA=2\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(written(c.before, c.section, c.key, c.value), c.after) << c.name;
}

TEST(IniDocument, ReadsValuesAsTheSystemReaderDoes) {
    // The byte order mark comes before the first bracket and must be skipped for [Init] to be
    // found. Quotes go only as a matching pair, so the single one in D stays part of the value.
    const auto doc =
        IniDocument::parse("\xEF\xBB\xBF[Init]\r\nA =  padded  \r\nB=\"quoted\"\r\nC='x'\r\nD=\"half\r\n"
                           "[Next]\r\nE=5\r\n");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->value("init", "a"), QString("padded"));
    EXPECT_EQ(doc->value("Init", "B"), QString("quoted"));
    EXPECT_EQ(doc->value("Init", "C"), QString("x"));
    EXPECT_EQ(doc->value("Init", "D"), QString("\"half"));
    // E stands in the next section: a lookup ends at the following header.
    EXPECT_EQ(doc->value("Init", "E"), std::nullopt);
    EXPECT_EQ(doc->value("Next", "E"), QString("5"));
    EXPECT_EQ(doc->value("Missing", "A"), std::nullopt);
}

TEST(IniDocument, BinaryContentIsNotParsed) {
    // The length 12 takes in the 11 bytes of text and one zero byte. Without it the array would
    // end before the zero.
    EXPECT_FALSE(IniDocument::parse(QByteArray("[Init]\nA=1\n\0\0", 12)));
}

TEST(ProfileFiles, ReadWriteAndFailures) {
    QTemporaryDir dir;
    const QString path = dir.filePath("w.bin");
    QString out = "untouched";
    // A file that does not exist yet is no failure: the read succeeds and gives the default.
    ASSERT_TRUE(readProfileString("Init", "A", "dflt", out, path));
    EXPECT_EQ(out, "dflt");
    ASSERT_TRUE(writeProfileString("Init", "A", "1|N", path));
    ASSERT_TRUE(writeProfileString("Init", "B", "x|C", path));
    ASSERT_TRUE(readProfileString("Init", "A", "", out, path));
    EXPECT_EQ(out, "1|N");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"w.bin"}); // no temporary file left

    QString error;
    // A line break in the value would start a new line in the file. It is refused, and the earlier
    // value stays.
    EXPECT_FALSE(writeProfileString("Init", "A", "two\nlines", path, &error));
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(readProfileString("Init", "A", "", out, path));
    EXPECT_EQ(out, "1|N");

    QFile bad(dir.filePath("bad.bin"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray("[Init]\0A=1", 10));
    bad.close();
    // A file with a zero byte fails both ways, unlike a missing one, so a write does not replace
    // content that could not be parsed.
    EXPECT_FALSE(readProfileString("Init", "A", "", out, bad.fileName(), &error));
    EXPECT_FALSE(writeProfileString("Init", "A", "2", bad.fileName(), &error));

    EXPECT_FALSE(writeProfileString("Init", "A", "1", dir.filePath("no/such/folder/x.bin"), &error));
}

// Values that the reader would trim or unquote are written in quotes, so
// they read back unchanged; other values are written as they are.
TEST(ProfileFiles, ValuesReadBackUnchanged) {
    // The reader takes one pair of quotes away, so a value that has its own pair gets a second one
    // around it. A lone opening quote or quotes in the middle would not be taken, and those values
    // are written bare.
    const std::pair<const char*, QByteArray> cases[] = {
        {"plain", "K=plain\r\n"},
        {"  both  ", "K=\"  both  \"\r\n"},
        {"\"quoted\"", "K=\"\"quoted\"\"\r\n"},
        {"'single'", "K=\"'single'\"\r\n"},
        {"\"open", "K=\"open\r\n"},
        {"a \"b\" c", "K=a \"b\" c\r\n"},
        {"", "K=\r\n"},
    };
    for (const auto& [value, line] : cases) {
        // A new folder for each value, so that the whole file can be compared.
        QTemporaryDir dir;
        const QString path = dir.filePath("w.bin");
        ASSERT_TRUE(writeProfileString("Init", "K", value, path)) << value;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "[Init]\r\n" + line) << value;
        QString out;
        ASSERT_TRUE(readProfileString("Init", "K", "dflt", out, path));
        EXPECT_EQ(out, value);
    }
}

TEST(ProfileFiles, LeadingByteOrderMarkOfANameOrValueIsKept) {
    // Found by fuzzing: a key "\t\uFEFF!\\" was written and never found again.
    const QString bom = QString(QChar(0xFEFF));
    const std::pair<QString, QString> entries[] = {
        {"\t" + bom + "!\\", ""},
        {"K", bom + "valor"},
        {"K", " " + bom + " "},
    };
    for (const auto& [key, value] : entries) {
        QTemporaryDir dir;
        const QString path = dir.filePath("w.bin");
        // Both sections go into the same file, so the second write has to parse what the first one
        // left.
        for (const QString& section : {QString("Init"), bom + "Init"}) {
            ASSERT_TRUE(writeProfileString(section, key, value, path)) << key.toStdString();
            QString out;
            ASSERT_TRUE(readProfileString(section, key, "absent", out, path));
            EXPECT_EQ(out, value) << key.toStdString();
        }
    }
}

// What the file could not give back is refused, and the file stays readable.
TEST(ProfileFiles, EntriesThatCannotReadBackAreRefused) {
    QTemporaryDir dir;
    const QString path = dir.filePath("w.bin");
    // This entry is the witness: it is read again after each refusal to show that the file still
    // parses and kept its value.
    ASSERT_TRUE(writeProfileString("Init", "A", "1", path));
    // A lone surrogate has no UTF-8 form. As keys, "; K" would read as a comment, "[K]" as a
    // section header, and blanks alone would be trimmed to nothing. The lengths passed to
    // fromUtf16 keep the zero characters in the text.
    const std::pair<QString, QString> refused[] = {
        {"K", QString::fromUtf16(u"a\0b", 3)},
        {QString::fromUtf16(u"K\0", 2), "v"},
        {"K", QString(QChar(0xD800))},
        {"; K", "v"},
        {"[K]", "v"},
        {"  ", "v"},
        {"K", QString((1 << 20) - 1, 'x')},
    };
    for (const auto& [key, value] : refused) {
        QString error;
        EXPECT_FALSE(writeProfileString("Init", key, value, path, &error)) << key.toStdString();
        EXPECT_FALSE(error.isEmpty());
        QString out;
        ASSERT_TRUE(readProfileString("Init", "A", "", out, path));
        EXPECT_EQ(out, "1");
    }
    // The longest value accepted for this key: with "K=" the line has 2 + 1048574 = 1048576
    // characters, exactly 1 << 20. The refused one above is one longer.
    EXPECT_TRUE(writeProfileString("Init", "K", QString((1 << 20) - 2, 'x'), path));
}

TEST(ProfileFiles, SectionsThatCannotReadBackAreRefused) {
    QTemporaryDir dir;
    const QString path = dir.filePath("w.bin");
    ASSERT_TRUE(writeProfileString("Init", "A", "1", path));
    // A closing bracket is refused wherever it stands in the name, while an opening one is
    // accepted below.
    const QString refused[] = {
        QString::fromUtf16(u"Sec\0\0ao", 7), // found by fuzzing: the file then did not read at all
        "Se\nc",
        "Se\rc",
        "Se]c",
        "Sec]",
        QString(QChar(0xDC00)),
    };
    for (const QString& section : refused) {
        QString error;
        EXPECT_FALSE(writeProfileString(section, "K", "v", path, &error)) << section.toStdString();
        EXPECT_FALSE(error.isEmpty());
        QString out;
        ASSERT_TRUE(readProfileString("Init", "A", "", out, path));
        EXPECT_EQ(out, "1");
    }
    // Blanks at the edges and even an empty name are kept. The section's name is also its value,
    // so a read answered by another section would show.
    for (const QString section : {" Seção ", "[x", "a[b", ""}) {
        ASSERT_TRUE(writeProfileString(section, "K", section, path)) << section.toStdString();
        QString out;
        ASSERT_TRUE(readProfileString(section, "K", "absent", out, path));
        EXPECT_EQ(out, section);
    }
}
