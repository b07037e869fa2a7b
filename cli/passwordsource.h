#pragma once
// Where the password of a database comes from. Never from the command line:
// an environment variable, a file that only its owner may read, or a prompt
// on the terminal (without echo).

#include "inventory.h"

#include <QHash>
#include <QString>
#include <functional>
#include <optional>

namespace ajustor::cli {

/// The run's defaults, for entries that name no source of their own.
struct PasswordDefaults {
    QString env;  ///< --senha-env
    QString file; ///< --senha-arquivo
};

/// Reads the first line of a password file. Refuses (nullopt, reason in
/// error) a file that is not a regular file of the current user or that its
/// group or others may read or write.
std::optional<QString> readPasswordFile(const QString& path, QString* error);

/// Resolves the passwords of the entries once per source: the entry's
/// variable or file, else the defaults, else (on a terminal) one prompt per
/// server and user. Windows authentication needs none.
class PasswordSource {
public:
    explicit PasswordSource(PasswordDefaults defaults) : defaults_(std::move(defaults)) {}
    ~PasswordSource();

    /// The password for the entry; nullopt with the reason in error.
    std::optional<QString> passwordFor(const InventoryEntry& entry, QString* error);

    /// Test hook: answers the terminal prompt instead of /dev/tty.
    void setPrompt(std::function<std::optional<QString>(const QString& question)> prompt) {
        prompt_ = std::move(prompt);
    }

private:
    PasswordDefaults defaults_;
    QHash<QString, QString> known_;
    std::function<std::optional<QString>(const QString&)> prompt_;
};

} // namespace ajustor::cli
