#pragma once
// The inventory of a fleet run: one entry per database, from a CSV or a JSON
// file, and the stable share of it that one machine of several takes.

#include <QList>
#include <QString>
#include <optional>

namespace ajustor::cli {

struct InventoryEntry {
    QString server; ///< "host", "host\instance" or "host,port"
    QString database;
    bool windowsAuthentication = false;
    QString user;
    /// Where the password comes from when not from the run's options: the
    /// name of an environment variable, or a file only its owner may read.
    QString passwordEnv;
    QString passwordFile;
    int line = 0; ///< the entry's line (CSV) or position (JSON), from 1

    /// server and database as one key (letter case ignored), for the report
    /// and a resumed run.
    QString key() const;
};

/// The key of a server's database (InventoryEntry::key()).
QString databaseKey(const QString& server, const QString& database);

/// Reads the inventory: a ".json" file is an array of objects (or an object
/// whose "bancos" is one); anything else is CSV with a heading line naming
/// the columns (separator "," or ";"). Columns: servidor, banco,
/// autenticacao ("sql" or "windows"; "sql" when blank), usuario,
/// senha_env, senha_arquivo. nullopt with a reason in error when the file
/// cannot be read, a column or value is missing or unknown, or a database
/// appears twice.
std::optional<QList<InventoryEntry>> readInventory(const QString& path, QString* error);

/// A share of a fleet: K of N, K from 1 to N.
struct Shard {
    int index = 1;
    int count = 1;
    /// "K/N"; nullopt when malformed or out of range.
    static std::optional<Shard> parse(const QString& text);
};

/// The entries of one share, in inventory order. An entry's share follows
/// from its key alone, so every entry is in exactly one share whatever the
/// order of the inventory or the entries added to it.
QList<InventoryEntry> shareOf(const QList<InventoryEntry>& entries, const Shard& shard);
/// The share (1 to count) an entry belongs to.
int shareIndexOf(const InventoryEntry& entry, int count);

} // namespace ajustor::cli
