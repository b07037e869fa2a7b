// The log text: the same text whether it stays in memory or moves to its
// temporary file, read whole or in pieces of whole characters.
#include "core/logtext.h"

#include "tests/support/qt_printers.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace ajustor;

// Every case runs the same steps and differs only in the memory limit, so the text must not depend
// on where it is kept.
TEST(LogText, SameTextInMemoryAndInItsFile) {
    // Two-, three- and four-byte characters; the second part is longer than
    // a piece read back (1 MB) and starts one byte off, so pieces end inside
    // a character unless they are cut before it.
    const QString small = QString::fromUtf8("ação € \U0001F600 fim\r\n");
    // Each repeat takes 2 + 3 + 4 = 9 bytes in UTF-8, so the part is 1,800,001 bytes long and
    // cannot come back in a single 1 MB piece.
    const QString large = "x" + QString::fromUtf8("ã€\U0001F600").repeated(200000);
    const struct {
        const char* name;
        qint64 limit;
        bool inFile;
    } cases[] = {
        {"in memory", qint64(64) * 1024 * 1024, false},
        {"moved to its file on the second append", qint64(small.toUtf8().size()) + 1, true},
        {"in its file from the first append", 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared outside the inner block so that the path can still be checked after the log is
        // destroyed.
        QString file;
        {
            LogText log(c.limit);
            EXPECT_TRUE(log.isEmpty());
            log.append(small);
            // Appending a null string must add nothing, which the comparison with small + large
            // confirms.
            log.append(QString());
            log.append(large);
            file = log.filePath();
            EXPECT_EQ(!file.isEmpty(), c.inFile);
            if (c.inFile) {
                EXPECT_TRUE(QFileInfo(file).isFile());
            }
            EXPECT_EQ(log.text(), small + large);

            QString joined;
            int pieces = 0;
            EXPECT_TRUE(log.forEachPiece([&](QStringView piece) {
                EXPECT_FALSE(piece.isEmpty());
                // In UTF-16 the emoji takes two units; a piece ending in the first of them would
                // hand the reader half a character.
                EXPECT_FALSE(piece.back().isHighSurrogate()) << "a character split between pieces";
                joined += piece;
                ++pieces;
                return true;
            }));
            EXPECT_EQ(joined, small + large);
            // In memory the whole text comes as one piece; only the file is read in several.
            EXPECT_EQ(pieces > 1, c.inFile);

            // Appending after a reading goes on at the end.
            log.append(QStringLiteral("depois"));
            EXPECT_EQ(log.text(), small + large + "depois");
            int calls = 0;
            // The callback returns false on its first call, since 1 < 1 does not hold. That stops
            // the reading and makes the result false.
            EXPECT_FALSE(log.forEachPiece([&](QStringView) { return ++calls < 1; })) << "stopped";

            log = QStringLiteral("log anterior");
            EXPECT_EQ(log.text(), "log anterior");
            // The new text is 12 bytes long. The limit of 1 sends it to a file, while the second
            // case, with a limit of 22, is back in memory after the assignment.
            EXPECT_EQ(!log.filePath().isEmpty(), c.limit < 12);
            log.clear();
            EXPECT_TRUE(log.isEmpty());
            EXPECT_EQ(log.text(), QString());
            EXPECT_TRUE(log.filePath().isEmpty());
            // With no text the callback is not called, so its false cannot turn the result into a
            // failure.
            EXPECT_TRUE(log.forEachPiece([](QStringView) { return false; })) << "nothing to read";
        }
        if (!file.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(file)) << "the temporary file goes with the log";
        }
    }
}

TEST(LogText, TemporaryFileIsTheUsersOnly) {
    // A limit of one byte sends the first append straight to the file.
    LogText log(1);
    log.append(QStringLiteral("create procedure dbo.segredo as select 1"));
    ASSERT_FALSE(log.filePath().isEmpty());
    EXPECT_TRUE(log.filePath().startsWith(QDir::tempPath()));
    const QFile::Permissions p = QFileInfo(log.filePath()).permissions();
    EXPECT_FALSE(p & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther));
}

TEST(LogText, SurrogatePairSplitBetweenAppends) {
    const QString emoji = QString::fromUtf8("\U0001F600");
    // Half a surrogate pair has no valid UTF-8 form by itself, so text encoded append by append
    // would lose it. Both the file and the memory form must join the halves when the second one
    // arrives.
    for (const qint64 limit : {qint64(1), LogText::kMemoryLimit}) {
        SCOPED_TRACE(limit);
        LogText log(limit);
        log.append(QString("a") + emoji[0]);
        EXPECT_FALSE(log.isEmpty());
        EXPECT_EQ(log.text(), QString("a") + emoji[0]) << "a half pair at the end is kept as it is";
        log.append(QString(emoji[1]) + "b");
        EXPECT_EQ(log.text(), "a" + emoji + "b");
        LogText half(limit);
        // A log that holds nothing but the half must still report that it has text.
        half.append(QString(emoji[0]));
        EXPECT_FALSE(half.isEmpty());
        EXPECT_EQ(half.text(), QString(emoji[0]));
    }
}
