#include "platform/native/inidocument.h"
#include "platform/native/profile.h"

#include "windows_test_support.h"

#include <windows.h>

namespace ajustor::platform::native::test {
namespace {

std::string read(const std::string& file, const std::string& section, const std::string& key) {
    std::string value, error;
    EXPECT_TRUE(readProfileString(section, key, "<default>", value, file, &error)) << error;
    return value;
}

// A file as our own writer keeps it on other systems (comments, blank lines,
// quotes around values with blanks at an edge), read by the system.
TEST(ProfileWin, SystemReadsTheStoresFormat) {
    ScratchFolder dir;
    const std::string file = dir.file("Ajustor.ini");
    writeBytes(file, "; settings\r\n"
                     "[Geral]\r\n"
                     "Servidor=LOJA01\\SQLEXPRESS\r\n"
                     "\r\n"
                     "Margem=\"  two blanks  \"\r\n"
                     "Aspas=\"\"quoted\"\"\r\n"
                     "Vazio=\r\n"
                     "  Espacos  =  trimmed  \r\n"
                     "[Outra]\r\n"
                     "Servidor=other\r\n");
    const struct {
        const char* section;
        const char* key;
        std::string value;
    } cases[] = {
        {"Geral", "Servidor", "LOJA01\\SQLEXPRESS"},
        {"GERAL", "servidor", "LOJA01\\SQLEXPRESS"}, // any letter case
        {"Geral", "Margem", "  two blanks  "},       // one pair of quotes taken away
        {"Geral", "Aspas", "\"quoted\""},
        {"Geral", "Vazio", ""},
        {"Geral", "Espacos", "trimmed"},
        {"Outra", "Servidor", "other"},
        {"Geral", "Ausente", "<default>"},
        {"Ausente", "Servidor", "<default>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read(file, c.section, c.key), c.value) << c.section << "." << c.key;
    EXPECT_EQ(read(dir.file("missing.ini"), "Geral", "Servidor"), "<default>");
}

TEST(ProfileWin, SystemWritesTheStoresFormat) {
    ScratchFolder dir;
    const std::string file = dir.file("Ajustor.ini");
    writeBytes(file, "; settings\r\n[Geral]\r\nServidor=old\r\nOutro=kept\r\n\r\n[Outra]\r\nA=1\r\n");
    std::string error;
    ASSERT_TRUE(writeProfileString("geral", "SERVIDOR", "new", file, &error)) << error;
    ASSERT_TRUE(writeProfileString("Geral", "Novo", "  edge  ", file, &error)) << error;
    ASSERT_TRUE(writeProfileString("Nova", "B", "2", file, &error)) << error;
    const std::string bytes = readBytes(file);
    // Replaced in place, added at the end of its section, a new section at
    // the end; the comment and the other section survive.
    EXPECT_EQ(bytes.find("; settings\r\n[Geral]\r\n"), 0u) << bytes;
    EXPECT_NE(bytes.find("Outro=kept\r\n"), std::string::npos) << bytes;
    EXPECT_LT(bytes.find("ervidor=new"), bytes.find("Outro=kept")) << bytes;
    EXPECT_LT(bytes.find("Novo=\"  edge  \""), bytes.find("[Outra]")) << bytes;
    EXPECT_LT(bytes.find("[Outra]\r\nA=1"), bytes.find("[Nova]\r\nB=2")) << bytes;
    EXPECT_EQ(read(file, "Geral", "Novo"), "  edge  ");

    // A new file in a folder that exists; none in one that does not.
    ASSERT_TRUE(
        writeProfileString("Geral", "Texto", "Configura\xC3\xA7\xC3\xA3o", dir.file("new.ini"), &error));
    EXPECT_EQ(read(dir.file("new.ini"), "Geral", "Texto"), "Configura\xC3\xA7\xC3\xA3o");
    EXPECT_FALSE(writeProfileString("Geral", "A", "1", dir.file("missing\\x.ini"), &error));
    EXPECT_FALSE(error.empty());
}

// The system's reader, with no code of ours in between.
std::string systemRead(const std::string& file, const std::string& section, const std::string& key) {
    wchar_t buffer[256] = {};
    GetPrivateProfileStringW(widen(section).c_str(), widen(key).c_str(), L"<default>", buffer, 256,
                             widen(file).c_str());
    return narrow(buffer);
}

// Accented texts between the systems: a file our writer makes elsewhere
// reads right with the system's reader, one the system writes reads right
// with ours, and a UTF-8 file of earlier versions reads right here and
// stays right when a value is written into it.
TEST(ProfileWin, AccentsReadRightBetweenTheSystems) {
    ScratchFolder dir;
    const std::string section = "Se\xC3\xA7\xC3\xA3o"; // UTF-8, as our texts are
    const std::string accented = "Configura\xC3\xA7\xC3\xA3o";

    auto doc = IniDocument::parse("");
    ASSERT_TRUE(doc);
    doc->setValue(section, "Texto", accented);
    const std::string ours = dir.file("ours.ini");
    writeBytes(ours, doc->toBytes());
    EXPECT_EQ(readBytes(ours), "[Se\xE7\xE3o]\r\nTexto=Configura\xE7\xE3o\r\n"); // Windows-1252
    EXPECT_EQ(systemRead(ours, section, "Texto"), accented);

    const std::string theirs = dir.file("theirs.ini");
    ASSERT_TRUE(WritePrivateProfileStringW(widen(section).c_str(), L"Texto", widen(accented).c_str(),
                                           widen(theirs).c_str()));
    const auto parsed = IniDocument::parse(readBytes(theirs));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->value(section, "Texto"), accented);

    const std::string earlier = dir.file("earlier.ini");
    writeBytes(earlier, "[Geral]\r\nTexto=" + accented + "\r\n");
    EXPECT_EQ(read(earlier, "Geral", "Texto"), accented);
    ASSERT_TRUE(writeProfileString("Geral", "Local", "Posi\xC3\xA7\xC3\xA3o", earlier));
    EXPECT_EQ(readBytes(earlier), "[Geral]\r\nTexto=Configura\xE7\xE3o\r\nLocal=Posi\xE7\xE3o\r\n");
    EXPECT_EQ(systemRead(earlier, "Geral", "Texto"), accented);

    // A text the code page has no bytes for takes the file into UTF-8,
    // where every value reads back unchanged.
    const std::string arrow = "\xE2\x86\x92";
    ASSERT_TRUE(writeProfileString(section, "Seta", arrow, theirs));
    EXPECT_EQ(read(theirs, section, "Seta"), arrow);
    EXPECT_EQ(read(theirs, section, "Texto"), accented);
    EXPECT_NE(readBytes(theirs).find("Texto=Configura\xC3\xA7\xC3\xA3o\r\n"), std::string::npos);

    // Text whose bytes in the code page would read as UTF-8 is written in UTF-8.
    const std::string lookalike = "\xC3\x83\xC2\xA9"; // "Ã©"
    const std::string fresh = dir.file("fresh.ini");
    ASSERT_TRUE(writeProfileString("Geral", "Texto", lookalike, fresh));
    EXPECT_EQ(readBytes(fresh), "[Geral]\r\nTexto=" + lookalike + "\r\n");
    EXPECT_EQ(read(fresh, "Geral", "Texto"), lookalike);
}

TEST(ProfileWin, LongValuesReadWhole) {
    ScratchFolder dir;
    const std::string file = dir.file("long.ini");
    const std::string value(5000, 'v'); // beyond the first buffer
    ASSERT_TRUE(writeProfileString("Geral", "Longo", value, file));
    EXPECT_EQ(read(file, "Geral", "Longo"), value);
}

} // namespace
} // namespace ajustor::platform::native::test
