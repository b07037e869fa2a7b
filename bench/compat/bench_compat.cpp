// Loading failure rows into the problem list and the problem log, and
// exporting the log: time and peak memory for 1,000 and 5,000 rows with
// definitions of 50 KB, side by side with a baseline that only copies the
// same bytes once. Building the log must stay linear: the 5,000/1,000 time
// ratio should stay near 5. The peak is the resident memory's highest mark
// while loading and exporting (the failure rows already loaded, as the
// result set leaves them); the goal is at most twice the rows' bytes.
#include "compat/compatibilizer.h"
#include "compat/logexport.h"
#include "core/cursor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

using namespace ajustor;

namespace {

long statusKb(const char* field) {
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(std::strlen(field)))
                .trimmed()
                .split(' ')
                .value(0)
                .toLong();
    }
    return -1;
}

// From here on VmHWM is the peak since now.
void resetPeak() {
    QFile f("/proc/self/clear_refs");
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

std::string definitionOf(int i, int bytes) {
    std::string s = "create procedure dbo.prc_" + std::to_string(i) + " as\r\n";
    const std::string line = "    raiserror 30002 'Não foram encontrados cartões com saldo a receber!!!'\r\n";
    while (static_cast<int>(s.size()) < bytes)
        s += line;
    s.resize(static_cast<size_t>(bytes));
    return s;
}

// The failure rows as the result set leaves them; returns their bytes.
qint64 fillFailureCursor(DataSession& session, int rows, int bytes) {
    Cursor* c = session.create(
        "curErrosSQL", {{"sch_name", 'C', 128}, {"obj_name", 'C', 128}, {"stmt", 'M', 0}, {"msg", 'M', 0}});
    c->reserve(rows);
    qint64 total = 0;
    for (int i = 0; i < rows; ++i) {
        const int row = c->append();
        const std::string name = "prc_" + std::to_string(i);
        const std::string def = definitionOf(i, bytes);
        const std::string msg = name + " -- Incorrect syntax near '30002'.";
        c->setTextUtf8At(row, 0, "dbo", 3);
        c->setTextUtf8At(row, 1, name.data(), static_cast<qsizetype>(name.size()));
        c->setTextUtf8At(row, 2, def.data(), static_cast<qsizetype>(def.size()));
        c->setTextUtf8At(row, 3, msg.data(), static_cast<qsizetype>(msg.size()));
        total += qint64(3 + name.size() + def.size() + msg.size());
    }
    return total;
}

struct Figures {
    double loadMs = 0, exportMs = 0, baselineMs = 0;
    qint64 logBytes = 0, dataBytes = 0;
    long rowsKb = 0, peakKb = 0;
};

Figures run(int rows, int bytes, const QString& folder) {
    Figures f;
    DataSession session;
    f.dataBytes = fillFailureCursor(session, rows, bytes);

    // Baseline: the same definitions copied once into one buffer.
    QElapsedTimer t;
    t.start();
    {
        Cursor* c = session.find("curErrosSQL");
        QString copy;
        for (int row = 0; row < c->physicalRowCount(); ++row)
            copy += c->valueAt(row, 2).toText();
        f.baselineMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
    }

    resetPeak();
    f.rowsKb = statusKb("VmRSS:");
    LogText log;
    Compatibilizer command(session, log, {});
    t.restart();
    command.loadFailureRows();
    f.loadMs = static_cast<double>(t.nsecsElapsed()) / 1e6;

    t.restart();
    writeLogFile(folder + "/bench.LOG", log);
    f.logBytes = QFileInfo(folder + "/bench.LOG").size();
    f.exportMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
    f.peakKb = statusKb("VmHWM:");
    return f;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const int bytes = 50 * 1024;
    std::printf("rows  definition  load_ms  export_ms  baseline_ms  load/baseline  log_MB  data_MB  "
                "RSS_with_rows_MB  peak_RSS_MB  peak/data\n");
    Figures small, large;
    for (int rows : {1000, 5000}) {
        const Figures f = run(rows, bytes, dir.path());
        const double mb = 1024.0 * 1024.0;
        std::printf("%5d  %7d B  %7.0f  %9.0f  %11.0f  %13.2f  %6.0f  %7.0f  %16.0f  %11.0f  %9.2f\n", rows,
                    bytes, f.loadMs, f.exportMs, f.baselineMs, f.loadMs / f.baselineMs,
                    static_cast<double>(f.logBytes) / mb, static_cast<double>(f.dataBytes) / mb,
                    static_cast<double>(f.rowsKb) / 1024.0, static_cast<double>(f.peakKb) / 1024.0,
                    static_cast<double>(f.peakKb) * 1024.0 / static_cast<double>(f.dataBytes));
        (rows == 1000 ? small : large) = f;
    }
    std::printf("ratio 5000/1000: load %.2f, export %.2f (linear: near 5)\n", large.loadMs / small.loadMs,
                large.exportMs / small.exportMs);
    return 0;
}
