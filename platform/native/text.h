#pragma once
// Our texts are UTF-8 in std::string. What the formats we read and write
// need of them: validity, Unicode blanks, letter case, and Windows-1252, the
// code page of the initialization files of the store's own programs.

#include <optional>
#include <string>
#include <string_view>

namespace ajustor::platform::native {

bool isValidUtf8(std::string_view bytes);
/// The code points of UTF-8 bytes; each byte that starts no valid sequence
/// gives U+FFFD.
std::u32string decodeUtf8(std::string_view bytes);
void appendUtf8(std::string& out, char32_t c);
std::string encodeUtf8(std::u32string_view text);
/// The length of a valid UTF-8 text in UTF-16 code units (the system's
/// wide texts).
size_t utf16Length(std::string_view utf8);

/// Blanks as Unicode has them: the ASCII ones, NEL, and the space, line and
/// paragraph separators.
bool isBlank(char32_t c);
/// The text without blanks (isBlank) at either edge.
std::string trimmed(std::string_view utf8);
std::u32string_view trimmed(std::u32string_view text);
/// The text without ASCII blanks (space, \t \n \v \f \r) at either edge.
std::string_view trimmedAscii(std::string_view bytes);

/// The letter-case-free form of one character (the system's mapping).
char32_t foldCase(char32_t c);
/// Whether two UTF-8 texts are equal in any letter case.
bool sameTextIgnoringCase(std::string_view a, std::string_view b);

/// Windows-1252 bytes as UTF-8. Every byte has a character (the five the
/// code page leaves undefined map to the control characters of their number,
/// as the system maps them), so the way back gives the same bytes.
std::string windows1252ToUtf8(std::string_view bytes);
/// A UTF-8 text in Windows-1252; nullopt when a character has no byte there.
std::optional<std::string> utf8ToWindows1252(std::string_view utf8);

} // namespace ajustor::platform::native
