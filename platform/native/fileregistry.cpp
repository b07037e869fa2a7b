/*
 * Keeps a registry-like tree in ordinary folders: a root or key is a folder, and the values of a
 * key are lines of the form "name"="text" in a values.reg inside it. Opening a key walks the path
 * part by part, matching folders in any letter case and creating missing ones on request, and
 * returns an object that holds just the folder's path. Values are not cached: a read or change of
 * one loads and parses the file anew. A change edits the list of lines and replaces the file as a
 * whole, so comments and lines that did not parse are carried over.
 */
#include "registry.h"

#include "atomicfile.h"
#include "filecontent.h"
#include "text.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace ajustor::platform::native {

RegistryKey::~RegistryKey() = default;
Registry::~Registry() = default;

std::string registryRootName(RegistryRoot root) {
    switch (root) {
    case RegistryRoot::ClassesRoot:
        return "HKEY_CLASSES_ROOT";
    case RegistryRoot::CurrentUser:
        return "HKEY_CURRENT_USER";
    case RegistryRoot::LocalMachine:
        return "HKEY_LOCAL_MACHINE";
    case RegistryRoot::Users:
        return "HKEY_USERS";
    }
    // Reached when root holds none of the four values above; it then counts as the current user's
    // root.
    return "HKEY_CURRENT_USER";
}

namespace {

namespace fs = std::filesystem;

// Bounds both directions: load refuses a larger file and save refuses to produce one.
constexpr size_t kMaxValuesFile = 1024 * 1024;
constexpr const char* kValuesFile = "values.reg";

// One line of a values file. raw is what save writes; the other fields are the parsed view that
// lookups use, and they are filled in only when isValue is true.
struct Line {
    std::string raw;
    bool isValue = false;
    std::string name;
    int type = 1;
    std::string text;
};

// Reads a quoted text starting at pos (which must hold '"'); pos ends after
// the closing quote. False when the text is not properly quoted.
bool readQuoted(std::u32string_view s, size_t& pos, std::u32string& out) {
    if (pos >= s.size() || s[pos] != U'"')
        return false;
    ++pos;
    out.clear();
    while (pos < s.size()) {
        const char32_t c = s[pos++];
        if (c == U'"')
            return true;
        if (c == U'\\') {
            if (pos >= s.size())
                return false;
            // Backslash and quote are the only characters that may be escaped. Any other pair,
            // such as a backslash before n, makes the text invalid, and parseLine then treats the
            // line as no value.
            const char32_t e = s[pos++];
            if (e != U'\\' && e != U'"')
                return false;
            out += e;
        } else {
            out += c;
        }
    }
    return false;
}

// The inverse of readQuoted: a"b becomes "a\"b". Going byte by byte is fine for UTF-8, because the
// bytes of a multi-byte character are all 0x80 or above and cannot equal a quote or backslash.
std::string quotedText(std::string_view s) {
    std::string out = "\"";
    for (const char c : s) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + '"';
}

bool startsWithIgnoringCase(std::u32string_view s, std::u32string_view prefix) {
    if (s.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (foldCase(s[i]) != foldCase(prefix[i]))
            return false;
    return true;
}

// A type number as written: blanks around it and a sign allowed.
std::optional<int> typeNumber(std::u32string_view s) {
    const std::string text = encodeUtf8(trimmed(s));
    const char* first = text.data();
    // from_chars takes a minus sign but no plus sign, so a plus is skipped by hand.
    if (!text.empty() && text.front() == '+')
        ++first;
    int n = 0;
    const auto [end, ec] = std::from_chars(first, text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || first == text.data() + text.size())
        return std::nullopt;
    return n;
}

// The line starts as a non-value and becomes one only after the last check. An early return
// therefore keeps the raw text for save, while sameName will not match it. For example,
// "Port"=type(4):"80" gives name Port, type 4 and text 80; without the type part the type is 1.
Line parseLine(std::string raw) {
    Line line;
    line.raw = std::move(raw);
    const std::u32string all = decodeUtf8(line.raw);
    const std::u32string_view s = trimmed(all);
    if (s.empty() || s.front() == U';' || s.front() == U'#')
        return line;
    size_t pos = 0;
    std::u32string name;
    if (!readQuoted(s, pos, name) || name.find(U'\0') != std::u32string::npos ||
        name.find(U'\n') != std::u32string::npos)
        return line;
    const auto skipBlanks = [&] {
        while (pos < s.size() && isBlank(s[pos]))
            ++pos;
    };
    skipBlanks();
    if (pos >= s.size() || s[pos] != U'=')
        return line;
    ++pos;
    skipBlanks();
    int type = 1;
    if (startsWithIgnoringCase(s.substr(pos), U"type(")) {
        const size_t close = s.find(U"):", pos);
        if (close == std::u32string_view::npos)
            return line;
        // "type(" is 5 characters long. With type(4): at pos, close is pos + 6, so the number is
        // the 1 character at pos + 5, and the quoted text is looked for from pos + 8.
        const auto number = typeNumber(s.substr(pos + 5, close - pos - 5));
        if (!number)
            return line;
        type = *number;
        pos = close + 2;
    }
    std::u32string text;
    if (!readQuoted(s, pos, text))
        return line;
    // Only blanks may follow the closing quote; a trailing remark makes the line a non-value.
    if (!trimmed(s.substr(pos)).empty())
        return line;
    line.isValue = true;
    line.name = encodeUtf8(name);
    line.type = type;
    line.text = encodeUtf8(text);
    return line;
}

// Writes what parseLine reads back. Type 1 is left out because parseLine assumes it. The cast
// brings the type into the int range that typeNumber accepts: 0xFFFFFFFF is written as type(-1).
std::string formatLine(const std::string& name, unsigned long type, const std::string& text) {
    std::string out = quotedText(name) + '=';
    if (type != 1)
        out += "type(" + std::to_string(static_cast<int>(type)) + "):";
    return out + quotedText(text);
}

// A key or value name that the file store can hold without leaving its folder.
bool validPart(const std::string& part) {
    return !part.empty() && utf16Length(part) <= 255 && part != "." && part != ".." &&
           part.find('/') == std::string::npos && part.find('\0') == std::string::npos && isValidUtf8(part);
}

// The sub-folder of dir named like name in any letter case (the first in
// the order of their names when several are).
std::string findChildFolder(const std::string& dir, const std::string& name) {
    std::error_code ec;
    std::vector<std::string> matches;
    // A folder that cannot be listed ends the loop through ec instead of throwing, and to the
    // caller looks like one without a matching sub-folder.
    for (fs::directory_iterator it(fsPath(dir), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_directory(typeError))
            continue;
        const std::string entry = utf8Path(it->path().filename());
        if (sameTextIgnoringCase(entry, name))
            matches.push_back(entry);
    }
    if (matches.empty())
        return {};
    // Directory iteration has no fixed order, so taking the smallest name makes the choice
    // repeatable: of "ABC" and "abc", "ABC" wins because 'A' sorts before 'a'.
    return dir + '/' + *std::min_element(matches.begin(), matches.end());
}

std::vector<std::string> splitParts(const std::string& keyPath) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= keyPath.size()) {
        size_t end = keyPath.find('\\', start);
        if (end == std::string::npos)
            end = keyPath.size();
        if (end > start)
            parts.push_back(keyPath.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

bool sameName(const Line& l, const std::string& name) {
    return l.isValue && sameTextIgnoringCase(l.name, name);
}

class FileKey final : public RegistryKey {
public:
    explicit FileKey(std::string dir) : dir_(std::move(dir)) {}

    // The first line with the name decides. bufferSize counts a terminating NUL, so a text of 5
    // bytes needs 6; with 5 the answer is nullopt, just as for an absent value or an unreadable
    // file. The stored type plays no part.
    std::optional<std::string> queryString(const std::string& name, size_t bufferSize) const override {
        bool readable = false;
        for (const Line& l : load(readable))
            if (sameName(l, name))
                return l.text.size() + 1 > bufferSize ? std::nullopt : std::optional<std::string>(l.text);
        return std::nullopt;
    }

    bool setString(const std::string& name, unsigned long type, const std::string& text) override {
        // What the file cannot give back is refused: a name that is no
        // text, and bytes that are not UTF-8 (they would read back changed).
        if (name.find('\0') != std::string::npos || name.find('\n') != std::string::npos ||
            !isValidUtf8(name) || !isValidUtf8(text))
            return false;
        if (text.find('\n') != std::string::npos || text.find('\r') != std::string::npos)
            return false; // one value per line
        bool readable = false;
        std::vector<Line> lines = load(readable);
        if (!readable)
            return false;
        std::string formatted = formatLine(name, type, text);
        // On a match only raw is replaced, since save writes nothing else and the list is then
        // discarded. Where a name is repeated, the first line changes, which is also the one
        // queryString reads.
        const auto same =
            std::find_if(lines.begin(), lines.end(), [&](const Line& l) { return sameName(l, name); });
        if (same != lines.end())
            same->raw = std::move(formatted);
        else
            lines.push_back(parseLine(std::move(formatted)));
        return save(lines);
    }

    bool deleteSubKey(const std::string& name) override {
        if (!validPart(name))
            return false;
        const std::string sub = findChildFolder(dir_, name);
        if (sub.empty())
            return false;
        std::error_code ec;
        for (fs::directory_iterator it(fsPath(sub), ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code typeError;
            if (it->is_directory(typeError))
                return false; // a key with sub-keys is not deleted
        }
        // The values file has to go first, because remove takes a folder only when it is empty.
        // Its result is ignored, as a key without values has no such file; the folder's removal
        // alone decides the answer.
        fs::remove(fsPath(sub + '/' + kValuesFile), ec);
        return fs::remove(fsPath(sub), ec);
    }

    // Deleting a value that is absent returns false and leaves the file untouched.
    bool deleteValue(const std::string& name) override {
        bool readable = false;
        std::vector<Line> lines = load(readable);
        if (!readable)
            return false;
        const auto same =
            std::find_if(lines.begin(), lines.end(), [&](const Line& l) { return sameName(l, name); });
        if (same == lines.end())
            return false;
        lines.erase(same);
        return save(lines);
    }

private:
    // The lines of the values file; readable is false when the file exists
    // but cannot be read or is too large (it is then never rewritten).
    std::vector<Line> load(bool& readable) const {
        std::vector<Line> lines;
        const std::string file = dir_ + '/' + kValuesFile;
        readable = true;
        // A missing file is a key without values. readable stays true, so that setString can go on
        // and create the file.
        if (!fileExists(file))
            return lines;
        const auto bytes = readFileBytes(file, kMaxValuesFile);
        // readFileBytes returns at most one byte beyond the limit, so 1048577 bytes here mean "too
        // large", however long the file really is.
        if (!bytes || bytes->size() > kMaxValuesFile) {
            readable = false;
            return lines;
        }
        // Bytes that are not UTF-8 read as U+FFFD.
        const std::string text = encodeUtf8(decodeUtf8(*bytes));
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            const bool last = end == std::string::npos;
            if (last)
                end = text.size();
            std::string raw = text.substr(start, end - start);
            // The CR of a CRLF ending is dropped here and save ends each line with LF alone, so a
            // file with CRLF endings has LF ones after its first change.
            if (!raw.empty() && raw.back() == '\r')
                raw.pop_back();
            lines.push_back(parseLine(std::move(raw)));
            start = end + 1;
        }
        return lines;
    }

    bool save(const std::vector<Line>& lines) const {
        std::string out;
        for (const Line& l : lines)
            out += l.raw + '\n';
        if (out.size() > kMaxValuesFile)
            return false; // the reader would take the key for one without values
        return replaceFileAtomically(dir_ + '/' + kValuesFile, out);
    }

    // The key's folder as UTF-8, without a trailing slash: the methods append '/' and a name.
    std::string dir_;
};

class FileRegistry final : public Registry {
public:
    explicit FileRegistry(std::string folder) : folder_(std::move(folder)) {}

    std::unique_ptr<RegistryKey> openKey(RegistryRoot root, const std::string& keyPath,
                                         bool create) override {
        // Without this check an empty folder would give a path that begins with '/', at the root
        // of the file system.
        if (folder_.empty())
            return nullptr;
        std::string dir = folder_ + '/' + registryRootName(root);
        // The roots always exist, as they do on Windows.
        std::error_code ec;
        // The call's own result is no guide, being false for a folder that already exists; the
        // is_directory check below decides.
        fs::create_directories(fsPath(dir), ec);
        if (!fs::is_directory(fsPath(dir), ec))
            return nullptr;
        // dir moves down one level per part. Folders created for earlier parts stay on disk when a
        // later part is refused.
        for (const std::string& part : splitParts(keyPath)) {
            if (!validPart(part))
                return nullptr;
            // An existing folder keeps its spelling: asking for "software" goes on in "Software"
            // if that is there.
            std::string next = findChildFolder(dir, part);
            if (next.empty()) {
                if (!create)
                    return nullptr;
                next = dir + '/' + part;
                if (!fs::create_directory(fsPath(next), ec))
                    return nullptr;
            }
            dir = std::move(next);
        }
        return std::make_unique<FileKey>(dir);
    }

private:
    std::string folder_;
};

} // namespace

std::unique_ptr<Registry> makeFileRegistry(const std::string& folder) {
    return std::make_unique<FileRegistry>(folder);
}

} // namespace ajustor::platform::native
