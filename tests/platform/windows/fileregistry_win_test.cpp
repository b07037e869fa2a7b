// The file-backed registry store built for Windows: the same files as on the
// other systems, in a folder with a Windows path, names matched in any
// letter case by the system's mapping.
#include "platform/native/registry.h"

#include "windows_test_support.h"

#include <windows.h>

namespace ajustor::platform::native::test {
namespace {

TEST(FileRegistryWin, KeysAndValuesInTheStoresFormat) {
    ScratchFolder dir;
    auto store = makeFileRegistry(dir.path());
    EXPECT_EQ(store->openKey(RegistryRoot::CurrentUser, "Software\\Loja", false), nullptr);
    auto key = store->openKey(RegistryRoot::CurrentUser, "Software\\Loja\\Se\xC3\xA7\xC3\xA3o", true);
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(key->setString("Servidor", 1, "LOJA01\\SQLEXPRESS"));
    ASSERT_TRUE(key->setString("Contagem", 4, "12"));
    EXPECT_EQ(readBytes(dir.path() + "\\HKEY_CURRENT_USER\\Software\\Loja\\Se\xC3\xA7\xC3\xA3o\\values.reg"),
              "\"Servidor\"=\"LOJA01\\\\SQLEXPRESS\"\n\"Contagem\"=type(4):\"12\"\n");

    // Key and value names in any letter case, accents included.
    auto again = store->openKey(RegistryRoot::CurrentUser, "SOFTWARE\\loja\\SE\xC3\x87\xC3\x83O", false);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->queryString("SERVIDOR", 512), "LOJA01\\SQLEXPRESS");
    EXPECT_EQ(again->queryString("Servidor", 17), std::nullopt); // 17 bytes and the terminator do not fit
    EXPECT_FALSE(again->setString("Texto", 1, "\xFF"));          // no UTF-8: it would read back changed

    auto parent = store->openKey(RegistryRoot::CurrentUser, "Software\\Loja", false);
    ASSERT_NE(parent, nullptr);
    EXPECT_TRUE(parent->deleteSubKey("se\xC3\xA7\xC3\xA3o"));
    EXPECT_EQ(store->openKey(RegistryRoot::CurrentUser, "Software\\Loja\\Se\xC3\xA7\xC3\xA3o", false),
              nullptr);
}

// The platform's own registry on Windows is the registry API.
TEST(FileRegistryWin, PlatformRegistryIsTheSystems) {
    auto key = platformRegistry().openKey(RegistryRoot::CurrentUser, "Software\\AjustorTestPlatform", true);
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(key->setString("Valor", 1, "um"));
    wchar_t buffer[16] = {};
    DWORD size = sizeof buffer;
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"Software\\AjustorTestPlatform", L"Valor", RRF_RT_REG_SZ,
                           nullptr, buffer, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(narrow(buffer), "um");
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\AjustorTestPlatform");
}

} // namespace
} // namespace ajustor::platform::native::test
