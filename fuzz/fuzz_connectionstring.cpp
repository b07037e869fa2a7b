// The connection-string builder: any server, database, application and
// workstation texts. Read back by the driver's rules (FreeTDS: a braced
// value ends at the first "}"; ODBC: "}}" stands for "}"), the string holds
// exactly the keys the builder meant, each value as it was given (less its
// NULs), or the builder refuses it.
#include "fuzz_support.h"

#include "data/connectionstring.h"

#include <QHash>
#include <QStringList>

using namespace ajustor;

namespace {

// Kept in a list rather than a map, so that repeated keys and their order stay visible to the
// checks.
struct Entry {
    QString key, value;
};

// A connection string as the driver's parser reads it; nullopt when it
// would not parse.
std::optional<QList<Entry>> readBack(const QString& s, bool freeTds) {
    QList<Entry> out;
    qsizetype i = 0;
    while (i < s.size()) {
        const qsizetype eq = s.indexOf(QLatin1Char('='), i);
        if (eq < 0)
            return std::nullopt;
        Entry e{s.mid(i, eq - i), {}};
        i = eq + 1;
        if (i < s.size() && s[i] == QLatin1Char('{')) {
            // Only a closing brace ends this loop normally; running off the end of the string
            // means the brace was never closed.
            for (++i;; ++i) {
                if (i >= s.size())
                    return std::nullopt;
                if (s[i] == QLatin1Char('}')) {
                    // For ODBC, "{a}}b}" reads as "a}b". For FreeTDS the value ends after "a", and
                    // the second brace then fails the separator test below.
                    if (!freeTds && i + 1 < s.size() && s[i + 1] == QLatin1Char('}')) {
                        e.value += QLatin1Char('}');
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                e.value += s[i];
            }
        } else {
            const qsizetype end = s.indexOf(QLatin1Char(';'), i);
            e.value = s.mid(i, end < 0 ? -1 : end - i);
            i = end < 0 ? s.size() : end;
        }
        if (i < s.size() && s[i] != QLatin1Char(';'))
            return std::nullopt;
        // Steps over the semicolon, or past the end when there is none, which ends the outer loop.
        ++i;
        out.append(e);
    }
    return out;
}

QString withoutNuls(QString s) {
    return s.remove(QChar(0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // Bit 0 of the first byte picks the driver's rules and bit 1, further down, the trusted login;
    // the remaining bytes are the texts, separated by 0x01.
    const bool freeTds = data[0] & 1;
    const QList<QByteArray> fields = fuzz::bytes(data + 1, size - 1).split('\x01');
    // A missing field reads as empty, so short inputs still reach the builder.
    const auto field = [&](int i) { return i < fields.size() ? QString::fromUtf8(fields[i]) : QString(); };

    for (int i = 0; i < 4; ++i) {
        const QString value = field(i);
        if (const std::optional<QString> encoded = encodeOdbcValue(value, freeTds)) {
            const auto back = readBack(QStringLiteral("K=") + *encoded + QLatin1Char(';'), freeTds);
            // Exactly one entry must come back: a value such as "a;UID=b" left without braces
            // would read as two.
            FUZZ_CHECK(back && back->size() == 1 && back->front().value == withoutNuls(value));
        } else {
            // A refusal is accepted only for a closing brace under FreeTDS, which has no way to
            // write one inside a braced value.
            FUZZ_CHECK(freeTds && value.contains(QLatin1Char('}')));
        }
    }

    ConnectionSettings s;
    s.driver = freeTds ? QStringLiteral("FreeTDS") : QStringLiteral("ODBC Driver 18 for SQL Server");
    s.server = field(0);
    s.database = field(1);
    s.application = field(2);
    s.workstation = field(3);
    s.trusted = data[0] & 2;
    const QString built = buildConnectionString(s);
    // An empty result is the builder's refusal, and leaves nothing to read back.
    if (built.isEmpty())
        return 0;
    const auto entries = readBack(built, freeTds);
    FUZZ_CHECK(entries.has_value());
    // The list shows a repeated or additional key, which the hash alone would hide by keeping just
    // the last value.
    QStringList keys;
    QHash<QString, QString> values;
    for (const Entry& e : *entries) {
        keys.append(e.key);
        values.insert(e.key, e.value);
    }
    // Taken from the built string instead of predicted from the server text; the check below then
    // allows it for FreeTDS only.
    const bool port = keys.contains(QStringLiteral("Port"));
    QStringList expected{QStringLiteral("Driver"), QStringLiteral("Server")};
    if (port)
        expected.append(QStringLiteral("Port"));
    expected << QStringLiteral("Database") << QStringLiteral("APP");
    if (!s.workstation.isEmpty())
        expected.append(QStringLiteral("WSID"));
    if (freeTds)
        expected << QStringLiteral("TDS_Version") << QStringLiteral("ClientCharset");
    if (s.trusted)
        expected.append(QStringLiteral("Trusted_Connection"));
    // Compares order as well as content, so a key smuggled in through a value fails here.
    FUZZ_CHECK(keys == expected);
    // With a port the server text has been split, so its value is not compared; without one it
    // must come back whole.
    FUZZ_CHECK(port ? freeTds : values.value(QStringLiteral("Server")) == withoutNuls(s.server));
    FUZZ_CHECK(values.value(QStringLiteral("Database")) == withoutNuls(s.database));
    FUZZ_CHECK(values.value(QStringLiteral("APP")) == withoutNuls(s.application));
    if (!s.workstation.isEmpty())
        FUZZ_CHECK(values.value(QStringLiteral("WSID")) == withoutNuls(s.workstation));
    return 0;
}
