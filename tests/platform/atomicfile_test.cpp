/*
 * Tests that replaceFileAtomically leaves a file with its old or its new content and nothing in
 * between. The new content goes into a sibling at atomicTemporaryPath, which then takes the file's
 * place by a rename. The tests therefore plant leftovers at that path, make single steps fail and
 * kill a writing process, and afterwards compare the content and list the folder to find a sibling
 * left behind.
 */
#include "platform/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace ajustor::platform;

namespace {

// A file that cannot be opened reads as empty, so comparisons here use content that is not empty.
QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList entries(const QString& dir) {
    // Hidden and System bring in dot files and broken links, which a plain listing would leave
    // out. Folders are not listed.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

TEST(AtomicFile, WritesNewFileAndReplacesOldOne) {
    QTemporaryDir dir;
    const QString path = dir.filePath("frmCrash.bin");
    ASSERT_TRUE(replaceFileAtomically(path, "old"));
    EXPECT_EQ(contentOf(path), "old");
    ASSERT_TRUE(replaceFileAtomically(path, "new"));
    EXPECT_EQ(contentOf(path), "new");
    EXPECT_EQ(entries(dir.path()), QStringList{"frmCrash.bin"});
}

TEST(AtomicFile, StaleSiblingOfAKilledWriteIsReplacedByTheNextWrite) {
    QTemporaryDir dir;
    const QString path = dir.filePath("values.reg");
    ASSERT_TRUE(replaceFileAtomically(path, "old"));
    // The sibling's path depends on the target's path alone, so a leftover lies exactly where the
    // next write needs its own.
    QFile stale(atomicTemporaryPath(path));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // Far longer than the new content: a write over it without truncation would leave a tail of x.
    stale.write(QByteArray(100000, 'x'));
    stale.close();
    stale.setPermissions(QFileDevice::ReadOwner); // even a read-only one

    ASSERT_TRUE(replaceFileAtomically(path, "new"));
    EXPECT_EQ(contentOf(path), "new");
    EXPECT_EQ(entries(dir.path()), QStringList{"values.reg"});
}

TEST(AtomicFile, StaleSiblingThatIsALinkIsNotWrittenThrough) {
    QTemporaryDir dir;
    const QString path = dir.filePath("values.reg");
    const QString other = dir.filePath("other");
    ASSERT_TRUE(replaceFileAtomically(other, "untouched"));
    // Opening the sibling's path for writing would follow this link and overwrite the other file,
    // so the link itself has to be removed first.
    ASSERT_TRUE(QFile::link(other, atomicTemporaryPath(path)));
    ASSERT_TRUE(replaceFileAtomically(path, "new"));
    EXPECT_EQ(contentOf(path), "new");
    EXPECT_EQ(contentOf(other), "untouched");
    EXPECT_EQ(entries(dir.path()), (QStringList{"other", "values.reg"}));
}

TEST(AtomicFile, KeepsPermissionsAndFollowsLinks) {
    QTemporaryDir dir;
    const QString real = dir.filePath("real.xml");
    const QString link = dir.filePath("link.xml");
    ASSERT_TRUE(replaceFileAtomically(real, "old"));
    ASSERT_TRUE(QFile::setPermissions(real, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // Read back rather than taken from the line above, because on Unix permissions() also reports
    // the current user's flags.
    const QFileDevice::Permissions before = QFile::permissions(real);
    ASSERT_TRUE(QFile::link(real, link));
    // A rename straight onto the link would replace the link with a plain file and leave the real
    // one old.
    ASSERT_TRUE(replaceFileAtomically(link, "new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contentOf(real), "new");
    EXPECT_EQ(QFile::permissions(real), before);
}

TEST(AtomicFile, FailureLeavesOldContentAndNoSibling) {
    QTemporaryDir dir;
    const QString path = dir.filePath("LogErros.txt");
    ASSERT_TRUE(replaceFileAtomically(path, "old"));
    // A folder in the way of the rename makes the last step fail.
    const QString blocked = dir.filePath("blocked");
    ASSERT_TRUE(QDir().mkpath(blocked + "/inside"));
    QString error;
    EXPECT_FALSE(replaceFileAtomically(blocked, "new", &error));
    EXPECT_FALSE(error.isEmpty());
    // By now the sibling has been written in full, so the failed rename has to delete it.
    EXPECT_FALSE(QFile::exists(atomicTemporaryPath(blocked)));
    // Here the failure comes earlier: without the folder the sibling cannot even be created.
    EXPECT_FALSE(replaceFileAtomically(dir.filePath("missing/LogErros.txt"), "new", &error));
    EXPECT_EQ(contentOf(path), "old");
    EXPECT_EQ(entries(dir.path()), QStringList{"LogErros.txt"});
}

TEST(AtomicFile, ContentInPiecesAndAProducerThatFails) {
    QTemporaryDir dir;
    const QString path = dir.filePath("erros.LOG");
    // The producer hands over its pieces in order, and && stops it at the first piece the sink
    // refuses. An empty piece is accepted and adds nothing.
    ASSERT_TRUE(replaceFileAtomically(path, [](const ContentSink& sink) {
        return sink("primeira ") && sink(QByteArray()) && sink("e segunda");
    }));
    EXPECT_EQ(contentOf(path), "primeira e segunda");
    // The content cannot be produced whole: the file keeps what it held.
    QString error;
    // The sink has taken "meia" when the producer reports failure, so that part must not reach the
    // file.
    EXPECT_FALSE(replaceFileAtomically(
        path, [](const ContentSink& sink) { return sink("meia") && false; }, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(contentOf(path), "primeira e segunda");
    EXPECT_EQ(entries(dir.path()), QStringList{"erros.LOG"});
}

// Kills a writer at random moments: the file always holds the old or the new
// content, and the next write leaves nothing beside it.
TEST(AtomicFile, KilledWriterLeavesOldOrNewContentAndNoLitterAfterNextWrite) {
    QTemporaryDir dir;
    const QString path = dir.filePath("frmCrash.bin");
    // The contents differ in both length and letter, so a cut or mixed file equals neither of
    // them.
    const QByteArray oldContent(256 * 1024, 'o');
    const QByteArray newContent(300 * 1024, 'n');
    // A fixed seed repeats the same delays in each run, though the point a write has reached at
    // the kill still varies.
    std::mt19937 random(13);
    for (int round = 0; round < 40; ++round) {
        ASSERT_TRUE(replaceFileAtomically(path, oldContent));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child loops until it is killed and so cannot fall through into the rest of the test.
        if (child == 0) {
            for (;;)
                replaceFileAtomically(path, newContent);
        }
        // Waits 0 to 19999 microseconds, so a kill can come before the first replacement or in the
        // middle of a later one.
        usleep(random() % 20000);
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone; before that it could still change the file being
        // read.
        waitpid(child, &status, 0);
        const QByteArray now = contentOf(path);
        EXPECT_TRUE(now == oldContent || now == newContent)
            << "round " << round << ": " << now.size() << " bytes";
        // The kill may have left a half-written sibling, which this write has to take over.
        ASSERT_TRUE(replaceFileAtomically(path, oldContent));
        EXPECT_EQ(entries(dir.path()), QStringList{"frmCrash.bin"}) << "round " << round;
    }
}
