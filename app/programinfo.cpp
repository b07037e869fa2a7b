/*
 * Works out from a module path how the program was started and which folder holds its files, and
 * creates a small settings file in that folder when there is none.
 */
#include "programinfo.h"

#include "platform/atomicfile.h"

#include <QDir>
#include <QFileInfo>

namespace ajustor {

QString programTypeFor(const QString& modulePath, bool isRunningExecutable)
{
    const QString suffix = QFileInfo(modulePath).suffix().toUpper();
    if (suffix == "EXE" || suffix == "APP" || suffix == "FXP")
        return suffix;
    if (isRunningExecutable && suffix.isEmpty())
        return QStringLiteral("EXE");
    return QStringLiteral("IND");
}

QString systemDirFor(const QString& modulePath, const QString& programType)
{
    // With "FXP", /opt/a/progs/x.fxp gives /opt/a/; with "EXE", /opt/a/x gives /opt/a/ too.
    QString path = QFileInfo(modulePath).absolutePath();
    if (programType != "EXE")
        path = QFileInfo(path).path(); // the module runs from a sub-folder
    // cleanPath strips a trailing slash except from the root, hence the test before adding one.
    path = QDir::cleanPath(path);
    if (!path.endsWith('/'))
        path += '/';
    return path;
}

QString runtimeConfigPath(const QString& systemDir) { return systemDir + QStringLiteral("ajustor-runtime.cfg"); }

bool ensureRuntimeConfig(const QString& systemDir)
{
    const QString path = runtimeConfigPath(systemDir);
    if (QFileInfo::exists(path))
        return true;
    return platform::replaceFileAtomically(path, "SCREEN=OFF\nRESOURCE=OFF\n");
}

} // namespace ajustor
