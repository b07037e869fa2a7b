// tds_test_server --scenario FILE [--port N] [--log FILE] [--max-seconds N] [--ignore-stdin]
//
// Serves a JSON scenario on 127.0.0.1 for end-to-end tests of the program's
// own process. Prints "PORT <n>" as its first line, then reads commands from
// standard input, one a line: "down", "up", "drop", "quit". Ends on "quit",
// at end of input (unless --ignore-stdin), on SIGTERM or SIGINT, or after
// --max-seconds (default 600, at most 3600).
#include "tests/tds/tds_scenario.h"
#include "tests/tds/tds_test_server.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <poll.h>
#include <unistd.h>

namespace {

std::atomic<bool> g_quit{false};

extern "C" void onSignal(int) {
    // Only stores a flag, since little else is allowed inside a signal handler. The loop in main
    // sees it within about 100 ms and does the shutdown.
    g_quit = true;
}

// Returns 2 so that callers can write "return usage(...)". Exit code 2 stands for bad arguments or
// files, 1 for a port that could not be opened.
int usage(const char* why) {
    std::fprintf(
        stderr,
        "tds_test_server: %s\n"
        "usage: tds_test_server --scenario FILE [--port N] [--log FILE] [--max-seconds N] [--ignore-stdin]\n",
        why);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString scenarioPath, logPath;
    int port = 0;
    int maxSeconds = 600;
    bool ignoreStdin = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // An option given last without its value fails this test and ends in the "unknown
        // argument" branch.
        const bool hasValue = i + 1 < args.size();
        if (a == "--scenario" && hasValue)
            scenarioPath = args[++i];
        else if (a == "--log" && hasValue)
            logPath = args[++i];
        else if (a == "--port" && hasValue)
            port = args[++i].toInt();
        else if (a == "--max-seconds" && hasValue)
            maxSeconds = args[++i].toInt();
        else if (a == "--ignore-stdin")
            ignoreStdin = true;
        else
            return usage(qPrintable("unknown argument " + a));
    }
    if (scenarioPath.isEmpty())
        return usage("--scenario is required");
    if (port < 0 || port > 65535)
        return usage("--port out of range");
    // Text that is not a number becomes 0 in toInt() and so 1 second here; 5000 becomes 3600.
    maxSeconds = std::clamp(maxSeconds, 1, 3600);

    QFile scenario(scenarioPath);
    if (!scenario.open(QIODevice::ReadOnly))
        return usage(qPrintable("cannot read " + scenarioPath));
    ajustor::tds::TdsTestServer server;
    QString error;
    if (!ajustor::tds::loadScenario(scenario.readAll(), server, &error)) {
        std::fprintf(stderr, "tds_test_server: %s: %s\n", qPrintable(scenarioPath), qPrintable(error));
        return 2;
    }

    std::mutex logMutex;
    QFile log(logPath);
    if (!logPath.isEmpty()) {
        if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return usage(qPrintable("cannot write " + logPath));
        // The JSON line is built before the lock is taken, so the mutex covers only the file.
        // Flushing after each line lets a test read the log while the server still runs.
        server.setRequestObserver([&log, &logMutex](const ajustor::tds::Request& r) {
            const QByteArray line =
                QJsonDocument(ajustor::tds::requestToJson(r)).toJson(QJsonDocument::Compact) + '\n';
            std::lock_guard lock(logMutex);
            log.write(line);
            log.flush();
        });
    }

    if (!server.start(quint16(port))) {
        std::fprintf(stderr, "tds_test_server: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    // With SIGPIPE ignored, writing to a closed connection or pipe returns an error instead of
    // ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    std::printf("PORT %u\n", unsigned(server.port()));
    // Standard output to a pipe is buffered, so without the flush the test would wait for the port
    // in vain.
    std::fflush(stdout);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(maxSeconds);
    QByteArray pending;
    bool stdinOpen = !ignoreStdin;
    while (!g_quit && std::chrono::steady_clock::now() < deadline) {
        if (!stdinOpen) {
            ::poll(nullptr, 0, 100);
            continue;
        }
        pollfd pfd{STDIN_FILENO, POLLIN, 0};
        // Zero is a timeout and a negative result may be a signal that interrupted the wait; both
        // go back to the loop's condition.
        if (::poll(&pfd, 1, 100) <= 0)
            continue;
        char buf[256];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0)
            break; // end of input: the test that started us is gone
        pending.append(buf, n);
        // One read may hold several commands or part of one. With "down\nu" the loop runs "down"
        // and keeps "u" for the next read. Lines already read after "quit" are still carried out.
        for (qsizetype nl; (nl = pending.indexOf('\n')) >= 0;) {
            const QByteArray cmd = pending.left(nl).trimmed();
            pending.remove(0, nl + 1);
            if (cmd == "down")
                server.setDown(true);
            else if (cmd == "up")
                server.setDown(false);
            else if (cmd == "drop")
                server.dropAllConnections();
            else if (cmd == "quit")
                g_quit = true;
            else if (!cmd.isEmpty())
                std::fprintf(stderr, "tds_test_server: unknown command %s\n", cmd.constData());
            // Printed after the command has been carried out, so a test can wait for this line
            // before it goes on.
            std::printf("OK %s\n", cmd.constData());
            std::fflush(stdout);
        }
    }
    server.stop();
    return 0;
}
