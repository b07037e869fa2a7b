#pragma once
// Initialization files (the "[section]" / "key=value" format), parsed and
// written back line by line: comments, blank lines, other sections and the
// bytes of untouched lines survive a change, and keys and sections match in
// any letter case, as with the system's profile functions.
//
// Encoding: a file that is valid UTF-8 reads as UTF-8 (what earlier versions
// of ours wrote), any other as Windows-1252 (what the system's profile
// functions write on a Brazilian Windows). A change writes the whole file in
// Windows-1252 whenever every character of it has a byte there, so that the
// store's programs read it right, and the bytes are not by chance valid
// UTF-8; otherwise, and always in a file that starts with the UTF-8
// byte-order mark, in UTF-8.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ajustor::platform::native {

class IniDocument {
public:
    enum class Encoding { Windows1252, Utf8 };

    /// Parses the bytes of a file; nullopt when they are not text (NUL bytes).
    static std::optional<IniDocument> parse(std::string_view bytes);
    /// Parses a file; a missing file is an empty document. nullopt (with
    /// `error`) when the file cannot be read or is not text.
    static std::optional<IniDocument> load(const std::string& filePath, std::string* error = nullptr);

    /// The value of a key (UTF-8), as the system's reader returns it: blanks
    /// around it trimmed and one pair of enclosing quotes removed; nullopt
    /// when the section or the key is absent.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    /// Replaces the key's line, or adds it at the end of its section, or adds
    /// the section at the end of the file; the value is written as given.
    void setValue(std::string_view section, std::string_view key, std::string_view value);
    std::string toBytes() const;
    /// How the file is read, and after a change how it is written. A file
    /// of ASCII alone counts as Windows-1252.
    Encoding encoding() const { return encoding_; }

private:
    int findSection(std::string_view section) const;
    int findKey(int sectionLine, std::string_view key) const;
    std::string eol() const;
    /// Whether every character has a byte in Windows-1252 and the bytes read
    /// back as Windows-1252 (they are not UTF-8).
    bool keepsInWindows1252() const;

    std::vector<std::string> lines_; // UTF-8, each with its own line ending, if any
    bool mark_ = false;              // the file starts with the UTF-8 byte-order mark
    Encoding encoding_ = Encoding::Windows1252;
};

} // namespace ajustor::platform::native
