// SQLSelect of 100,000 rows x 10 mixed columns into a cursor, against a bare
// ODBC fetch loop (SQLFetch + SQLGetData of every column) of the same rows in
// the same run. The server answers from memory, so the client is what is
// measured. Prints rows/s for both paths, their ratio, and the heap the
// cursor holds against the raw size of the data.
#include "bench/support/scripted_connection.h"
#include "core/appcontext.h"
#include "core/cursor.h"
#include "core/msgbox.h"
#include "data/cdata.h"
#include "data/odbc.h"
#include "data/sqlexec.h"
#include "tests/tds/tds_test_server.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <vector>

using namespace ajustor;

namespace {

// Generates the rows once, loads them into the scripted server, and reads them back in pairs of
// runs, first through bareLoop and then through SQLSelect. Column positions tie three places
// together: the values in makeRows, the column list in main and the case numbers in bareLoop must
// change together. Each pass closes the previous cursor before taking the heap reading that the
// new cursor is measured against.
constexpr int kRows = 100000;
// An odd count, so the median is a real run: index 4 of the nine sorted times.
constexpr int kRuns = 9;

struct RowsAndSize {
    QList<tds::Row> rows;
    // Sum of the plain cell sizes over all rows, the figure the cursor's heap is later divided by.
    qint64 rawBytes = 0;
};

RowsAndSize makeRows() {
    RowsAndSize out;
    out.rows.reserve(kRows);
    const QDateTime base(QDate(2024, 1, 1), QTime(8, 0));
    for (int i = 0; i < kRows; ++i) {
        const QString code = QStringLiteral("P%1").arg(i, 8, 10, QLatin1Char('0'));
        const QString name = QStringLiteral("Produto número %1").arg(i);
        const QString note = QStringLiteral("Observação %1 ").arg(i).repeated(3);
        // Row 7 holds 7, 7000021, P00000007, its name, 08:00:07, 1.75, false, 1.0, its note and 7.
        // The cast to qint64 comes before the multiplication because the product passes the 32-bit
        // range from row 2148 on.
        tds::Row r{
            Value(i),        Value(qint64(i) * 1000003), Value(code),    Value(name), Value(base.addSecs(i)),
            Value(i * 0.25), Value(i % 2 == 0),          Value(i / 7.0), Value(note), Value(i % 1000)};
        // Raw size: 4/8-byte numbers, 8-byte dates, 1-byte flags, UTF-8 text.
        out.rawBytes +=
            4 + 8 + code.toUtf8().size() + name.toUtf8().size() + 8 + 8 + 1 + 8 + note.toUtf8().size() + 4;
        out.rows.append(r);
    }
    return out;
}

// The steady clock does not jump when the system time is adjusted.
double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The baseline: the simplest complete read of every cell.
qint64 bareLoop(const QString& connectionString) {
    odbc::Connection connection;
    QList<odbc::DiagRecord> records;
    // Failures return -1, which can never equal kRows, so the caller's single comparison catches
    // them too.
    if (!connection.connect(connectionString, records))
        return -1;
    odbc::Statement stmt(connection);
    if (!odbc::succeeded(stmt.execDirect("select bench")))
        return -1;
    const SQLSMALLINT columns = stmt.numResultCols();
    char text[4096];
    SQLBIGINT number = 0;
    double real = 0;
    SQL_TIMESTAMP_STRUCT ts{};
    unsigned char bit = 0;
    qint64 rows = 0;
    qint64 checksum = 0;
    while (odbc::succeeded(stmt.fetch())) {
        // ODBC numbers result columns from 1, not 0.
        for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(columns); ++c) {
            SQLLEN indicator = 0;
            // Columns 1, 2 and 10 are the integers, 5 the date, 6 and 8 the price and ratio read
            // as doubles, and 7 the flag. The default branch takes the texts in 3, 4 and 9.
            switch (c) {
            case 1:
            case 2:
            case 10:
                SQLGetData(stmt.handle(), c, SQL_C_SBIGINT, &number, sizeof number, &indicator);
                checksum += number;
                break;
            case 5:
                SQLGetData(stmt.handle(), c, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &indicator);
                break;
            case 6:
            case 8:
                SQLGetData(stmt.handle(), c, SQL_C_DOUBLE, &real, sizeof real, &indicator);
                break;
            case 7:
                SQLGetData(stmt.handle(), c, SQL_C_BIT, &bit, sizeof bit, &indicator);
                break;
            default:
                // The longest text here is a note of 51 characters, far below the 4096-byte
                // buffer, so one call reads the whole cell.
                SQLGetData(stmt.handle(), c, SQL_C_CHAR, text, sizeof text, &indicator);
                // The indicator holds the length of the text, so the text columns count in the
                // checksum as well.
                checksum += indicator;
                break;
            }
        }
        ++rows;
    }
    stmt.drain();
    connection.disconnectQuietly();
    // A zero checksum means no cell delivered anything, and it is reported as a failure even if
    // rows were counted.
    return checksum == 0 ? -1 : rows;
}

// Gives the bytes glibc reports as allocated, after handing free memory back to the system. main
// uses only the difference between two readings.
size_t heapInUse() {
    malloc_trim(0);
    return mallinfo2().uordblks;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    setMsgBoxPresenter([](const MsgBoxRequest& r) {
        std::fprintf(stderr, "message: %s\n", qPrintable(r.message));
        return 1;
    });
    tds::TdsTestServer server;
    if (!server.start()) {
        std::fprintf(stderr, "the test server did not start\n");
        return 1;
    }
    const RowsAndSize data = makeRows();
    server.on("select bench", tds::Reply{tds::ResultSet{{{"id", "int"},
                                                         {"big", "bigint"},
                                                         {"code", "varchar(20)"},
                                                         {"name", "nvarchar(40)"},
                                                         {"at", "datetime"},
                                                         {"price", "numeric(18,2)"},
                                                         {"active", "bit"},
                                                         {"ratio", "float"},
                                                         {"note", "varchar(max)"},
                                                         {"grp", "int"}},
                                                        data.rows}});

    bench::ScriptedConnection connection(server.port());
    cdata& manager = connection.data;
    if (!manager.OpenConnection())
        return 1;

    // The paths alternate, so a load that comes and goes on the machine
    // touches both alike; best and median of each are reported.
    std::vector<double> bareTimes, ourTimes;
    // Overwritten in each run, so the printed size is that of the last cursor.
    size_t cursorBytes = 0;
    for (int run = 0; run < kRuns; ++run) {
        auto t0 = std::chrono::steady_clock::now();
        // The bare time also covers connecting and disconnecting, which bareLoop does itself on
        // each call.
        if (bareLoop(server.connectionString()) != kRows) {
            std::fprintf(stderr, "the bare loop did not read every row\n");
            return 1;
        }
        bareTimes.push_back(seconds(t0));

        // Closing comes before the heap reading; otherwise the old cursor would count in the
        // starting figure and the difference would come out too small.
        DataSession::active().close(QStringLiteral("curBench"));
        const size_t before = heapInUse();
        t0 = std::chrono::steady_clock::now();
        // The order of the two tests matters: find is dereferenced only after SQLSelect has
        // reported success.
        if (!SQLSelect(QStringLiteral("select bench"), QStringLiteral("curBench"), QStringLiteral("Erro")) ||
            DataSession::active().find(QStringLiteral("curBench"))->rowCount() != kRows) {
            std::fprintf(stderr, "SQLSelect did not fill the cursor\n");
            return 1;
        }
        ourTimes.push_back(seconds(t0));
        // Taken after the time is stored, so the heap reading is not part of the measurement.
        cursorBytes = heapInUse() - before;
    }
    DataSession::active().close(QStringLiteral("curBench"));

    // Sorted upwards, so front() is the shortest time and therefore the highest rate; 0.25 s for
    // the 100,000 rows gives 400,000 rows/s.
    std::sort(bareTimes.begin(), bareTimes.end());
    std::sort(ourTimes.begin(), ourTimes.end());
    const double bareBest = kRows / bareTimes.front(), ourBest = kRows / ourTimes.front();
    const double bareMedian = kRows / bareTimes[bareTimes.size() / 2],
                 ourMedian = kRows / ourTimes[ourTimes.size() / 2];
    std::printf("rows x columns        : %d x 10 (%d alternating runs)\n", kRows, kRuns);
    std::printf("bare ODBC fetch loop  : best %.0f rows/s, median %.0f rows/s\n", bareBest, bareMedian);
    std::printf("SQLSelect into cursor : best %.0f rows/s, median %.0f rows/s\n", ourBest, ourMedian);
    // These are ratios of rates, so above 1 means SQLSelect was faster; 360,000 against 400,000
    // rows/s gives 0.900. The targets are only printed and do not affect the exit code.
    std::printf("ratio (ours / bare)   : best %.3f, median %.3f (target >= 0.9)\n", ourBest / bareBest,
                ourMedian / bareMedian);
    std::printf("raw data size         : %.1f MB\n", data.rawBytes / 1048576.0);
    std::printf("cursor heap           : %.1f MB\n", cursorBytes / 1048576.0);
    std::printf("ratio (cursor / raw)  : %.3f (target <= 2)\n", double(cursorBytes) / double(data.rawBytes));
    return 0;
}
