// Where passwords come from: a file only its owner may read, a variable, a
// prompt once per server and user.
#include "cli/passwordsource.h"
#include "tests/support/qt_printers.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ajustor::cli;

namespace {

InventoryEntry entry(const QString& server, const QString& database, const QString& user = {}) {
    InventoryEntry e;
    e.server = server;
    e.database = database;
    e.user = user;
    return e;
}

// Each call replaces the same file, so a path from an earlier call then leads to the newest text
// and permissions.
QString passwordFile(QTemporaryDir& dir, const QByteArray& text, QFile::Permissions permissions) {
    const QString path = dir.filePath("senha");
    // A file left by an earlier call may be read-only, as the empty one below is, and opening it
    // for writing could then fail.
    QFile::remove(path);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    // Closing writes out the buffered text before the permissions are narrowed.
    f.close();
    EXPECT_TRUE(f.setPermissions(permissions));
    return path;
}

TEST(PasswordFile, OnlyAFileThatOnlyItsOwnerMayRead) {
    QTemporaryDir dir;
    const auto owner = QFile::ReadOwner | QFile::WriteOwner;
    QString error;
    // Just the first line counts, without its CR and LF; the blank before them is part of the
    // password and stays.
    EXPECT_EQ(readPasswordFile(passwordFile(dir, "s3gr3do \r\noutra linha", owner), &error), "s3gr3do ");
    // An empty file gives an empty password, which is a result and not a failure.
    EXPECT_EQ(readPasswordFile(passwordFile(dir, "", QFile::ReadOwner), &error), "");
    // Each case adds a single permission to the owner's two. Write and execute bits for others are
    // refused as well as read bits.
    for (const auto loose : {owner | QFile::ReadGroup, owner | QFile::ReadOther, owner | QFile::WriteGroup,
                             owner | QFile::ExeOther}) {
        error.clear();
        EXPECT_FALSE(readPasswordFile(passwordFile(dir, "s3gr3do", loose), &error));
        EXPECT_TRUE(error.contains("recusado")) << error.toStdString();
        EXPECT_TRUE(error.contains("chmod 600")) << error.toStdString();
        // The error may be printed or logged, so it must not carry the file's content.
        EXPECT_FALSE(error.contains("s3gr3do"));
    }
    error.clear();
    EXPECT_FALSE(readPasswordFile(dir.path(), &error)) << "a folder";
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(readPasswordFile(dir.filePath("ausente"), &error));
    // A link to an owner-only file is refused too: the file read is the file checked.
    const QString target = passwordFile(dir, "s3gr3do", owner);
    ASSERT_TRUE(QFile::link(target, dir.filePath("atalho")));
    EXPECT_FALSE(readPasswordFile(dir.filePath("atalho"), &error));
}

TEST(PasswordSource, EntryFirstThenDefaultsThenOnePromptPerServerAndUser) {
    // The variable belongs to the whole process, so it is removed at the end of the test.
    qputenv("AJUSTOR_TESTE_SENHA_A", "da-variavel");
    QTemporaryDir dir;
    const QString file = passwordFile(dir, "do-arquivo\n", QFile::ReadOwner | QFile::WriteOwner);
    PasswordSource source(PasswordDefaults{"AJUSTOR_TESTE_SENHA_A", {}});
    QStringList asked;
    source.setPrompt([&](const QString& q) {
        asked.append(q);
        return std::optional<QString>("digitada");
    });
    QString error;
    // The entry's own file wins over the default variable, which is also set here.
    InventoryEntry withFile = entry("s1", "b1", "u");
    withFile.passwordFile = file;
    EXPECT_EQ(source.passwordFor(withFile, &error), "do-arquivo");
    EXPECT_EQ(source.passwordFor(entry("s1", "b2", "u"), &error), "da-variavel");
    InventoryEntry windows = entry("s1", "b3");
    windows.windowsAuthentication = true;
    // Windows authentication gives an empty password at once, even with a default variable
    // available.
    EXPECT_EQ(source.passwordFor(windows, &error), "") << "windows: none";
    // None of the three requests reached the prompt, since each was settled by an earlier source.
    EXPECT_TRUE(asked.isEmpty());

    PasswordSource prompting(PasswordDefaults{});
    prompting.setPrompt([&](const QString& q) {
        asked.append(q);
        return std::optional<QString>("digitada");
    });
    EXPECT_EQ(prompting.passwordFor(entry("s1", "b1", "u"), &error), "digitada");
    EXPECT_EQ(prompting.passwordFor(entry("s1", "b2", "u"), &error), "digitada");
    EXPECT_EQ(prompting.passwordFor(entry("s2", "b1", "u"), &error), "digitada");
    // Three requests lead to two questions: b1 and b2 share user u on s1, so the first answer
    // serves both, while s2 asks again.
    EXPECT_EQ(asked, (QStringList{"Senha de u em s1: ", "Senha de u em s2: "}));

    PasswordSource none(PasswordDefaults{});
    // A prompt that returns no value stands for a password not given, and the request then fails
    // with the user and server in the error.
    none.setPrompt([](const QString&) { return std::nullopt; });
    EXPECT_FALSE(none.passwordFor(entry("s", "b", "u"), &error));
    EXPECT_TRUE(error.contains("sem senha para u em s")) << error.toStdString();
    // An entry naming a variable that is not set gets an error with that variable's name, so the
    // operator can see which setting to correct.
    InventoryEntry unset = entry("s", "b", "u");
    unset.passwordEnv = "AJUSTOR_TESTE_NAO_DEFINIDA";
    EXPECT_FALSE(none.passwordFor(unset, &error));
    EXPECT_TRUE(error.contains("AJUSTOR_TESTE_NAO_DEFINIDA não está definida")) << error.toStdString();
    qunsetenv("AJUSTOR_TESTE_SENHA_A");
}

} // namespace
