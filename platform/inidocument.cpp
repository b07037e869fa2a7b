#include "inidocument.h"

#include <QStringDecoder>

namespace ajustor::platform {

namespace {

QByteArray stripEol(const QByteArray& line) {
    qsizetype n = line.size();
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r'))
        --n;
    return line.left(n);
}

// "[name]" -> name, trimmed; nullopt for any other line.
// A name or value as written. QString::fromUtf8 would drop a leading U+FEFF
// as if it were the mark at the start of a file; a name or value that
// starts with one would then never be found or read back.
QString text(const QByteArray& bytes) {
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decode(bytes);
}

std::optional<QString> sectionName(const QByteArray& line) {
    const QByteArray t = stripEol(line).trimmed();
    if (t.size() < 2 || t.front() != '[')
        return std::nullopt;
    const qsizetype close = t.indexOf(']');
    if (close < 0)
        return std::nullopt;
    return text(t.mid(1, close - 1)).trimmed();
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<IniDocument> IniDocument::parse(const QByteArray& bytes) {
    if (bytes.contains('\0'))
        return std::nullopt;
    IniDocument doc;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        end = end < 0 ? bytes.size() : end + 1;
        doc.lines_.append(bytes.mid(start, end - start));
        start = end;
    }
    return doc;
}

int IniDocument::findSection(const QString& section) const {
    for (int i = 0; i < lines_.size(); ++i) {
        QByteArray line = lines_[i];
        if (i == 0 && line.startsWith("\xEF\xBB\xBF"))
            line = line.mid(3);
        const auto name = sectionName(line);
        if (name && sameName(*name, section.trimmed()))
            return i;
    }
    return -1;
}

int IniDocument::findKey(int sectionLine, const QString& key) const {
    const QString wanted = key.trimmed();
    for (int i = sectionLine + 1; i < lines_.size(); ++i) {
        if (sectionName(lines_[i]))
            break;
        const QByteArray line = stripEol(lines_[i]);
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0 || line.trimmed().startsWith(';'))
            continue;
        if (sameName(text(line.left(eq)).trimmed(), wanted))
            return i;
    }
    return -1;
}

QByteArray IniDocument::eol() const {
    for (const QByteArray& line : lines_)
        if (line.endsWith('\n'))
            return line.endsWith("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    return QByteArray("\r\n");
}

std::optional<QString> IniDocument::value(const QString& section, const QString& key) const {
    const int s = findSection(section);
    if (s < 0)
        return std::nullopt;
    const int k = findKey(s, key);
    if (k < 0)
        return std::nullopt;
    const QByteArray line = stripEol(lines_[k]);
    QByteArray v = line.mid(line.indexOf('=') + 1).trimmed();
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return text(v);
}

void IniDocument::setValue(const QString& section, const QString& key, const QString& value) {
    const QByteArray nl = eol();
    const QByteArray entry = key.trimmed().toUtf8() + '=' + value.toUtf8() + nl;
    const int s = findSection(section);
    if (s < 0) {
        if (!lines_.isEmpty() && !lines_.back().endsWith('\n'))
            lines_.back() += nl;
        lines_.append('[' + section.trimmed().toUtf8() + ']' + nl);
        lines_.append(entry);
        return;
    }
    const int k = findKey(s, key);
    if (k >= 0) {
        lines_[k] = entry;
        return;
    }
    // After the section's last non-blank line, so that a blank line that
    // separates it from the next section stays where it is.
    int last = s;
    for (int i = s + 1; i < lines_.size() && !sectionName(lines_[i]); ++i)
        if (!stripEol(lines_[i]).trimmed().isEmpty())
            last = i;
    if (!lines_[last].endsWith('\n'))
        lines_[last] += nl;
    lines_.insert(last + 1, entry);
}

} // namespace ajustor::platform
