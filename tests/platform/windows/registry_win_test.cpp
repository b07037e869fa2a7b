#include "platform/native/winregistry.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace ajustor::platform::native::test {
namespace {

// A key of its own below HKEY_CURRENT_USER\Software, removed afterwards.
class RegistryWin : public ::testing::Test {
protected:
    const std::string base = "Software\\AjustorTest";
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\AjustorTest"); }
};

TEST_F(RegistryWin, CreateOnOpen) {
    const std::string path = base + "\\Login\\Loja 01";
    EXPECT_EQ(WinRegistryKey::open(RegistryRoot::CurrentUser, path, false), nullptr);
    ASSERT_NE(WinRegistryKey::open(RegistryRoot::CurrentUser, path, true), nullptr);
    // Created empty, every part of the path: now it opens without create.
    auto key = WinRegistryKey::open(RegistryRoot::CurrentUser, path, false);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->queryString("Server", 512), std::nullopt);
    // Opening it again with create keeps what it holds.
    ASSERT_TRUE(key->setString("Server", REG_SZ, "LOJA01\\SQLEXPRESS"));
    auto again = WinRegistryKey::open(RegistryRoot::CurrentUser, path, true);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->queryString("Server", 512), "LOJA01\\SQLEXPRESS");
    // An empty path is the root itself.
    EXPECT_NE(WinRegistryKey::open(RegistryRoot::CurrentUser, "", false), nullptr);
}

TEST_F(RegistryWin, ValuesAndThe512ByteRule) {
    auto key = WinRegistryKey::open(RegistryRoot::CurrentUser, base, true);
    ASSERT_NE(key, nullptr);
    const std::string accents = "Jo\xC3\xA3o \xE2\x82\xAC"; // "João €": 9 bytes in UTF-8
    const struct {
        std::string value;
        bool fits; // in a buffer of 512 bytes, terminator included
    } cases[] = {
        {"", true},
        {std::string(511, 'a'), true},
        {std::string(512, 'a'), false},
        {std::string(300, 'b'), true},            // 602 bytes in the registry's own UTF-16
        {std::string(502, 'c') + accents, true},  // 511 bytes in 508 characters
        {std::string(503, 'c') + accents, false}, // 512 bytes
    };
    int i = 0;
    for (const auto& c : cases) {
        const std::string name = "Value " + std::to_string(i++);
        ASSERT_TRUE(key->setString(name, REG_SZ, c.value)) << name;
        const auto got = key->queryString(name, 512);
        if (c.fits)
            EXPECT_EQ(got, c.value) << name;
        else
            EXPECT_EQ(got, std::nullopt) << name << " (" << c.value.size() << " bytes)";
        // With room for it, every value reads back whole.
        EXPECT_EQ(key->queryString(name, 4096), c.value) << name;
    }
    // Names match in any letter case; a value of another type is no text.
    EXPECT_EQ(key->queryString("VALUE 1", 512), std::string(511, 'a'));
    const DWORD number = 12;
    ASSERT_EQ(RegSetValueExW(HKEY_CURRENT_USER, L"Software\\AjustorTest\\Count", 0, REG_DWORD,
                             reinterpret_cast<const BYTE*>(&number), sizeof number),
              ERROR_SUCCESS);
    auto count = WinRegistryKey::open(RegistryRoot::CurrentUser, base, false);
    EXPECT_EQ(count->queryString("Count", 512), std::nullopt);
    // The expandable type reads as text, unexpanded.
    ASSERT_TRUE(key->setString("Path", REG_EXPAND_SZ, "%TEMP%\\x"));
    EXPECT_EQ(key->queryString("Path", 512), "%TEMP%\\x");
}

TEST_F(RegistryWin, Deletes) {
    auto key = WinRegistryKey::open(RegistryRoot::CurrentUser, base, true);
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(key->setString("Gone", REG_SZ, "x"));
    EXPECT_TRUE(key->deleteValue("Gone"));
    EXPECT_EQ(key->queryString("Gone", 512), std::nullopt);
    EXPECT_FALSE(key->deleteValue("Gone"));

    ASSERT_NE(WinRegistryKey::open(RegistryRoot::CurrentUser, base + "\\Parent\\Child", true), nullptr);
    auto parent = WinRegistryKey::open(RegistryRoot::CurrentUser, base + "\\Parent", false);
    ASSERT_NE(parent, nullptr);
    // A key with sub-keys of its own stays.
    EXPECT_FALSE(key->deleteSubKey("Parent"));
    EXPECT_NE(WinRegistryKey::open(RegistryRoot::CurrentUser, base + "\\Parent\\Child", false), nullptr);
    EXPECT_TRUE(parent->deleteSubKey("child")); // any letter case
    EXPECT_EQ(WinRegistryKey::open(RegistryRoot::CurrentUser, base + "\\Parent\\Child", false), nullptr);
    parent.reset();
    EXPECT_TRUE(key->deleteSubKey("Parent"));
    EXPECT_EQ(WinRegistryKey::open(RegistryRoot::CurrentUser, base + "\\Parent", false), nullptr);
    EXPECT_FALSE(key->deleteSubKey("Parent"));
}

} // namespace
} // namespace ajustor::platform::native::test
