/*
 * Replaces a file on Windows by writing a temporary sibling, forcing it to the disk and renaming
 * it over the target. Until the rename the old file is untouched, so each earlier failure only has
 * to report its reason.
 */
#include "atomicfile.h"

#include <QFile>
#include <QFileInfo>

#include <io.h>
#include <windows.h>

namespace ajustor::platform {

namespace {

bool fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

} // namespace

bool replaceFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    const QFileInfo info(path);
    // Resolving the link first puts the sibling in the real file's folder, so the rename stays on
    // one volume.
    const QString target = info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
    const QString temp = atomicTemporaryPath(target);
    QFile::remove(temp); // a sibling left by a killed write
    QFile out(temp);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(error, out.errorString());
    // Qt's buffer goes to the system, then the system's to the disk; both must precede the rename,
    // or the name could point at unwritten content.
    if (out.write(bytes) != bytes.size() || !out.flush() ||
        !FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(out.handle())))) {
        const QString text = out.errorString();
        out.close();
        QFile::remove(temp);
        return fail(error, text);
    }
    out.close();
    // Write-through: the call returns when the rename is on the disk.
    if (!MoveFileExW(reinterpret_cast<const wchar_t*>(temp.utf16()),
                     reinterpret_cast<const wchar_t*>(target.utf16()),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        QFile::remove(temp);
        return fail(error, QStringLiteral("rename failed (%1)").arg(GetLastError()));
    }
    return true;
}

} // namespace ajustor::platform
