// Test main: a QApplication on the offscreen platform, then GoogleTest.
//
// The offscreen screen is 1920 × 1080 unless AJUSTOR_TEST_SCREEN asks for
// another size ("1366x768"); child processes that a test starts get the same
// screen through the environment.
#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

/// Points the offscreen platform at a one-screen configuration of the size
/// asked for; false when the size cannot be read.
bool configureOffscreenScreen(QTemporaryFile& config) {
    const QString asked = qEnvironmentVariable("AJUSTOR_TEST_SCREEN", QStringLiteral("1920x1080"));
    const auto m = QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)$")).match(asked);
    if (!m.hasMatch() || !config.open())
        return false;
    config.write(QStringLiteral(R"({"screens": [{"name": "tela", "x": 0, "y": 0, "width": %1, "height": %2,)"
                                R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                     .arg(m.captured(1), m.captured(2))
                     .toUtf8());
    config.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryFile screenConfig(QDir::tempPath() + QStringLiteral("/ajustor-screen-XXXXXX.json"));
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if ((platform.isEmpty() || platform == "offscreen") && !configureOffscreenScreen(screenConfig)) {
        std::fprintf(stderr, "AJUSTOR_TEST_SCREEN: a size such as 1366x768 is expected\n");
        return 2;
    }
    QApplication app(argc, argv);
    // The tests are built beside the program and its run-time folders.
    if (qEnvironmentVariableIsEmpty("AJUSTOR_TEST_BIN"))
        qputenv("AJUSTOR_TEST_BIN", QCoreApplication::applicationDirPath().toLocal8Bit());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
