/*
 * Checks cregistry on top of a file-backed registry, where a key is a folder and its values are
 * lines of a values.reg file. Tests either write that file directly and read it through cregistry,
 * or save through cregistry and inspect the folder and file. Relative value paths start at
 * registryKeys().strRegistryKey, shared state that SetUp resets for each test and that some tests
 * change. The message recorder shows which failures are reported to the user and which stay
 * silent.
 */
#include "core/appcontext.h"
#include "login/cregistry.h"
#include "platform/registry.h"
#include "tests/support/msgbox_recorder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ajustor;

namespace {

const QString kAccess = QString::fromUtf8("Não foi possível acessar o registro do terminal.");

// SetUp installs the store globally as a raw pointer and TearDown removes it while the fixture
// still owns it. The folder is declared before the store, so it is deleted after the store is
// gone.
class RegistryStore : public ::testing::Test {
protected:
    void SetUp() override {
        store = platform::makeFileRegistry(dir.path());
        platform::setRegistry(store.get());
        initRegistryKeys();
        registryKeys().strRegistryKey = registryKeys().cRegisterPOS;
    }
    void TearDown() override { platform::setRegistry(nullptr); }

    // Software\Loja becomes HKEY_CURRENT_USER/Software/Loja below the temporary folder. The key is
    // copied first because replace() changes the string in place.
    QString keyFolder(const QString& key) const {
        return dir.path() + "/HKEY_CURRENT_USER/" + QString(key).replace('\\', '/');
    }
    // Truncates any existing file, so the content given here is all the key holds. The file closes
    // at the end of the function, which flushes it before cregistry reads.
    void provision(const QString& key, const QByteArray& content) const {
        QDir().mkpath(keyFolder(key));
        QFile f(keyFolder(key) + "/values.reg");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    QTemporaryDir dir;
    std::unique_ptr<platform::Registry> store;
    test::MsgBoxRecorder boxes;
    cregistry reg;
};

// Loading creates the key folder as a side effect, yet a missing value is not an error: it reads
// as empty and shows no message.
TEST_F(RegistryStore, ReadingAMissingKeyCreatesItEmpty) {
    EXPECT_FALSE(QDir(keyFolder(registryKeys().cRegisterPOS)).exists());
    EXPECT_EQ(reg.LoadRegistry("Server"), "");
    EXPECT_TRUE(QDir(keyFolder(registryKeys().cRegisterPOS)).exists());
    EXPECT_EQ(reg.LoadRegistry("Server"), "");
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(RegistryStore, ProvisionedValuesReadTrimmedInAnyLetterCase) {
    // A technician writes the folder names in another letter case than the program asks for.
    provision("software\\vantrel sistemas\\vantrelpos", "; pre-filled for store 12\n"
                                                        "\"Server\"=\"  LOJA12\\\\SQLEXPRESS  \"\r\n"
                                                        "\"Windows authentication\"=\"0\"\n"
                                                        "not a value line\n"
                                                        "\"User name\"=\"ADMIN \\\"X\\\"\"\n");
    provision("software\\vantrel sistemas\\vantrelpos\\Caixa", "\"Responsável pelo caixa\"=\"Maria\"\n");
    // The value loses its outer blanks, and the escaped double backslash reads back as one.
    // Comments, lines that are not values and a CRLF ending do not disturb the other values.
    EXPECT_EQ(reg.LoadRegistry("server"), "LOJA12\\SQLEXPRESS");
    EXPECT_EQ(reg.LoadRegistry("Windows authentication"), "0");
    EXPECT_EQ(reg.LoadRegistry("User name"), "ADMIN \"X\"");
    // The part before the last backslash names a sub-key, so this reads from the Caixa folder.
    EXPECT_EQ(reg.LoadRegistry(QString::fromUtf8("Caixa\\Responsável pelo caixa")), "Maria");
    EXPECT_EQ(reg.LoadRegistry("Database"), "");
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(RegistryStore, SavedValuesReadBackAsText) {
    struct Case {
        Value value;
        QString text;
    } cases[] = {
        {Value(true), "1"},
        {Value(false), "0"},
        {Value(), ""},
        {Value(12.5), "12.5"},
        {Value(QString("a\"b\\c;d=e")), "a\"b\\c;d=e"},
        {Value(QString::fromUtf8("Responsável")), QString::fromUtf8("Responsável")},
    };
    for (const Case& c : cases) {
        // The first save also creates the sub-key. The rows check that quotes, backslashes,
        // separators and accents survive the round trip through the file.
        ASSERT_TRUE(reg.SaveRegistry("Sub\\Value", c.value));
        EXPECT_EQ(reg.LoadRegistry("Sub\\Value"), c.text) << c.text.toStdString();
    }
    // Other lines of the file survive a write.
    provision(registryKeys().cRegisterPOS, "; keep me\n\"Server\"=\"A\"\n");
    ASSERT_TRUE(reg.SaveRegistry("Database", Value(QString("LOJA"))));
    ASSERT_TRUE(reg.SaveRegistry("Server", Value(QString("B")), Value(1)));
    QFile f(keyFolder(registryKeys().cRegisterPOS) + "/values.reg");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // An existing value is replaced on its own line, while a new one is appended. Server therefore
    // stays ahead of Database although it was saved last.
    EXPECT_EQ(f.readAll(), QByteArray("; keep me\n\"Server\"=\"B\"\n\"Database\"=\"LOJA\"\n"));
}

// Reading takes values shorter than its buffer only: a longer one is not
// written, so what was saved never reads back as an empty text.
TEST_F(RegistryStore, ValuesTheReadBufferCannotHoldAreNotWritten) {
    // This letter takes two bytes in UTF-8, and the limit counts bytes: 255 of them plus one x
    // make 511 and fit, while 256 make 512 and do not.
    const QString accented = QString::fromUtf8("é");
    struct Case {
        QString text;
        bool written;
    } cases[] = {
        {QString(511, 'x'), true},  // 511 bytes and the terminator
        {QString(512, 'x'), false}, // one byte too many
        {accented.repeated(255) + "x", true},
        {accented.repeated(256), false}, // 256 characters, 512 bytes
    };
    ASSERT_TRUE(reg.SaveRegistry("Sub\\Value", Value(QString("antes"))));
    for (const Case& c : cases) {
        EXPECT_EQ(reg.SaveRegistry("Sub\\Value", Value(c.text)), c.written) << c.text.size();
        // A refused save must leave the earlier value in place, not an empty or shortened one.
        EXPECT_EQ(reg.LoadRegistry("Sub\\Value"), c.written ? c.text : QString("antes")) << c.text.size();
        ASSERT_TRUE(reg.SaveRegistry("Sub\\Value", Value(QString("antes"))));
    }
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(RegistryStore, BadValuesFilesReadAsNoValues) {
    // The factor 131 is odd, so each run of 256 steps yields every byte value once, including NUL,
    // quotes and line breaks.
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary.append(static_cast<char>((i * 131) % 256));
    // The first line is valid by itself. An empty result therefore shows that the oversized file
    // is refused as a whole, not read up to a limit.
    QByteArray huge = "\"Server\"=\"HUGE\"\n";
    huge.append(QByteArray(1024 * 1024 + 10, 'x'));
    const QByteArray atLimit = "\"Server\"=\"" + QByteArray(510, 'a') + "\"\n"; // 511 bytes with the NUL
    // With the terminator this needs 513 bytes. The value reads as empty instead of being cut to
    // fit.
    const QByteArray tooLong = "\"Server\"=\"" + QByteArray(512, 'a') + "\"\n";
    const struct Case {
        const char* what;
        QByteArray content;
        QString server;
    } cases[] = {
        {"empty", "", ""},
        {"binary", binary, ""},
        {"huge", huge, ""},
        {"unterminated quote", "\"Server\"=\"LOJA\n", ""},
        {"fits the read buffer", atLimit, QString(510, 'a')},
        {"longer than the read buffer", tooLong, ""},
    };
    for (const Case& c : cases) {
        provision(registryKeys().cRegisterPOS, c.content);
        EXPECT_EQ(reg.LoadRegistry("Server"), c.server) << c.what;
    }
    // A file that is not read is never rewritten.
    provision(registryKeys().cRegisterPOS, huge);
    EXPECT_FALSE(reg.SaveRegistry("Server", Value(QString("X"))));
    // Replacing HUGE with X would make the file three bytes shorter, so an unchanged size shows
    // that nothing was written.
    EXPECT_EQ(QFile(keyFolder(registryKeys().cRegisterPOS) + "/values.reg").size(), huge.size());
    EXPECT_TRUE(boxes.shown().empty());
}

// Load, save and delete each fail with their own message, which gives three boxes per row. The
// recorder is cleared for each row so that the count starts at zero.
TEST_F(RegistryStore, KeysThatCannotBeOpenedShowTheMessageOncePerCall) {
    const struct Case {
        const char* what;
        QString baseKey;
    } cases[] = {
        {"climbs out of the store", "Software\\..\\..\\..\\outside"},
        {"slash in a part", "Software/../x"},
    };
    for (const Case& c : cases) {
        boxes.clear();
        registryKeys().strRegistryKey = c.baseKey;
        EXPECT_EQ(reg.LoadRegistry("Server"), "") << c.what;
        EXPECT_FALSE(reg.SaveRegistry("Server", Value(QString("x")))) << c.what;
        EXPECT_FALSE(reg.DeleteRegistryValue("Server")) << c.what;
        ASSERT_EQ(boxes.shown().size(), 3u) << c.what;
        EXPECT_EQ(boxes.shown()[0].message, kAccess);
        EXPECT_EQ(boxes.shown()[0].dialogType, 16);
        EXPECT_EQ(boxes.shown()[0].title, QString::fromUtf8("Atenção"));
    }
    // From HKEY_CURRENT_USER/Software, the three parent steps would lead to the folder above the
    // store. This is where the first row's key would have been created.
    EXPECT_FALSE(QDir(dir.path() + "/../outside").exists());

    // A store folder that cannot hold keys.
    QTemporaryDir other;
    // A plain file takes the place of the store's root folder, so no key folder can be created
    // beneath it.
    QFile blocker(other.path() + "/store");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto blocked = platform::makeFileRegistry(other.path() + "/store");
    platform::setRegistry(blocked.get());
    boxes.clear();
    registryKeys().strRegistryKey = registryKeys().cRegisterPOS;
    EXPECT_EQ(reg.LoadRegistry("Server"), "");
    EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST_F(RegistryStore, DeletingValuesAndKeys) {
    ASSERT_TRUE(reg.SaveRegistry("Server", Value(QString("A"))));
    ASSERT_TRUE(reg.SaveRegistry("Caixa\\Nome", Value(QString("B"))));
    ASSERT_TRUE(reg.SaveRegistry("Lojas\\12\\Nome", Value(QString("C"))));
    EXPECT_TRUE(reg.DeleteRegistryValue("server"));
    // The value is already gone, and deleting it again returns false without a message because the
    // key itself still opens.
    EXPECT_FALSE(reg.DeleteRegistryValue("Server"));
    EXPECT_EQ(reg.LoadRegistry("Server"), "");
    EXPECT_TRUE(reg.DeleteRegistryKey("caixa"));
    EXPECT_FALSE(reg.DeleteRegistryKey("Caixa"));
    // Lojas holds only the sub-key 12, and that is enough to refuse the deletion. The nested value
    // must still be readable afterwards.
    EXPECT_FALSE(reg.DeleteRegistryKey("Lojas")); // still has a sub-key
    EXPECT_EQ(reg.LoadRegistry("Lojas\\12\\Nome"), "C");
    EXPECT_TRUE(boxes.shown().empty());

    // Deleting opens the base key without creating it.
    registryKeys().strRegistryKey = "Software\\Nowhere";
    EXPECT_FALSE(reg.DeleteRegistryValue("Server"));
    EXPECT_FALSE(QDir(keyFolder("Software\\Nowhere")).exists());
    // Unlike a missing value, a missing base key is reported to the user.
    EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST_F(RegistryStore, FullPathsNameTheirRoot) {
    QDir().mkpath(dir.path() + "/HKEY_LOCAL_MACHINE/Software/Loja");
    QFile f(dir.path() + "/HKEY_LOCAL_MACHINE/Software/Loja/values.reg");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\"Nome\"=\" Central \"\n");
    // Closed explicitly so that the content is on disk before the reads below.
    f.close();
    provision("Software\\Loja", "\"Nome\"=\"Usuario\"\n");
    // A base key that matches nothing shows that full paths do not depend on it.
    registryKeys().strRegistryKey = "Ignored";

    EXPECT_EQ(reg.GetSingleRegistryValue("hkey_local_machine\\Software\\Loja", "Nome"), "Central");
    EXPECT_EQ(reg.GetSingleRegistryValue("HKEY_CURRENT_USER\\Software\\Loja", "Nome"), "Usuario");
    // An unknown root name falls back to HKEY_CURRENT_USER, while the known roots match in any
    // letter case.
    EXPECT_EQ(reg.GetSingleRegistryValue("ANYTHING\\Software\\Loja", "Nome"), "Usuario");
    EXPECT_TRUE(boxes.shown().empty());
    // Without create semantics a missing key stays missing.
    EXPECT_EQ(reg.GetSingleRegistryValue("HKEY_USERS\\Software\\Loja", "Nome"), "");
    EXPECT_FALSE(QDir(dir.path() + "/HKEY_USERS/Software").exists());
    EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST(RegistryValuePath, SplitsAtTheLastBackslash) {
    const struct Case {
        QString base, path, key, name;
    } cases[] = {
        {"Base", "Name", "Base", "Name"},
        {"Base", "A\\B\\Name", "Base\\A\\B", "Name"},
        {"", "A\\Name", "A", "Name"},
        {"Base", "A\\", "Base\\A", ""},
    };
    for (const Case& c : cases) {
        const auto p = cregistry::splitValuePath(c.base, c.path);
        EXPECT_EQ(p.key, c.key) << c.path.toStdString();
        EXPECT_EQ(p.name, c.name) << c.path.toStdString();
    }
}

} // namespace
