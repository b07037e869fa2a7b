#include "atomicfile.h"

#include "wintext.h"

#include <windows.h>

#include <filesystem>

namespace ajustor::platform::native {

namespace {

namespace fs = std::filesystem;

bool fail(std::string* error, DWORD code) {
    if (error)
        *error = systemErrorText(code);
    return false;
}

// The file a write replaces: the target of a symbolic link, else the path.
std::wstring targetOf(const std::string& path) {
    std::error_code ec;
    fs::path file = fs::absolute(fs::path(widen(path)), ec);
    if (fs::is_symlink(fs::symlink_status(file, ec))) {
        const fs::path link = fs::read_symlink(file, ec);
        if (!ec)
            file = link.is_absolute() ? link : file.parent_path() / link;
    }
    return file.lexically_normal().wstring();
}

} // namespace

bool replaceFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
    return replaceFileAtomically(
        path, [&](const ContentSink& sink) { return sink(bytes); }, error);
}

bool replaceFileAtomically(const std::string& path, const std::function<bool(const ContentSink&)>& produce,
                           std::string* error) {
    const std::wstring target = targetOf(path);
    const std::wstring temp = widen(atomicTemporaryPath(narrow(target)));
    // A sibling left by a killed write is ours: start afresh.
    if (!DeleteFileW(temp.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
        return fail(error, GetLastError());
    const HANDLE out =
        CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE)
        return fail(error, GetLastError());
    const auto abandon = [&] {
        const DWORD code = GetLastError();
        CloseHandle(out);
        DeleteFileW(temp.c_str());
        return fail(error, code);
    };
    DWORD writeError = ERROR_SUCCESS;
    const bool produced = produce([&](std::string_view bytes) {
        for (size_t done = 0; done < bytes.size();) {
            const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
            DWORD written = 0;
            if (!WriteFile(out, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
                writeError = GetLastError();
                return false;
            }
            done += written;
        }
        return true;
    });
    if (!produced) {
        // Kept from the failed write (the producer may call the system after
        // it); without one, the content could not be read.
        SetLastError(writeError != ERROR_SUCCESS ? writeError : ERROR_READ_FAULT);
        return abandon();
    }
    if (!FlushFileBuffers(out))
        return abandon();
    CloseHandle(out);
    // Write-through: the call returns when the rename is on the disk.
    if (!MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD code = GetLastError();
        DeleteFileW(temp.c_str());
        return fail(error, code);
    }
    return true;
}

} // namespace ajustor::platform::native
