#include "atomicfile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ajustor::platform {

namespace {

// The system's reason is what a user can act on; the step only names the call.
bool fail(QString* error, const char* /*step*/, int code) {
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(code));
    return false;
}

bool writeAll(int fd, const QByteArray& bytes) {
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

// The folder's entry for the renamed file reaches the disk only when the
// folder itself is flushed.
void syncFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool replaceFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    const QFileInfo info(path);
    const QString target = info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
    const QByteArray file = QFile::encodeName(target);
    const QByteArray temp = QFile::encodeName(atomicTemporaryPath(target));
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());

    // A sibling left by a killed write is ours: start afresh, and never
    // write through whatever might have been put in its place.
    if (::unlink(temp.constData()) != 0 && errno != ENOENT)
        return fail(error, "remove", errno);
    mode_t mode = 0666;
    struct stat existing;
    const bool replacing = ::stat(file.constData(), &existing) == 0;
    if (replacing)
        mode = existing.st_mode & 07777;
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return fail(error, "open", errno);
    const auto abandon = [&](const char* step) {
        const int code = errno;
        ::close(fd);
        ::unlink(temp.constData());
        return fail(error, step, code);
    };
    if (!writeAll(fd, bytes))
        return abandon("write");
    if (replacing && ::fchmod(fd, mode) != 0) // the umask narrowed it
        return abandon("chmod");
    if (::fsync(fd) != 0)
        return abandon("fsync");
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temp.constData());
        return fail(error, "close", code);
    }
    if (::rename(temp.constData(), file.constData()) != 0) {
        const int code = errno;
        ::unlink(temp.constData());
        return fail(error, "rename", code);
    }
    // The new content is in place now; a file system that cannot flush a
    // folder (some network ones) is no reason to report a failure.
    syncFolder(folder);
    return true;
}

} // namespace ajustor::platform
