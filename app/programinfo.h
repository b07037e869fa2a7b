#pragma once
// How the program was started: its type and the folder that holds its files.

#include <QString>

namespace ajustor {

/// "EXE" for the running executable or a module ending in .exe, "APP" or
/// "FXP" for the two other runnable module kinds, "IND" for anything else.
/// On Linux an executable has no extension: the running binary is "EXE".
QString programTypeFor(const QString& modulePath, bool isRunningExecutable);

/// The system directory, with a trailing separator: the module's folder for
/// "EXE", the parent of the module's folder for every other type.
QString systemDirFor(const QString& modulePath, const QString& programType);

/// The runtime configuration file beside an executable.
QString runtimeConfigPath(const QString& systemDir);
/// Writes the runtime configuration file when it is missing (exactly two
/// settings: the outer frame window off, the resource file off); an existing
/// file is left untouched. False when it could not be written.
bool ensureRuntimeConfig(const QString& systemDir);

} // namespace ajustor
