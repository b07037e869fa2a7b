#include "atomicfile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace ajustor::platform::native {

namespace {

namespace fs = std::filesystem;

// The system's reason is what a user can act on; the step only names the call.
bool fail(std::string* error, const char* /*step*/, int code) {
    if (error)
        *error = std::strerror(code);
    return false;
}

bool writeAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// The folder's entry for the renamed file reaches the disk only when the
// folder itself is flushed.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// The file a write replaces: the target of a symbolic link, else the path.
fs::path targetOf(const std::string& path) {
    std::error_code ec;
    fs::path file = fs::absolute(path, ec);
    if (fs::is_symlink(fs::symlink_status(file, ec))) {
        const fs::path link = fs::read_symlink(file, ec);
        if (!ec)
            file = link.is_absolute() ? link : file.parent_path() / link;
    }
    return file.lexically_normal();
}

} // namespace

bool replaceFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
    return replaceFileAtomically(
        path, [&](const ContentSink& sink) { return sink(bytes); }, error);
}

bool replaceFileAtomically(const std::string& path, const std::function<bool(const ContentSink&)>& produce,
                           std::string* error) {
    const fs::path target = targetOf(path);
    const std::string file = target.string();
    const std::string temp = atomicTemporaryPath(file);
    const std::string folder = target.parent_path().string();

    // A sibling left by a killed write is ours: start afresh, and never
    // write through whatever might have been put in its place.
    if (::unlink(temp.c_str()) != 0 && errno != ENOENT)
        return fail(error, "remove", errno);
    mode_t mode = 0666;
    struct stat existing;
    const bool replacing = ::stat(file.c_str(), &existing) == 0;
    if (replacing)
        mode = existing.st_mode & 07777;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return fail(error, "open", errno);
    const auto abandon = [&](const char* step) {
        const int code = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(error, step, code);
    };
    int writeError = 0;
    const bool produced = produce([&](std::string_view piece) {
        if (writeAll(fd, piece))
            return true;
        writeError = errno;
        return false;
    });
    if (!produced) {
        errno = writeError != 0 ? writeError : EIO; // EIO: the content could not be read
        return abandon("write");
    }
    if (replacing && ::fchmod(fd, mode) != 0) // the umask narrowed it
        return abandon("chmod");
    if (::fsync(fd) != 0)
        return abandon("fsync");
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        return fail(error, "close", code);
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        return fail(error, "rename", code);
    }
    // The new content is in place now; a file system that cannot flush a
    // folder (some network ones) is no reason to report a failure.
    syncFolder(folder);
    return true;
}

} // namespace ajustor::platform::native
