// How much of a large fetch the test server costs: the time to encode a
// 100,000 x 10 reply against the time a bare ODBC fetch loop (FreeTDS) needs
// to receive and read the same rows from it, run side by side.
//
//   bench_tds_server [rows] [runs]
#include "tests/tds/tds_sample.h"
#include "tests/tds/tds_test_server.h"
#include "tests/tds/tds_tokens.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <sql.h>
#include <sqlext.h>

using namespace ajustor::tds;
using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The server's own work for one reply: every token into one buffer.
double encodeOnce(const ResultSet& rs, qsizetype& bytes) {
    // The clock starts before the buffer exists, so its allocation counts as part of the encoding.
    const auto t0 = Clock::now();
    QByteArray buf;
    // Reserved up front so that replies of up to 64 MiB are written without the buffer growing and
    // being copied on the way.
    buf.reserve(64 * 1024 * 1024);
    wire::Writer w(buf);
    wire::writeColMetadata(w, rs.columns);
    for (const Row& row : rs.rows)
        wire::writeRow(w, rs.columns, row);
    // The closing token carries the row count and can only follow the last row, just as the column
    // description has to precede the first.
    wire::writeDone(w, wire::TokDone, wire::DoneCount, wire::CmdSelect, quint64(rs.rows.size()));
    bytes = buf.size();
    return ms(Clock::now() - t0);
}

// The client's side: execute, fetch every row, read every column as text.
double fetchOnce(SQLHDBC dbc, long long& rows) {
    SQLHSTMT st = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
    // Started after the handle is allocated and read before it is freed, so only executing and
    // reading are timed.
    const auto t0 = Clock::now();
    // A writable array because SQLExecDirect takes a non-const pointer. The text has to match the
    // one main registers with the server.
    SQLCHAR sql[] = "select sample";
    // Reset before executing: a failed statement then reports 0 rows, and main notices the
    // shortfall.
    rows = 0;
    if (SQLExecDirect(st, sql, SQL_NTS) == SQL_SUCCESS) {
        SQLSMALLINT cols = 0;
        SQLNumResultCols(st, &cols);
        char buf[512];
        SQLLEN ind = 0;
        // Ends on SQL_NO_DATA and on an error alike; the row count tells the two apart.
        while (SQL_SUCCEEDED(SQLFetch(st))) {
            for (SQLUSMALLINT c = 1; c <= cols; ++c)
                SQLGetData(st, c, SQL_C_CHAR, buf, sizeof buf, &ind);
            ++rows;
        }
    }
    const double t = ms(Clock::now() - t0);
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    return t;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that isn't a number, which max turns into 1 row. For the runs, 50
    // becomes 20 and 0 becomes 1.
    const int rowCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const int runs = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 20) : 3;

    const ResultSet rs = sampleResultSet(rowCount);
    TdsTestServer server;
    if (!server.start()) {
        std::fprintf(stderr, "cannot start the server\n");
        return 1;
    }
    server.on("select sample", Reply{rs});

    SQLHENV env;
    SQLHDBC dbc;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    // The ODBC version must be set before a connection handle is allocated from the environment,
    // otherwise the driver manager refuses that call.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    QByteArray cs = server.connectionString().toUtf8();
    if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(cs.data()), SQL_NTS, nullptr,
                                        0, nullptr, SQL_DRIVER_NOPROMPT))) {
        std::fprintf(stderr, "cannot connect\n");
        return 1;
    }

    double bestEncode = 1e300, bestFetch = 1e300;
    qsizetype bytes = 0;
    long long fetched = 0;
    for (int i = 0; i < runs; ++i) {
        bestEncode = std::min(bestEncode, encodeOnce(rs, bytes));
        bestFetch = std::min(bestFetch, fetchOnce(dbc, fetched));
    }
    // Disconnect first, then free the connection, then the environment it belongs to; ODBC rejects
    // the reverse order.
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    server.stop();

    std::printf("rows %d x %lld columns, reply %.1f MB, best of %d runs\n", rowCount,
                (long long)rs.columns.size(), double(bytes) / 1e6, runs);
    // Rows per millisecond times 1000: 100,000 rows in 50 ms are 2,000,000 rows/s.
    std::printf("server encode      %9.1f ms  (%.0f rows/s)\n", bestEncode, rowCount / bestEncode * 1000.0);
    std::printf("odbc fetch (base)  %9.1f ms  (%.0f rows/s, %lld rows read)\n", bestFetch,
                rowCount / bestFetch * 1000.0, fetched);
    std::printf("ratio encode/fetch %9.3f\n", bestEncode / bestFetch);
    // Judged on the last run alone, since fetchOnce starts its count anew each time.
    return fetched == rowCount ? 0 : 1;
}
