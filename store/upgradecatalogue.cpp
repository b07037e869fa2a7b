/*
 * Tells whether an upgrade catalogue holds entries newer than a given version, and builds the
 * paths of the catalogue files. hasNewerEntry checks that the file exists, opens it, runs one
 * query over the listed tables and turns its single result into a bool. The connection and the
 * statement last only for that call.
 */
#include "upgradecatalogue.h"

#include <QFileInfo>
#include <sqlite3.h>

namespace ajustor {

namespace {

// Closes the handle whatever happens.
struct Db {
    sqlite3* handle = nullptr;
    ~Db() { sqlite3_close(handle); }
};
struct Stmt {
    sqlite3_stmt* handle = nullptr;
    ~Stmt() { sqlite3_finalize(handle); }
};

// The numbered markers repeat in each part, so three bound values serve all the tables. For
// version 2.5.10, entries 3.0.0, 2.6.0 and 2.5.11 match, while 2.5.10 itself does not.
QString newerQuery() {
    QStringList parts;
    for (const QString& t : UpgradeCatalogue::tables())
        parts << QStringLiteral(
                     "EXISTS (SELECT 1 FROM \"%1\" WHERE VersionMajor > ?1 OR (VersionMajor = ?1 AND "
                     "(VersionMinor > ?2 OR (VersionMinor = ?2 AND VersionBuild > ?3))))")
                     .arg(t);
    return QStringLiteral("SELECT ") + parts.join(QStringLiteral(" OR "));
}

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

} // namespace

const QStringList& UpgradeCatalogue::tables() {
    static const QStringList t{QStringLiteral("columns"),    QStringLiteral("defaults"),
                               QStringLiteral("functions"),  QStringLiteral("indexes"),
                               QStringLiteral("procedures"), QStringLiteral("Scripts"),
                               QStringLiteral("Triggers"),   QStringLiteral("views")};
    return t;
}

QString UpgradeCatalogue::basePath(const QString& systemPath) {
    // Nothing is inserted between the two parts, so systemPath must already end with a separator.
    return systemPath + QStringLiteral("Upgrade/Upgrade.db");
}

std::optional<QString> UpgradeCatalogue::productPath(const QString& systemPath, const QString& productName) {
    const QString name = productName.trimmed();
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1String("..")))
        return std::nullopt;
    return systemPath + QStringLiteral("Upgrade/") + name + QStringLiteral("/Upgrade.db");
}

std::optional<bool> UpgradeCatalogue::hasNewerEntry(const QString& path, const VersionNumber& version,
                                                    QString* error) {
    if (!QFileInfo(path).isFile()) {
        setError(error, QStringLiteral("O catálogo de atualização %1 não existe.").arg(path));
        return std::nullopt;
    }
    Db db;
    const QByteArray file = path.toUtf8();
    // SQLite normally sets the handle even when opening fails, so the message can be read from it
    // and Db still closes it.
    if (sqlite3_open_v2(file.constData(), &db.handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        setError(error, QStringLiteral("O catálogo de atualização %1 não pôde ser aberto: %2")
                            .arg(path, QString::fromUtf8(sqlite3_errmsg(db.handle))));
        return std::nullopt;
    }
    // Declared after db so that it is destroyed first: sqlite3_close refuses a connection with an
    // unfinalized statement.
    Stmt stmt;
    const QByteArray sql = newerQuery().toUtf8();
    // A listed table or version column that is absent fails here, giving nullopt rather than
    // false.
    if (sqlite3_prepare_v2(db.handle, sql.constData(), -1, &stmt.handle, nullptr) != SQLITE_OK) {
        setError(error, QStringLiteral("O catálogo de atualização %1 não pôde ser lido: %2")
                            .arg(path, QString::fromUtf8(sqlite3_errmsg(db.handle))));
        return std::nullopt;
    }
    sqlite3_bind_int(stmt.handle, 1, version.major);
    sqlite3_bind_int(stmt.handle, 2, version.minor);
    sqlite3_bind_int(stmt.handle, 3, version.build);
    // A SELECT without FROM yields one row even when the tables are empty, so any other result is
    // a read error.
    if (sqlite3_step(stmt.handle) != SQLITE_ROW) {
        setError(error, QStringLiteral("O catálogo de atualização %1 não pôde ser lido: %2")
                            .arg(path, QString::fromUtf8(sqlite3_errmsg(db.handle))));
        return std::nullopt;
    }
    return sqlite3_column_int(stmt.handle, 0) != 0;
}

} // namespace ajustor
