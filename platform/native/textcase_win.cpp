#include "text.h"

#include <windows.h>

namespace ajustor::platform::native {

char32_t foldCase(char32_t c) {
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    if (c > 0xFFFF)
        return c; // the system maps texts of the basic plane only
    // The upper case first, so that forms of one letter (final sigma, the
    // Kelvin sign) meet.
    wchar_t w = static_cast<wchar_t>(c);
    CharUpperBuffW(&w, 1);
    CharLowerBuffW(&w, 1);
    return static_cast<char32_t>(w);
}

} // namespace ajustor::platform::native
