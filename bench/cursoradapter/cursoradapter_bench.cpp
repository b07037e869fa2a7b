// The cursor adapter against baselines measured in the same run:
//  1. Query of 100,000 rows x 10 columns through the adapter against
//     SQLSelect of the same statement: time, heap and round trips.
//  2. AcceptChanges of 10,000 changed rows, one row per statement, against a
//     bare loop of one prepared UPDATE executed per row on one handle.
//  3. The same save in batches of 100 rows against one row per statement,
//     with the server answering each request after 1 ms.
#include "bench/support/scripted_connection.h"
#include "core/appcontext.h"
#include "core/msgbox.h"
#include "data/ccursoradapter.h"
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

// kSaveRows is a multiple of kBatch, so the rows divide into 10,000 / 100 = 100 full batches and a
// scripted reply for kBatch statements fits each one. kRuns is odd, so the median is a measured
// value.
constexpr int kQueryRows = 100000;
constexpr int kSaveRows = 10000;
constexpr int kBatch = 100;
constexpr int kRuns = 5;

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Takes a copy because sorting reorders it. Five values give index 5 / 2 = 2, the third smallest;
// an even count gives the upper of the middle two. The list must not be empty.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

size_t heapInUse() {
#if defined(__GLIBC__)
    // Gives free memory back to the system first; uordblks then counts the bytes in allocated
    // blocks.
    malloc_trim(0);
    return mallinfo2().uordblks;
#else
    // Without glibc there is no figure, so the heap columns print 0.
    return 0;
#endif
}

// Scripts the answer to a number of updates sent in one request: for each, a count of one affected
// row and a one-row result set holding 1. The delay applies to the reply as a whole, not to each
// statement.
tds::Reply touched(int statements, int delayMs) {
    tds::Reply r;
    for (int i = 0; i < statements; ++i) {
        r.items.append(tds::RowCount{1});
        r.items.append(tds::ResultSet{{{"n", "int"}}, {{1}}});
    }
    r.delayMs = delayMs;
    return r;
}

// One prepared UPDATE executed once per row on one statement handle.
bool bareUpdates(const QString& connectionString) {
    odbc::Connection connection;
    QList<odbc::DiagRecord> records;
    if (!connection.connect(connectionString, records))
        return false;
    odbc::Statement stmt(connection);
    // The old value is part of the condition, so a row changed by someone else in the meantime
    // would not match.
    SQLCHAR sql[] = "UPDATE [T] SET [V] = ? WHERE [ID] = ? AND [V] = ?";
    if (!odbc::succeeded(SQLPrepare(stmt.handle(), sql, SQL_NTS)))
        return false;
    // These variables are bound by address: they must outlive the last SQLExecute, and the loop
    // only refills them without binding again.
    char value[32] = {};
    char old[32] = {};
    SQLINTEGER id = 0;
    // SQL_NTS makes the driver find each text's length from its terminating zero, so the lengths
    // need no update per row. For the integer the value 0 only says that it is not null.
    SQLLEN valueLength = SQL_NTS, oldLength = SQL_NTS, idLength = 0;
    SQLBindParameter(stmt.handle(), 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 20, 0, value, sizeof value,
                     &valueLength);
    SQLBindParameter(stmt.handle(), 2, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 10, 0, &id, 0, &idLength);
    SQLBindParameter(stmt.handle(), 3, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 20, 0, old, sizeof old,
                     &oldLength);
    for (int i = 0; i < kSaveRows; ++i) {
        id = i;
        std::snprintf(value, sizeof value, "novo %d", i);
        // Rebuilds the text the server returns for this row, so row 7 goes from "v7" to "novo 7".
        std::snprintf(old, sizeof old, "v%d", i);
        if (!odbc::succeeded(SQLExecute(stmt.handle())))
            return false;
        // The scripted reply holds a result set as well as a row count; the handle can be executed
        // again only when its cursor is closed.
        stmt.drain();
        stmt.closeCursor();
    }
    connection.disconnectQuietly();
    return true;
}

// The adapter's cursor with every row changed.
bool changeAll(ccursoradapter& adapter) {
    // Fetches the rows afresh, so each save starts from the server's values and not from those of
    // the save before.
    if (!adapter.Query())
        return false;
    Cursor* c = adapter.cursor();
    // Column 1 is v; column 0 is the key and stays as it is.
    for (int r = 0; r < c->physicalRowCount(); ++r)
        c->setValueAt(r, 1, Value(QStringLiteral("novo %1").arg(r)));
    // Guards the measurement: a save of fewer rows than expected would look faster than it is.
    return c->changedRows().size() == size_t(kSaveRows);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Messages go to stderr and are answered with 1 at once, so no dialog holds up the run.
    setMsgBoxPresenter([](const MsgBoxRequest& r) {
        std::fprintf(stderr, "message: %s\n", qPrintable(r.message));
        return 1;
    });
    tds::TdsTestServer server;
    if (!server.start())
        return 1;
    QList<tds::Row> wide;
    const QDateTime base = wallClock(QDate(2024, 1, 1), QTime(8, 0));
    // The values must stand in the order of the columns declared in the rule below. Row 7, for
    // instance, has code P00000007, active false, ratio 1.0 and grp 7.
    for (int i = 0; i < kQueryRows; ++i)
        wide.append(tds::Row{Value(i), Value(qint64(i) * 1000003),
                             Value(QStringLiteral("P%1").arg(i, 8, 10, QLatin1Char('0'))),
                             Value(QStringLiteral("Produto número %1").arg(i)), Value(base.addSecs(i)),
                             Value(Currency{qint64(i) * 2500}), Value(i % 2 == 0), Value(i / 7.0),
                             Value(QStringLiteral("Observação %1").arg(i)), Value(i % 1000)});
    server.addRule(tds::Rule::regex("^SELECT ID, BIG", tds::Reply{tds::ResultSet{{{"id", "int"},
                                                                                  {"big", "bigint"},
                                                                                  {"code", "varchar(20)"},
                                                                                  {"name", "nvarchar(40)"},
                                                                                  {"at", "datetime"},
                                                                                  {"price", "numeric(18,2)"},
                                                                                  {"active", "bit"},
                                                                                  {"ratio", "float"},
                                                                                  {"note", "varchar(200)"},
                                                                                  {"grp", "int"}},
                                                                                 wide}}));
    QList<tds::Row> narrow;
    // The same "v" texts that bareUpdates uses as old values.
    for (int i = 0; i < kSaveRows; ++i)
        narrow.append(tds::Row{Value(i), Value(QStringLiteral("v%1").arg(i))});
    server.addRule(tds::Rule::regex(
        "^SELECT ID, V", tds::Reply{tds::ResultSet{{{"id", "int"}, {"v", "varchar(20)"}}, narrow}}));

    bench::ScriptedConnection connection(server.port());
    cdata& manager = connection.data;
    if (!manager.OpenConnection())
        return 1;

    // 1. Query against SQLSelect, alternating.
    const QString statement =
        QStringLiteral("SELECT ID, BIG, CODE, NAME, AT, PRICE, ACTIVE, RATIO, NOTE, GRP FROM T");
    // This adapter is only queried here; saving uses a second one below. Its properties are set
    // before Init.
    ccursoradapter query(QStringLiteral("cadBench"));
    query.SelectCmd = statement;
    query.Alias = QStringLiteral("curAdapter");
    query.KeyFieldList = QStringLiteral("id");
    query.UpdatableFieldList = QStringLiteral("name, price");
    query.UpdateNameList = QStringLiteral("id t.id, name t.name, price t.price");
    query.Init();
    std::vector<double> selectTimes, adapterTimes;
    size_t selectBytes = 0, adapterBytes = 0;
    int selectTrips = 0, adapterTrips = 0, firstTrips = 0;
    // The two sides take turns within each run, so a slow spell of the machine affects both and
    // not just one.
    for (int run = 0; run < kRuns; ++run) {
        // Closed before the heap is read, so the rows of the previous run are not counted in the
        // starting figure.
        DataSession::active().close(QStringLiteral("curSelect"));
        size_t before = heapInUse();
        // Empties the server's record, so the count below belongs to this query alone.
        server.clearRequests();
        auto t0 = std::chrono::steady_clock::now();
        if (!SQLSelect(statement, QStringLiteral("curSelect"), QStringLiteral("Erro")))
            return 1;
        // The time is taken before heapInUse is called, so trimming the heap is not part of it.
        selectTimes.push_back(seconds(t0));
        // Measured while the cursor is still open, so the difference includes its rows. The last
        // run's figure is the one printed.
        selectBytes = heapInUse() - before;
        // Counts both kinds of request, since a statement can reach the server either way.
        selectTrips = int(server.requests(tds::Request::Kind::Batch).size() +
                          server.requests(tds::Request::Kind::Rpc).size());
        // Frees these rows so the adapter's turn does not start with them in memory.
        DataSession::active().close(QStringLiteral("curSelect"));

        DataSession::active().close(query.Alias);
        before = heapInUse();
        server.clearRequests();
        t0 = std::chrono::steady_clock::now();
        // A short result ends the program instead of giving a flattering time.
        if (!query.Query() || query.GetRecordCount() != kQueryRows)
            return 1;
        adapterTimes.push_back(seconds(t0));
        adapterBytes = heapInUse() - before;
        adapterTrips = int(server.requests(tds::Request::Kind::Batch).size() +
                           server.requests(tds::Request::Kind::Rpc).size());
        // Kept apart because later runs can need fewer statements than the first.
        if (run == 0)
            firstTrips = query.roundTrips();
        DataSession::active().close(query.Alias);
    }
    std::printf("Query, %d rows x 10 columns (%d alternating runs)\n", kQueryRows, kRuns);
    std::printf(
        "  SQLSelect          : median %.3f s, heap %.1f MB, %d requests (probe, NOCOUNT on and off)\n",
        median(selectTimes), selectBytes / 1048576.0, selectTrips);
    std::printf("  adapter Query      : median %.3f s, heap %.1f MB, %d requests (%d statement, the rest "
                "connection probes)\n",
                median(adapterTimes), adapterBytes / 1048576.0, adapterTrips, query.roundTrips());
    std::printf("  first adapter Query: %d statements (the statement's description is asked once)\n",
                firstTrips);
    std::printf("  ratio adapter/SQLSelect: time %.3f (target <= 1.2), heap %.3f (target <= 1.1)\n",
                median(adapterTimes) / median(selectTimes), double(adapterBytes) / double(selectBytes));

    // 2. and 3. Saving.
    ccursoradapter save(QStringLiteral("cadSave"));
    save.SelectCmd = QStringLiteral("select id, v from t");
    save.Alias = QStringLiteral("curSave");
    save.KeyFieldList = QStringLiteral("id");
    save.UpdatableFieldList = QStringLiteral("v");
    save.UpdateNameList = QStringLiteral("id t.id, v t.v");
    save.Buffering = ccursoradapter::BufferMode::Table; // batches are allowed
    save.Init();
    // Times one save and returns its seconds, or -1 on failure. The steps depend on their order:
    // the rows are fetched and changed first, then the matching reply is installed, and only then
    // does the clock start. The number of statements comes back through trips.
    const auto timedSave = [&](bool batch, int delayMs, int& trips) -> double {
        save.IsBatchUpdate = batch;
        if (!changeAll(save))
            return -1;
        save.BatchSize = kBatch;
        // Installed before each save because the reply's size and delay change: a batch expects
        // 100 answers in one reply, a single row expects one.
        server.addRule(tds::Rule::regex("^UPDATE", touched(batch ? kBatch : 1, delayMs)));
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = save.AcceptChanges();
        const double s = seconds(t0);
        trips = save.roundTrips();
        return ok ? s : -1;
    };
    std::vector<double> bareTimes, rowTimes;
    int rowTrips = 0;
    for (int run = 0; run < kRuns; ++run) {
        // The bare loop sends one update per request, so it needs the reply for one statement,
        // without delay.
        server.addRule(tds::Rule::regex("^UPDATE", touched(1, 0)));
        const auto t0 = std::chrono::steady_clock::now();
        // Connecting and preparing happen inside this call and are part of its time.
        if (!bareUpdates(server.connectionString()))
            return 1;
        bareTimes.push_back(seconds(t0));
        const double s = timedSave(false, 0, rowTrips);
        if (s < 0)
            return 1;
        rowTimes.push_back(s);
    }
    std::printf("AcceptChanges, %d changed rows, one row per statement\n", kSaveRows);
    // The request count here is the number of rows in the loop, not a count taken at the server.
    std::printf("  bare prepared UPDATE loop: median %.3f s, %d requests\n", median(bareTimes), kSaveRows);
    std::printf("  adapter                  : median %.3f s, %d requests\n", median(rowTimes), rowTrips);
    std::printf("  ratio adapter/bare       : %.3f (target <= 1.2)\n", median(rowTimes) / median(bareTimes));

    int slowRowTrips = 0, batchTrips = 0;
    // Each variant runs once. The scripted delay dominates: 10,000 requests wait at least 10 s in
    // total, 100 batches only about 0.1 s.
    const double slowRows = timedSave(false, 1, slowRowTrips);
    const double slowBatch = timedSave(true, 1, batchTrips);
    // Checked before printing, so a -1 never ends up in the speed-up.
    if (slowRows < 0 || slowBatch < 0)
        return 1;
    std::printf("AcceptChanges, %d changed rows, 1 ms per request\n", kSaveRows);
    std::printf("  one row per statement    : %.3f s, %d requests\n", slowRows, slowRowTrips);
    std::printf("  batches of %d rows      : %.3f s, %d requests\n", kBatch, slowBatch, batchTrips);
    std::printf("  speed-up of batches      : %.1fx (target >= 3)\n", slowRows / slowBatch);
    return 0;
}
