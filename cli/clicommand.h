#pragma once
// run and check over an inventory: reads it, takes the share, the passwords
// and the earlier report, then hands the databases to the fleet runner.

#include "cliarguments.h"

namespace ajustor::cli {

/// Runs the parsed command; messages for the user go to standard error.
/// Returns the exit code.
int runCommand(const CliArguments& arguments, const QString& workerProgram);

/// The worker side: reads a JobRequest on standard input, writes the
/// DatabaseResult on standard output. The batch comes from the file named
/// by AJUSTOR_CLI_BATCH_FILE when set (the real-engine tests adapt it).
int runWorker();

} // namespace ajustor::cli
