/*
 * Holds an INI file as a list of UTF-8 lines, each with its own ending, and finds or edits single
 * lines instead of building a tree. parse settles the encoding and cuts the text into lines; value
 * and setValue scan for the section header and then for the key below it. toBytes joins the lines
 * again in the encoding that parse or the latest setValue chose. Searches stop at the first match,
 * so a repeat of a section further down is not consulted.
 */
#include "inidocument.h"

#include "filecontent.h"
#include "text.h"

namespace ajustor::platform::native {

namespace {

constexpr std::string_view kMark = "\xEF\xBB\xBF";

std::string_view stripEol(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}

bool endsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// "[name]" -> name, trimmed; nullopt for any other line.
std::optional<std::string> sectionName(std::string_view line) {
    const std::string_view t = trimmedAscii(stripEol(line));
    if (t.size() < 2 || t.front() != '[')
        return std::nullopt;
    // The first ']' closes the name and whatever follows is ignored: "[Shop] x" is the section
    // Shop.
    const size_t close = t.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return trimmed(t.substr(1, close - 1));
}

bool isAscii(std::string_view s) {
    for (const char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

std::optional<IniDocument> IniDocument::parse(std::string_view bytes) {
    if (bytes.find('\0') != std::string_view::npos)
        return std::nullopt;
    IniDocument doc;
    if (bytes.substr(0, kMark.size()) == kMark) {
        doc.mark_ = true;
        bytes.remove_prefix(kMark.size());
    }
    std::string text;
    if (isValidUtf8(bytes)) {
        doc.encoding_ = doc.mark_ || !isAscii(bytes) ? Encoding::Utf8 : Encoding::Windows1252;
        text = bytes;
    } else {
        doc.encoding_ = Encoding::Windows1252;
        text = windows1252ToUtf8(bytes);
    }
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // end lies just past the newline, so "a\r\nb" gives "a\r\n" and "b", and joining the lines
        // restores the text exactly.
        end = end == std::string::npos ? text.size() : end + 1;
        doc.lines_.push_back(text.substr(start, end - start));
        start = end;
    }
    return doc;
}

std::optional<IniDocument> IniDocument::load(const std::string& filePath, std::string* error) {
    if (!fileExists(filePath))
        return parse({});
    const auto bytes = readFileBytes(filePath, size_t(-1) - 1, error);
    if (!bytes)
        return std::nullopt;
    auto doc = parse(*bytes);
    if (!doc && error)
        *error = "not a text file";
    return doc;
}

int IniDocument::findSection(std::string_view section) const {
    const std::string wanted = trimmed(section);
    for (size_t i = 0; i < lines_.size(); ++i) {
        const auto name = sectionName(lines_[i]);
        if (name && sameTextIgnoringCase(*name, wanted))
            return static_cast<int>(i);
    }
    return -1;
}

// sectionLine must be a real index from findSection, so callers rule out -1 first. The search ends
// at the next section header.
int IniDocument::findKey(int sectionLine, std::string_view key) const {
    const std::string wanted = trimmed(key);
    for (size_t i = static_cast<size_t>(sectionLine) + 1; i < lines_.size(); ++i) {
        if (sectionName(lines_[i]))
            break;
        const std::string_view line = stripEol(lines_[i]);
        const size_t eq = line.find('=');
        // The order matters: once an '=' is known to be there, the trimmed line cannot be empty
        // and front() is valid. A line that starts with '=' has no key and is skipped.
        if (eq == 0 || eq == std::string_view::npos || trimmedAscii(line).front() == ';')
            continue;
        if (sameTextIgnoringCase(trimmed(line.substr(0, eq)), wanted))
            return static_cast<int>(i);
    }
    return -1;
}

// The first line that has an ending sets the style for added lines; without one, as in an empty
// document, it is CRLF.
std::string IniDocument::eol() const {
    for (const std::string& line : lines_)
        if (endsWith(line, "\n"))
            return endsWith(line, "\r\n") ? "\r\n" : "\n";
    return "\r\n";
}

std::optional<std::string> IniDocument::value(std::string_view section, std::string_view key) const {
    const int s = findSection(section);
    if (s < 0)
        return std::nullopt;
    const int k = findKey(s, key);
    if (k < 0)
        return std::nullopt;
    const std::string_view line = stripEol(lines_[static_cast<size_t>(k)]);
    std::string_view v = trimmedAscii(line.substr(line.find('=') + 1));
    // Needs two characters, so a lone quote stays as it is. Only the outer pair goes: 'a'b' gives
    // a'b.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return std::string(v);
}

void IniDocument::setValue(std::string_view section, std::string_view key, std::string_view value) {
    const std::string nl = eol();
    const std::string entry = trimmed(key) + '=' + std::string(value) + nl;
    const int s = findSection(section);
    if (s < 0) {
        // A last line without an ending would otherwise run together with the new section header.
        if (!lines_.empty() && !endsWith(lines_.back(), "\n"))
            lines_.back() += nl;
        lines_.push_back('[' + trimmed(section) + ']' + nl);
        lines_.push_back(entry);
    } else if (const int k = findKey(s, key); k >= 0) {
        // The whole line gives way, including blanks around the old '=' and quotes around the old
        // value.
        lines_[static_cast<size_t>(k)] = entry;
    } else {
        // After the section's last non-blank line, so that a blank line that
        // separates it from the next section stays where it is.
        size_t last = static_cast<size_t>(s);
        // For the lines [A], x=1, a blank and [B], last moves from 0 to 1 and the entry is
        // inserted at index 2, ahead of the blank.
        for (size_t i = last + 1; i < lines_.size() && !sectionName(lines_[i]); ++i)
            if (!trimmedAscii(lines_[i]).empty())
                last = i;
        if (!endsWith(lines_[last], "\n"))
            lines_[last] += nl;
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(last) + 1, entry);
    }
    // Judged anew at each change, since the new value may bring in a character that Windows-1252
    // lacks, or replace the last such one.
    encoding_ = !mark_ && keepsInWindows1252() ? Encoding::Windows1252 : Encoding::Utf8;
}

bool IniDocument::keepsInWindows1252() const {
    // The bytes are gathered over all lines because parse judges the file as a whole: one sequence
    // anywhere that is not UTF-8 is enough for it to read as Windows-1252. ASCII alone reads the
    // same either way.
    std::string bytes;
    for (const std::string& line : lines_) {
        const auto encoded = utf8ToWindows1252(line);
        if (!encoded)
            return false;
        bytes += *encoded;
    }
    // Bytes that happen to be UTF-8 ("Ã©" is) would read back as other text.
    return isAscii(bytes) || !isValidUtf8(bytes);
}

std::string IniDocument::toBytes() const {
    std::string out = mark_ ? std::string(kMark) : std::string();
    for (const std::string& line : lines_)
        out += encoding_ == Encoding::Utf8 ? line : utf8ToWindows1252(line).value_or(line);
    return out;
}

} // namespace ajustor::platform::native
