/*
 * Runs the scripted server as a child process: the scenario goes to a file, the port comes back on
 * the child's first output line, and closing the child's input ends it.
 */
#include "tds_server_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace ajustor::tds {

QByteArray jsonString(std::u16string_view text) {
    QByteArray out("\"");
    for (const char16_t c : text)
        out += "\\u" + QByteArray::number(unsigned(c), 16).rightJustified(4, '0');
    return out + '"';
}

bool ServerProcess::start(const QByteArray& scenario, const QString& folder) {
    const QString path = QDir(folder).filePath(QStringLiteral("scenario.json"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(scenario) != scenario.size())
        return false;
    // The child reads this file, so it must be flushed and closed before the start.
    f.close();
    const QString dir = qEnvironmentVariableIsSet("AJUSTOR_TEST_BIN")
                            ? qEnvironmentVariable("AJUSTOR_TEST_BIN")
                            : QCoreApplication::applicationDirPath();
    process_.start(
        QDir(dir).filePath(QStringLiteral("tds_test_server")),
        {QStringLiteral("--scenario"), path, QStringLiteral("--max-seconds"), QStringLiteral("300")});
    if (!process_.waitForStarted(5000) || !process_.waitForReadyRead(5000))
        return false;
    const QByteArray first = process_.readLine().trimmed();
    // Any other first line leaves the port at 0, which counts as a failed start.
    port_ = first.startsWith("PORT ") ? first.mid(5).toInt() : 0;
    return port_ > 0;
}

ServerProcess::~ServerProcess() {
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.closeWriteChannel();
    if (!process_.waitForFinished(5000))
        process_.kill();
}

} // namespace ajustor::tds
