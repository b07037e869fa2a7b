// The encoding of initialization files: Windows-1252 whenever the text
// allows (what the system's profile functions read on the store's
// computers), UTF-8 otherwise; a file that is valid UTF-8 (written by
// earlier versions) reads as UTF-8, any other as Windows-1252.
#include "platform/inifile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ajustor::platform;

namespace {

QString fileWith(const QTemporaryDir& dir, const QByteArray& bytes) {
    // The bytes go in unchanged, so the test decides the encoding. The file is flushed and closed
    // when f goes out of scope.
    const QString path = dir.filePath("w.ini");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    // The marker keeps a file that cannot be opened apart from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

TEST(IniEncoding, FilesAreWrittenInWindows1252WhenTheTextAllows) {
    const QString cedilha = QString::fromUtf8("Configura\xC3\xA7\xC3\xA3o");
    // U+2192 has no place in Windows-1252, so this value forces UTF-8.
    const QString arrow = QString::fromUtf8("\xE2\x86\x92");
    // The UTF-8 case without such a character is the two-letter text U+00C3 U+00A9. In the code
    // page it would be the bytes C3 A9, which are also valid UTF-8 for one é, so the next read
    // would give another text. Written as C3 83 C2 A9 it reads back as it was. The byte 81, which
    // the code page leaves unassigned, has to survive a rewrite too.
    const struct Case {
        const char* what;
        QByteArray before;
        QString key;
        QString value;
        QByteArray after;
    } cases[] = {
        {"a new file", "", "Texto", cedilha, "[Init]\r\nTexto=Configura\xE7\xE3o\r\n"},
        {"a file of earlier versions in UTF-8 is taken whole into the code page",
         "[Init]\r\nA=Se\xC3\xA7\xC3\xA3o\r\n", "Texto", cedilha,
         "[Init]\r\nA=Se\xE7\xE3o\r\nTexto=Configura\xE7\xE3o\r\n"},
        {"a file the system wrote keeps its bytes", "[Init]\r\nA=Se\xE7\xE3o \x80 \x81\r\n", "B", "1",
         "[Init]\r\nA=Se\xE7\xE3o \x80 \x81\r\nB=1\r\n"},
        {"a character beyond the code page takes the whole file into UTF-8", "[Init]\r\nA=Se\xE7\xE3o\r\n",
         "Seta", arrow, "[Init]\r\nA=Se\xC3\xA7\xC3\xA3o\r\nSeta=\xE2\x86\x92\r\n"},
        {"back into the code page once that character is gone",
         "[Init]\r\nA=Se\xC3\xA7\xC3\xA3o\r\nSeta=\xE2\x86\x92\r\n", "Seta", "-",
         "[Init]\r\nA=Se\xE7\xE3o\r\nSeta=-\r\n"},
        {"a text whose bytes in the code page would read as UTF-8", "[Init]\r\nA=1\r\n", "Texto",
         QString::fromUtf8("\xC3\x83\xC2\xA9"), "[Init]\r\nA=1\r\nTexto=\xC3\x83\xC2\xA9\r\n"},
        {"a file marked as UTF-8 stays UTF-8", "\xEF\xBB\xBF[Init]\r\nA=1\r\n", "Texto", cedilha,
         "\xEF\xBB\xBF[Init]\r\nA=1\r\nTexto=Configura\xC3\xA7\xC3\xA3o\r\n"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = fileWith(dir, c.before);
        QString before;
        // A missing key is no failure: the new file has no A, so the empty default is read here
        // and again at the end.
        ASSERT_TRUE(readProfileString("Init", "A", "", before, path)) << c.what;
        ASSERT_TRUE(writeProfileString("Init", c.key, c.value, path)) << c.what;
        // Comparing the whole file also checks the CR LF line ends and that a new key goes after
        // the existing ones.
        EXPECT_EQ(fileBytes(path), c.after) << c.what;
        QString out;
        ASSERT_TRUE(readProfileString("Init", c.key, "", out, path));
        EXPECT_EQ(out, c.value) << c.what;
        ASSERT_TRUE(readProfileString("Init", "A", "", out, path));
        EXPECT_EQ(out, before) << c.what; // the other value reads as it did
    }
}

TEST(IniEncoding, FilesReadInTheirOwnEncoding) {
    // The c and a of the word are written as \x63\x61 because a hex escape takes in every hex
    // digit that follows: \xBA followed by plain ca would be read as one oversized number.
    const struct Case {
        const char* what;
        QByteArray bytes;
        QString value;
    } cases[] = {
        {"UTF-8 of earlier versions", "[Se\xC3\xA7\xC3\xA3o]\nA=A\xC3\xA7\xC3\xBA\x63\x61r\n", "Açúcar"},
        {"Windows-1252 of the system's writer", "[Se\xE7\xE3o]\nA=A\xE7\xFA\x63\x61r\n", "Açúcar"},
        {"the code page's own characters", "[Se\xE7\xE3o]\nA=\x80 \x93x\x94 \x85\n", "€ “x” …"},
        // One byte that is no UTF-8 makes the whole file Windows-1252.
        {"mixed", "[Se\xE7\xE3o]\nA=\xC3\xA7\n", "Ã§"},
    };
    // In the mixed case C3 A7 alone would be a valid ç, but E7 E3 in the section name is not
    // UTF-8, so the value reads as the two characters Ã and §.
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = fileWith(dir, c.bytes);
        QString out;
        // The section name has accents, so it is found just when the file was decoded correctly.
        // The key is asked for in lower case although the file has A.
        ASSERT_TRUE(readProfileString("Seção", "a", "", out, path)) << c.what;
        EXPECT_EQ(out, c.value) << c.what;
        // Matching Ç with ç and Ã with ã takes more than ASCII case folding.
        ASSERT_TRUE(readProfileString("SEÇÃO", "A", "", out, path)) << c.what; // any letter case
        EXPECT_EQ(out, c.value) << c.what;
    }
}

// A folder where the file should be is a failure, not an empty file.
TEST(IniFiles, AFolderIsNoFile) {
    QTemporaryDir dir;
    QString out, error;
    // The path is the temporary folder itself; falling back to the default here would hide a wrong
    // path from the caller.
    EXPECT_FALSE(readProfileString("Init", "A", "", out, dir.path(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(writeProfileString("Init", "A", "1", dir.path(), &error));
}

} // namespace
