/*
 * Checks, decodes, encodes, trims and compares UTF-8 text, and converts it to and from
 * Windows-1252. Validation and decoding share one routine that judges a single sequence at a time:
 * validation stops at the first refusal, while decoding puts in U+FFFD and moves on by one byte.
 * Unicode trimming and caseless comparison work on decoded code points, so a character of several
 * bytes is never split. Whatever has to become UTF-8 again is written by appendUtf8.
 */
#include "text.h"

#include <array>

namespace ajustor::platform::native {

namespace {

// The length of the valid sequence at bytes[i] and its code point; 0 when
// none starts there (a stray continuation byte, an overlong form, a
// surrogate, beyond U+10FFFF, cut short).
size_t sequenceAt(std::string_view bytes, size_t i, char32_t& c) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char b = byte(i);
    if (b < 0x80) {
        c = b;
        return 1;
    }
    size_t n = 0;
    // The smallest code point that needs this length; a smaller result is an overlong form. C0 80
    // decodes to 0, below 0x80, and is refused.
    char32_t min = 0;
    if ((b & 0xE0) == 0xC0) {
        n = 2, c = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        n = 3, c = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        n = 4, c = b & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // Must come before the loop, which would otherwise read past the end of the view.
    if (i + n > bytes.size())
        return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: for E2 82 AC, c goes from 0x2 to 0x82 to 0x20AC,
        // the euro sign.
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return n;
}

// Windows-1252 0x80..0x9F; the undefined five stand for themselves.
constexpr std::array<char16_t, 32> kHigh = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Bytes from 0x80 up never match, whether char is signed or not, so trimming cannot cut into a
// UTF-8 sequence.
bool isAsciiBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

bool isValidUtf8(std::string_view bytes) {
    char32_t c = 0;
    for (size_t i = 0; i < bytes.size();) {
        const size_t n = sequenceAt(bytes, i, c);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::u32string decodeUtf8(std::string_view bytes) {
    std::u32string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        char32_t c = 0;
        const size_t n = sequenceAt(bytes, i, c);
        out += n ? c : U'\uFFFD';
        // A bad start costs one byte, not the length it announces, so a good character behind it
        // survives: E2 41 gives U+FFFD and then 'A'.
        i += n ? n : 1;
    }
    return out;
}

// Picks the shortest form that holds c. c is not checked: the output is valid UTF-8 only for code
// points up to U+10FFFF that are no surrogates.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string encodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char32_t c : text)
        appendUtf8(out, c);
    return out;
}

// Counts lead bytes without decoding. The bytes 61, E2 82 AC and F0 9F 98 80 give 1 + 1 + 2 = 4.
size_t utf16Length(std::string_view utf8) {
    size_t n = 0;
    for (const char b : utf8) {
        const auto u = static_cast<unsigned char>(b);
        if ((u & 0xC0) != 0x80)
            n += (u & 0xF8) == 0xF0 ? 2 : 1; // beyond the BMP: a surrogate pair
    }
    return n;
}

bool isBlank(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// The result is a view into the caller's characters and must not outlive them.
std::u32string_view trimmed(std::u32string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string trimmed(std::string_view utf8) {
    const std::u32string text = decodeUtf8(utf8);
    const std::u32string_view kept = trimmed(std::u32string_view(text));
    // With nothing cut and valid bytes, the input is copied as it is. Invalid input is encoded
    // anew even when no blank was cut, so its stray bytes come out as U+FFFD.
    if (kept.size() == text.size() && isValidUtf8(utf8))
        return std::string(utf8);
    return encodeUtf8(kept);
}

std::string_view trimmedAscii(std::string_view bytes) {
    while (!bytes.empty() && isAsciiBlank(bytes.front()))
        bytes.remove_prefix(1);
    while (!bytes.empty() && isAsciiBlank(bytes.back()))
        bytes.remove_suffix(1);
    return bytes;
}

bool sameTextIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() == b.size() && a == b)
        return true;
    const std::u32string x = decodeUtf8(a);
    const std::u32string y = decodeUtf8(b);
    // Folding turns one character into exactly one, so texts of different lengths cannot match:
    // "ß" and "ss" differ.
    if (x.size() != y.size())
        return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i] != y[i] && foldCase(x[i]) != foldCase(y[i]))
            return false;
    return true;
}

std::string windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        // Only 80..9F needs the table; other bytes are their own code points. 80 becomes U+20AC,
        // E9 stays U+00E9.
        appendUtf8(out, u >= 0x80 && u < 0xA0 ? kHigh[u - 0x80] : u);
    }
    return out;
}

std::optional<std::string> utf8ToWindows1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (const char32_t c : decodeUtf8(utf8)) {
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += static_cast<char>(c);
            continue;
        }
        size_t k = 0;
        while (k < kHigh.size() && kHigh[k] != c)
            ++k;
        // One character without a byte fails the whole text. Invalid UTF-8 ends here too, since
        // U+FFFD is not in the table.
        if (k == kHigh.size())
            return std::nullopt;
        out += static_cast<char>(0x80 + k);
    }
    return out;
}

} // namespace ajustor::platform::native
