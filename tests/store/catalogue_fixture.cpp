/*
 * Writes an SQLite catalogue from scratch, with one row per given version, inside a single
 * transaction. The first failure is carried along in one flag that holds back the later statements
 * and the commit, and the caller gets false.
 */
#include "catalogue_fixture.h"

#include "store/upgradecatalogue.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

namespace ajustor::test {

bool writeCatalogue(const QString& path, const QMap<QString, std::vector<VersionNumber>>& entries,
                    const QStringList& skip) {
    // SQLite creates a missing file but not a missing folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    sqlite3* db = nullptr;
    // A failed open can still hand back a handle, which has to be closed as well.
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (const QString& table : UpgradeCatalogue::tables()) {
        if (skip.contains(table))
            continue;
        const QByteArray create = QStringLiteral("CREATE TABLE \"%1\" (Name TEXT, VersionMajor INTEGER, "
                                                 "VersionMinor INTEGER, VersionBuild INTEGER)")
                                      .arg(table)
                                      .toUtf8();
        ok = ok && sqlite3_exec(db, create.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_stmt* insert = nullptr;
        const QByteArray sql =
            QStringLiteral("INSERT INTO \"%1\" VALUES ('obj', ?, ?, ?)").arg(table).toUtf8();
        ok = ok && sqlite3_prepare_v2(db, sql.constData(), -1, &insert, nullptr) == SQLITE_OK;
        // A table without an entry yields an empty list here, so it is created but stays empty.
        for (const VersionNumber& v : entries.value(table)) {
            sqlite3_bind_int(insert, 1, v.major);
            sqlite3_bind_int(insert, 2, v.minor);
            sqlite3_bind_int(insert, 3, v.build);
            ok = ok && sqlite3_step(insert) == SQLITE_DONE;
            // A statement that has been stepped must be reset before new values can be bound for
            // the next version.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
    }
    // After a failure the commit is skipped, and closing the connection rolls the open transaction
    // back.
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

} // namespace ajustor::test
