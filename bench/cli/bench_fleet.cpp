// A fleet run of ajustor-cli against a scripted server that answers every
// statement after 50 ms: wall time with --jobs 8 against --jobs 1 over the
// same 50 databases (the baseline), and the runner's peak memory for 50 and
// 200 databases, which should stay flat (each database's work is in a
// worker process that ends with it).
#include "tests/tds/tds_test_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

using namespace ajustor::tds;

namespace {

// Reads VmHWM, the highest resident size so far in kB, from the process's status file. A line
// "VmHWM:   5120 kB" gives 5120: mid(6) drops the label and the split drops the unit. Returns -1
// when the file cannot be opened or has no such line, as once the process has exited.
long peakKbOf(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// One run's results; code stays -1 until the process's exit code is read.
struct Figures {
    double seconds = 0;
    long peakKb = 0;
    int code = -1;
};

Figures fleet(TdsTestServer& server, int databases, int jobs, const QString& folder) {
    QStringList names;
    QString inventory = QStringLiteral("servidor;banco;usuario;senha_env\n");
    for (int i = 0; i < databases; ++i) {
        // Padded to four digits, so 7 becomes LOJA0007. The server's list and the inventory use
        // the same names.
        names.append(QStringLiteral("LOJA%1").arg(i, 4, 10, QLatin1Char('0')));
        inventory +=
            QStringLiteral("127.0.0.1,%1;%2;ajustor;BENCH_SENHA\n").arg(server.port()).arg(names.last());
    }
    server.setDatabases(names);
    const QString path = QStringLiteral("%1/lojas-%2-%3.csv").arg(folder).arg(databases).arg(jobs);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(inventory.toUtf8());
    // Closing flushes the inventory to disk before the child process reads it.
    f.close();

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The inventory's last column holds this variable's name, not the password. The value has to
    // match the credentials main gives the server.
    env.insert(QStringLiteral("BENCH_SENHA"), QStringLiteral("s3nha"));
    p.setProcessEnvironment(env);
    Figures out;
    QElapsedTimer t;
    // Started before the process, so the wall time includes the program's own start-up.
    t.start();
    p.start(QStringLiteral(AJUSTOR_CLI_PROGRAM),
            {QStringLiteral("run"), path, QStringLiteral("--jobs"), QString::number(jobs),
             QStringLiteral("--saida"),
             QStringLiteral("%1/saida-%2-%3").arg(folder).arg(databases).arg(jobs)});
    p.waitForStarted();
    const qint64 pid = p.processId();
    // Each wait gives up after 20 ms while the run goes on, which sets the sampling interval.
    // VmHWM never falls on its own, so only growth after the last sample is missed. A -1 never
    // replaces a peak.
    while (!p.waitForFinished(20)) {
        const long kb = peakKbOf(pid);
        if (kb > out.peakKb)
            out.peakKb = kb;
    }
    out.seconds = static_cast<double>(t.nsecsElapsed()) / 1e9;
    out.code = p.exitCode();
    return out;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    TdsTestServer server;
    if (!server.start())
        return 1;
    server.setCredentials(QStringLiteral("ajustor"), QStringLiteral("s3nha"));
    Reply slow;
    slow.delayMs = 50;
    // Set once, so the three runs below meet the same delay.
    server.setDefaultReply(slow);

    std::printf("databases  jobs  wall_s  runner_peak_RSS_MB  exit\n");
    const auto print = [](int databases, int jobs, const Figures& f) {
        std::printf("%9d  %4d  %6.1f  %18.1f  %4d\n", databases, jobs, f.seconds,
                    static_cast<double>(f.peakKb) / 1024.0, f.code);
    };
    const Figures baseline = fleet(server, 50, 1, dir.path());
    print(50, 1, baseline);
    const Figures parallel50 = fleet(server, 50, 8, dir.path());
    print(50, 8, parallel50);
    const Figures parallel200 = fleet(server, 200, 8, dir.path());
    print(200, 8, parallel200);
    // For example, 40 s against 5 s prints 8.00.
    std::printf("speed-up --jobs 8 / --jobs 1 (50 databases): %.2f (goal: 6 or more)\n",
                baseline.seconds / parallel50.seconds);
    std::printf("runner peak memory 200 / 50 databases: %.2f (flat: near 1)\n",
                static_cast<double>(parallel200.peakKb) / static_cast<double>(parallel50.peakKb));
    return 0;
}
