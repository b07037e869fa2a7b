#pragma once
// The command line of ajustor-cli and its help texts.

#include "databasejob.h"
#include "inventory.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace ajustor::cli {

struct CliArguments {
    enum class Action { Run, Check, Rehearse, Help };
    Action action = Action::Help;
    /// For Help: the subcommand whose help was asked ("" for the general one).
    QString helpTopic;
    QString inventory;
    int jobs = 4;
    std::optional<Shard> shard;
    QString resume;
    QString outputDir; ///< empty: a new folder named after the time
    QString report;    ///< empty: relatorio.json in the output folder
    QString passwordEnv;
    QString passwordFile;
};

/// The most databases run at a time.
inline constexpr int kMaxJobs = 64;

/// Parses the arguments after the program's name; nullopt with the reason
/// in error on a usage error.
std::optional<CliArguments> parseArguments(const QStringList& arguments, QString* error);

/// The help text: general ("") or of "run", "check" or "rehearse".
QString helpText(const QString& topic);

} // namespace ajustor::cli
