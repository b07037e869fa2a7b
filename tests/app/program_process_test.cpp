// The real executable, started as a user starts it (offscreen): it comes up,
// writes its runtime configuration and waits at the login without an error.
#include "tests/support/qt_printers.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(ProgramProcess, StartsAndWaitsAtTheLogin)
{
    const QString bin = qEnvironmentVariable("AJUSTOR_TEST_BIN");
    const QString exe = bin + "/ajustor";
    if (bin.isEmpty() || !QFile::exists(exe))
        GTEST_SKIP() << "the program was not built beside the tests";

    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", home.path());
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("AJUSTOR_REGISTRY_DIR", home.path() + "/registry");
    env.insert("AJUSTOR_SQLBROWSER_TARGETS", "127.0.0.1");

    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(exe, {});
    ASSERT_TRUE(program.waitForStarted(10000));
    // Nothing connects before the user acts, so the program must still be
    // up, in its modal login, when we look.
    EXPECT_FALSE(program.waitForFinished(1500)) << program.readAll().toStdString();
    EXPECT_TRUE(QFile::exists(bin + "/ajustor-runtime.cfg"));
    program.terminate();
    if (!program.waitForFinished(5000)) {
        program.kill();
        program.waitForFinished(5000);
    }
    const QString output = QString::fromLocal8Bit(program.readAll());
    EXPECT_FALSE(output.contains("Erro", Qt::CaseInsensitive)) << output.toStdString();
}

} // namespace
