/*
 * Turns an inventory file into a checked list of entries and picks the part of it one machine
 * takes. readInventory chooses the CSV or JSON reader by the file suffix; both pass each value
 * through fillEntry and each finished entry through checkEntry, so the two formats accept the same
 * names and values. The first problem ends the read with a located message and no list.
 * databaseKey gives the case-insensitive identity on which both the duplicate check and the shares
 * rest.
 */
#include "inventory.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

namespace ajustor::cli {

namespace {

// The CSV heading check uses this list and fillEntry compares the same names, so a new column has
// to be added in both.
const QStringList kColumns = {QStringLiteral("servidor"),     QStringLiteral("banco"),
                              QStringLiteral("autenticacao"), QStringLiteral("usuario"),
                              QStringLiteral("senha_env"),    QStringLiteral("senha_arquivo")};

bool fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

// One field of a CSV line: quotes around a field allow the separator inside,
// two quotes in a row stand for one.
QStringList splitCsvLine(const QString& line, QChar separator) {
    // The text was split into lines before this, so a quoted field cannot run over a line end.
    // With separator ";" the line x;"a;""b""" gives the fields x and a;"b". Blanks at the ends of
    // a field are trimmed even when they stood inside quotes.
    QStringList out;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == separator) {
            out.append(field.trimmed());
            field.clear();
        } else {
            field += c;
        }
    }
    out.append(field.trimmed());
    return out;
}

// Expects the column in lower case, which both readers see to. The authentication value may be in
// any case, and a blank one means sql.
bool fillEntry(InventoryEntry& e, const QString& column, const QString& value, QString* error,
               const QString& where) {
    if (column == QLatin1String("servidor"))
        e.server = value;
    else if (column == QLatin1String("banco"))
        e.database = value;
    else if (column == QLatin1String("usuario"))
        e.user = value;
    else if (column == QLatin1String("senha_env"))
        e.passwordEnv = value;
    else if (column == QLatin1String("senha_arquivo"))
        e.passwordFile = value;
    else if (column == QLatin1String("autenticacao")) {
        const QString v = value.toLower();
        if (v.isEmpty() || v == QLatin1String("sql"))
            e.windowsAuthentication = false;
        else if (v == QLatin1String("windows"))
            e.windowsAuthentication = true;
        else
            return fail(
                error,
                where + QStringLiteral(": autenticação \"%1\" desconhecida (use sql ou windows)").arg(value));
    } else {
        return fail(error, where + QStringLiteral(": coluna \"%1\" desconhecida").arg(column));
    }
    return true;
}

// Runs after all fields are filled, since whether a user is required depends on the
// authentication, whichever column comes first.
bool checkEntry(const InventoryEntry& e, QString* error, const QString& where) {
    if (e.server.isEmpty())
        return fail(error, where + QStringLiteral(": falta o servidor"));
    if (e.database.isEmpty())
        return fail(error, where + QStringLiteral(": falta o banco"));
    if (!e.windowsAuthentication && e.user.isEmpty())
        return fail(error, where + QStringLiteral(": falta o usuário (autenticação sql)"));
    return true;
}

bool readCsv(const QString& text, const QString& path, QList<InventoryEntry>& out, QString* error) {
    // The two-character break comes first in the pattern so that it counts once; otherwise the
    // line numbers in messages would run ahead.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    QStringList heading;
    QChar separator = QLatin1Char(',');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString line = lines[n];
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char('#')))
            continue;
        const QString where = QStringLiteral("%1, linha %2").arg(path).arg(n + 1);
        if (heading.isEmpty()) {
            // The separator is settled once, on the heading: servidor;banco;usuario has two
            // semicolons and no comma, so ";" is used for the whole file. A tie keeps the comma.
            if (line.count(QLatin1Char(';')) > line.count(QLatin1Char(',')))
                separator = QLatin1Char(';');
            for (const QString& h : splitCsvLine(line, separator))
                heading.append(h.toLower());
            for (const QString& h : heading)
                if (!kColumns.contains(h))
                    return fail(error, where + QStringLiteral(": coluna \"%1\" desconhecida").arg(h));
            continue;
        }
        const QStringList fields = splitCsvLine(line, separator);
        // A row shorter than the heading is accepted, and its absent columns keep the defaults of
        // InventoryEntry; a longer one would index past heading below.
        if (fields.size() > heading.size())
            return fail(
                error,
                where +
                    QStringLiteral(": %1 campos, o cabeçalho tem %2").arg(fields.size()).arg(heading.size()));
        InventoryEntry e;
        e.line = static_cast<int>(n + 1);
        for (qsizetype i = 0; i < fields.size(); ++i)
            if (!fillEntry(e, heading[i], fields[i], error, where))
                return false;
        if (!checkEntry(e, error, where))
            return false;
        out.append(e);
    }
    if (heading.isEmpty())
        return fail(error, path + QStringLiteral(": inventário vazio"));
    return true;
}

bool readJson(const QByteArray& bytes, const QString& path, QList<InventoryEntry>& out, QString* error) {
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError)
        return fail(error, QStringLiteral("%1: JSON inválido na posição %2: %3")
                               .arg(path)
                               .arg(parse.offset)
                               .arg(parse.errorString()));
    // An empty list is accepted and gives no entries, whereas a CSV file needs at least its
    // heading.
    QJsonArray list;
    if (doc.isArray())
        list = doc.array();
    else if (doc.isObject() && doc.object().value(QStringLiteral("bancos")).isArray())
        list = doc.object().value(QStringLiteral("bancos")).toArray();
    else
        return fail(error,
                    path + QStringLiteral(": esperava uma lista de bancos (ou um objeto com \"bancos\")"));
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString where = QStringLiteral("%1, banco %2").arg(path).arg(i + 1);
        if (!list[i].isObject())
            return fail(error, where + QStringLiteral(": esperava um objeto"));
        InventoryEntry e;
        e.line = static_cast<int>(i + 1);
        const QJsonObject o = list[i].toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            // Numbers, booleans and null are refused rather than converted, so a user of 123 must
            // be written as "123".
            if (!it.value().isString())
                return fail(error, where + QStringLiteral(": \"%1\" deve ser um texto").arg(it.key()));
            if (!fillEntry(e, it.key().toLower(), it.value().toString().trimmed(), error, where))
                return false;
        }
        if (!checkEntry(e, error, where))
            return false;
        out.append(e);
    }
    return true;
}

// Hashes the same bytes to the same number in every process and on every machine, which Qt's
// seeded hashing does not promise. Changing it would move databases between shares.
quint64 fnv1a(const QByteArray& bytes) {
    quint64 h = 14695981039346656037ull;
    for (char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

} // namespace

QString databaseKey(const QString& server, const QString& database) {
    return server.toLower() + QLatin1Char('|') + database.toLower();
}

QString InventoryEntry::key() const {
    return databaseKey(server, database);
}

std::optional<QList<InventoryEntry>> readInventory(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    QList<InventoryEntry> out;
    const bool json = QFileInfo(path).suffix().compare(QLatin1String("json"), Qt::CaseInsensitive) == 0;
    if (!(json ? readJson(bytes, path, out, error) : readCsv(QString::fromUtf8(bytes), path, out, error)))
        return std::nullopt;
    // SRV1 with Vendas and srv1 with vendas both give the key srv1|vendas, so the second one ends
    // the read.
    QSet<QString> seen;
    for (const InventoryEntry& e : out) {
        if (seen.contains(e.key())) {
            fail(error, QStringLiteral("%1: o banco %2 do servidor %3 aparece mais de uma vez")
                            .arg(path, e.database, e.server));
            return std::nullopt;
        }
        seen.insert(e.key());
    }
    return out;
}

std::optional<Shard> Shard::parse(const QString& text) {
    // At most six digits each, so toInt cannot overflow. 2/5 gives index 2 of 5; 0/5 and 6/5 fit
    // the form but fail the range check.
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,6})\\s*/\\s*(\\d{1,6})\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    Shard s{m.captured(1).toInt(), m.captured(2).toInt()};
    if (s.count < 1 || s.index < 1 || s.index > s.count)
        return std::nullopt;
    return s;
}

// count must be at least 1, as Shard::parse ensures. The remainder runs from 0 to count - 1, so
// with count 4 a remainder of 3 means share 4. A different count reassigns databases, so all
// machines of one run need the same one.
int shareIndexOf(const InventoryEntry& entry, int count) {
    return static_cast<int>(fnv1a(entry.key().toUtf8()) % static_cast<quint64>(count)) + 1;
}

QList<InventoryEntry> shareOf(const QList<InventoryEntry>& entries, const Shard& shard) {
    QList<InventoryEntry> out;
    for (const InventoryEntry& e : entries)
        if (shareIndexOf(e, shard.count) == shard.index)
            out.append(e);
    return out;
}

} // namespace ajustor::cli
