/*
 * Checks how the type of the program and its system directory follow from the path of its module,
 * and how the runtime configuration is first created there. The type strings expected in the first
 * test are the ones passed to the directory lookup in the second.
 */
#include "app/programinfo.h"

#include <QFile>
#include <QTemporaryDir>
#include "tests/support/qt_printers.h"
#include <gtest/gtest.h>

using namespace ajustor;

TEST(ProgramInfo, TypeFromTheModule)
{
    // The flag alone does not make an EXE: a running path without extension or with .exe does, a
    // running .sh gives IND. Extensions match in either case, as .FXP shows.
    struct Case {
        const char* path;
        bool running;
        const char* type;
    } cases[] = {
        {"/opt/ajustor/ajustor", true, "EXE"},
        {"/opt/ajustor/Ajustor.exe", true, "EXE"},
        {"/opt/ajustor/prg/ajustor.app", false, "APP"},
        {"/opt/ajustor/prg/ajustor.FXP", false, "FXP"},
        {"/opt/ajustor/prg/ajustor.dll", false, "IND"},
        {"/opt/ajustor/prg/ajustor", false, "IND"},
        {"/opt/ajustor/ajustor.sh", true, "IND"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(programTypeFor(c.path, c.running), c.type) << c.path;
}

TEST(ProgramInfo, SystemDirectory)
{
    EXPECT_EQ(systemDirFor("/opt/ajustor/ajustor", "EXE"), "/opt/ajustor/");
    // A module under prg belongs to the folder above it; the trailing slash is part of the result.
    EXPECT_EQ(systemDirFor("/opt/ajustor/prg/ajustor.app", "APP"), "/opt/ajustor/");
    EXPECT_EQ(systemDirFor("/opt/ajustor/prg/x.dll", "IND"), "/opt/ajustor/");
}

TEST(ProgramInfo, RuntimeConfigIsWrittenOnceAndThenLeftAlone)
{
    QTemporaryDir dir;
    const QString sys = dir.path() + '/';
    ASSERT_TRUE(ensureRuntimeConfig(sys));
    QFile f(runtimeConfigPath(sys));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("SCREEN=OFF\nRESOURCE=OFF\n"));
    f.close();

    // Content that differs from the default makes a second write visible, because it would replace
    // this line.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("# mine\n");
    f.close();
    ASSERT_TRUE(ensureRuntimeConfig(sys));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("# mine\n"));
}
