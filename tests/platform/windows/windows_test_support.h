/*
 * Gives the Windows tests a folder of their own and plain byte access to files in it. Paths are
 * UTF-8 strings throughout and are widened just before they reach the standard library, so
 * accented names work. A test makes a ScratchFolder first, builds its paths with file(), and lets
 * the destructor clear up.
 */
#pragma once
// A scratch folder in the user's temporary folder, removed afterwards.

#include "platform/native/system.h"
#include "platform/native/wintext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace ajustor::platform::native::test {

class ScratchFolder {
public:
    ScratchFolder() {
        const std::string base = tempPath().value_or("C:\\");
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = base + "ajustor-" + (info ? std::string(info->name()) : std::string("test"));
        // A run that was cut short can leave the folder behind; its old files must not reach this
        // test.
        std::filesystem::remove_all(std::filesystem::path(widen(path_)));
        std::filesystem::create_directories(std::filesystem::path(widen(path_)));
    }
    ~ScratchFolder() {
        // With an error code remove_all reports a failure without throwing, which would end the
        // process from a destructor.
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(widen(path_)), ec);
    }
    std::string file(const std::string& name) const { return path_ + "\\" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

inline std::string readBytes(const std::string& path) {
    // Binary mode keeps \r\n as two bytes, which the tests compare exactly.
    std::ifstream in(std::filesystem::path(widen(path)), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(std::filesystem::path(widen(path)), std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline bool exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(widen(path)), ec);
}

} // namespace ajustor::platform::native::test
