#include "text.h"

#include <locale.h>
#include <wctype.h>

namespace ajustor::platform::native {

char32_t foldCase(char32_t c) {
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    // The C library's Unicode mapping, whatever locale the program runs in;
    // the upper case first, so that forms of one letter (final sigma, the
    // Kelvin sign) meet.
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    if (!unicode)
        return c;
    const auto wide = static_cast<wint_t>(c);
    return static_cast<char32_t>(towlower_l(towupper_l(wide, unicode), unicode));
}

} // namespace ajustor::platform::native
