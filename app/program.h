#pragma once
// The program's own start-up pieces: the real main window, login dialog,
// WinProp check, event loop and quit. main() runs them; the end-to-end test
// drives the same ones.

#include "app/startup.h"

namespace ajustor {

StartupServices programServices();

/// Installs the message box and runs the entry point for the running
/// executable; the process exit status (0 when start-up succeeded).
int runProgram();

} // namespace ajustor
