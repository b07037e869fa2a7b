#pragma once
// UTF-8 (our texts) to and from UTF-16 (the wide forms of the Windows API).

#include <string>
#include <string_view>

namespace ajustor::platform::native {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);
/// The system's text for an error code (GetLastError, a registry result),
/// in UTF-8; "error N" when the system has none.
std::string systemErrorText(unsigned long code);

} // namespace ajustor::platform::native
