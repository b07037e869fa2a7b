// ajustor-cli: the compatibilization of a fleet of databases, without windows.
#include "clicommand.h"
#include "fleetrunner.h"

#include <QCoreApplication>
#include <cstdio>

// Runs in one of two roles: with the worker argument alone it serves a single database and exits;
// otherwise it parses the command line and prints the help or runs the command, which is given the
// path of this executable.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    // Checked before parsing, and only as the sole argument; with others beside it the list goes
    // to parseArguments.
    if (arguments.size() == 1 && arguments.first() == QLatin1String(ajustor::cli::kWorkerArgument))
        return ajustor::cli::runWorker();

    QString error;
    const std::optional<ajustor::cli::CliArguments> parsed = ajustor::cli::parseArguments(arguments, &error);
    if (!parsed) {
        std::fputs(("ajustor-cli: " + error + "\n").toLocal8Bit().constData(), stderr);
        return ajustor::cli::exitcode::kUsage;
    }
    if (parsed->action == ajustor::cli::CliArguments::Action::Help) {
        std::fputs(ajustor::cli::helpText(parsed->helpTopic).toLocal8Bit().constData(), stdout);
        return ajustor::cli::exitcode::kAllDone;
    }
    return ajustor::cli::runCommand(*parsed, QCoreApplication::applicationFilePath());
}
