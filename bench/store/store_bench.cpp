// Three figures of the store terminal services, each against a baseline run
// side by side in the same process:
//  1. CheckUpgrade: the requests it sends (one statement reads both version
//     parameters) against the step-by-step form (one statement per
//     parameter, then the store count).
//  2. The catalogue lookup over 8 tables x 10,000 entries against a bare
//     sqlite3 query of each table on the same file.
//  3. GetNextCustomer with k codes already taken: one batch against the
//     step-by-step form (read, one existence check per candidate, write).
// The scripted server answers every request after a 1 ms pause, standing in
// for the network; requests are counted as the server records them.
#include "bench/support/scripted_connection.h"
#include "core/appcontext.h"
#include "core/cursor.h"
#include "core/msgbox.h"
#include "core/published.h"
#include "data/cdata.h"
#include "data/sqlexec.h"
#include "store/storecontext.h"
#include "store/terminalservices.h"
#include "store/upgradecatalogue.h"
#include "tests/tds/tds_test_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <sqlite3.h>

using namespace ajustor;

namespace {

// Goes into every scripted reply and, in main, into the server's default reply. The headings print
// it too, so the figures and their labels change together.
constexpr int kLatencyMs = 1;

// Store context with no back end of its own. Nothing it is asked for touches the server, so the
// request counts hold only what the code under test sends over the connection.
class BenchStore : public StoreContext {
public:
    // Reports success without issuing a statement; a parameter write therefore adds neither a
    // request nor time to the measured side.
    bool SaveParameter(const QString&, const Value&, const QString&) override { return true; }
    void SetMessage(const QString&) override {}
    std::optional<QString> RegistryValue(const QString&) override { return std::nullopt; }
};

double secondsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// Requests that reached the server (logins left out) and the program's own
// statements among them (connection probes and NOCOUNT switches left out).
struct Traffic {
    int requests = 0;
    int statements = 0;
};
// Counts over everything the server has recorded since the last clearRequests, so a caller clears
// before a run and reads the count before clearing again. A login, a request with empty text, a
// SET NOCOUNT and one SELECT come out as 3 requests and 1 statement.
Traffic traffic(const tds::TdsTestServer& server) {
    Traffic t;
    for (const tds::Request& r : server.requests()) {
        if (r.kind == tds::Request::Kind::Login)
            continue;
        ++t.requests;
        const QString text = r.text.trimmed();
        // Only the start of the trimmed text is looked at: a request that opens with SET NOCOUNT
        // counts as a request and not as a statement, whatever follows in it.
        if (!text.isEmpty() && !text.startsWith(QLatin1String("SET NOCOUNT")))
            ++t.statements;
    }
    return t;
}

// Takes the reply by value, so a temporary can be wrapped right where a rule is built.
tds::Reply delayed(tds::Reply r) {
    r.delayMs = kLatencyMs;
    return r;
}

// Builds the file with one table per name in UpgradeCatalogue::tables(). Each step runs only while
// ok still holds, so the first failure skips all later ones, COMMIT included, and closing the
// connection then rolls the open transaction back.
bool writeCatalogue(const QString& path, int rowsPerTable) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    // One transaction around all the inserts. Without it SQLite would commit each row by itself,
    // and the set-up would take far longer than the figures it serves.
    bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (const QString& table : UpgradeCatalogue::tables()) {
        const QByteArray create =
            QStringLiteral("CREATE TABLE \"%1\" (Name TEXT, Definition TEXT, VersionMajor "
                           "INTEGER, VersionMinor INTEGER, VersionBuild INTEGER)")
                .arg(table)
                .toUtf8();
        ok = ok && sqlite3_exec(db, create.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
        // Stays null when an earlier step failed or the prepare does; the loop is then skipped and
        // sqlite3_finalize accepts the null.
        sqlite3_stmt* insert = nullptr;
        const QByteArray sql =
            QStringLiteral("INSERT INTO \"%1\" VALUES (?, ?, ?, ?, ?)").arg(table).toUtf8();
        ok = ok && sqlite3_prepare_v2(db, sql.constData(), -1, &insert, nullptr) == SQLITE_OK;
        for (int i = 0; ok && i < rowsPerTable; ++i) {
            const QByteArray name = QStringLiteral("objeto_%1").arg(i).toUtf8();
            // The binding outlives sqlite3_reset while name dies at the end of the pass, so SQLite
            // is told to take a copy. The literal bound next lives as long as the program and
            // needs none.
            sqlite3_bind_text(insert, 1, name.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, "create procedure ... as select 1", -1, SQLITE_STATIC);
            // Every entry up to 8.1.760: nothing newer than the database.
            sqlite3_bind_int(insert, 3, 7 + i % 2);
            // Even rows become 7.9.x and odd rows 8.1.x. The high minor number on the older major
            // catches a comparison that looks at the parts separately: 7.9 must still rank below
            // 8.1.
            sqlite3_bind_int(insert, 4, i % 2 ? 1 : 9);
            // Builds run from 0 to 760. Row 1521 is odd and 1521 % 761 = 760, so it is exactly
            // 8.1.760: equal to the version asked about, and not to be reported as newer.
            sqlite3_bind_int(insert, 5, i % 761);
            ok = sqlite3_step(insert) == SQLITE_DONE;
            // Makes the statement ready for the next row; the bound values stay until the next
            // pass overwrites them.
            sqlite3_reset(insert);
        }
        // Has to come before sqlite3_close, which refuses to close a connection that still has
        // statements.
        sqlite3_finalize(insert);
    }
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// The baseline: open the file and ask each table the same question.
bool bareLookup(const QString& path, const VersionNumber& v) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    bool newer = false;
    for (const QString& table : UpgradeCatalogue::tables()) {
        // Compares the three parts in order, a lower part counting only when those above are
        // equal. Asked about 8.1.760, the row 7.9.760 fails on the major number and 8.1.760 fails
        // on 760 > 760. The numbered parameters let three binds fill five places.
        const QByteArray sql =
            QStringLiteral("SELECT 1 FROM \"%1\" WHERE VersionMajor > ?1 OR (VersionMajor = ?1 "
                           "AND (VersionMinor > ?2 OR (VersionMinor = ?2 AND VersionBuild > ?3))) "
                           "LIMIT 1")
                .arg(table)
                .toUtf8();
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
        sqlite3_bind_int(stmt, 1, v.major);
        sqlite3_bind_int(stmt, 2, v.minor);
        sqlite3_bind_int(stmt, 3, v.build);
        // Once a table has said yes, the later ones are prepared but no longer stepped. With the
        // file built here no table does, so LIMIT 1 never cuts a scan short and all the rows are
        // read.
        newer = newer || sqlite3_step(stmt) == SQLITE_ROW;
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return newer;
}

void benchCatalogue() {
    QTemporaryDir dir;
    const QString path = dir.filePath("Upgrade.db");
    if (!writeCatalogue(path, 10000)) {
        std::printf("catalogue: could not build the file\n");
        return;
    }
    // Equal to the highest entry in the file, so the right answer is no, and the baseline can give
    // it only after looking at every row.
    const VersionNumber database{8, 1, 760};
    constexpr int kRuns = 30;
    // Warm the page cache for both.
    UpgradeCatalogue::hasNewerEntry(path, database);
    bareLookup(path, database);
    // In seconds, and larger than any real run, so the first run always replaces them. The minimum
    // is kept because other load on the machine can only make a run slower.
    double ours = 1e9, bare = 1e9;
    bool a = false, b = false;
    for (int run = 0; run < kRuns; ++run) {
        auto t = std::chrono::steady_clock::now();
        // A lookup that yields no result is shown as yes. The baseline prints no for this file, so
        // such a failure stands out in the output.
        a = UpgradeCatalogue::hasNewerEntry(path, database).value_or(true);
        ours = std::min(ours, secondsSince(t));
        t = std::chrono::steady_clock::now();
        b = bareLookup(path, database);
        bare = std::min(bare, secondsSince(t));
    }
    std::printf("catalogue lookup, 8 tables x 10000 entries (best of %d):\n", kRuns);
    std::printf("  UpgradeCatalogue::hasNewerEntry  %8.3f ms  (newer: %s)\n", ours * 1e3, a ? "yes" : "no");
    std::printf("  bare sqlite3, one query a table  %8.3f ms  (newer: %s)\n", bare * 1e3, b ? "yes" : "no");
    // Below 1 the catalogue class is the faster of the two.
    std::printf("  ratio                            %8.2fx\n\n", ours / bare);
}

// Replaces the server's rules, so it doesn't depend on what ran before. Both forms are answered
// from the same two rules, and requests that match neither get the default reply from main.
void benchCheckUpgrade(tds::TdsTestServer& server, cdata& data, BenchStore& store) {
    server.clearRules();
    // The rule goes by the statement's text alone: the baseline's statements for a single
    // parameter receive these same two rows.
    server.addRule(tds::Rule::regex(
        "PARAMETROS", delayed(tds::Reply{
                          tds::ResultSet{{{"ORIGEM", "int"},
                                          {"PARAMETRO", "varchar(50)"},
                                          {"TIPO_DADO", "char(1)"},
                                          {"VALOR_ATUAL", "varchar(50)"}},
                                         {{Value(2), Value("VERSAO_LOJA"), Value("C"), Value("8.1.0")},
                                          {Value(2), Value("VERSAO_POS"), Value("C"), Value("8.1.760")}}}})));
    server.addRule(
        tds::Rule::regex("AS total", delayed(tds::Reply{tds::ResultSet{{{"total", "int"}}, {{Value(1)}}}})));
    TerminalServices terminal(data, store);

    // Best of several runs of each; the requests of one run.
    constexpr int kRuns = 9;
    double ours = 1e9, steps = 1e9;
    Traffic mine, base;
    for (int run = 0; run < kRuns; ++run) {
        // Empties the record only; the rules were added once before the loop and must last for all
        // the runs.
        server.clearRequests();
        auto t = std::chrono::steady_clock::now();
        terminal.CheckUpgrade(true);
        terminal.CheckStore(); // as after an upgrade: the most it sends
        ours = std::min(ours, secondsSince(t));
        // Read after the clock, so counting isn't part of the time. Each run overwrites it: the
        // counts printed are those of the last run, while the time is that of the best.
        mine = traffic(server);

        // The step-by-step form: each parameter read by a statement of its own.
        server.clearRequests();
        t = std::chrono::steady_clock::now();
        for (const char* name : {"VERSAO_LOJA", "VERSAO_POS"}) {
            // Supplies the value for ?cParametro by name, so it has to stay in scope until
            // SQLSelect returns.
            PublishScope scope{{QStringLiteral("cParametro"), Value(name)}};
            SQLSelect(
                QStringLiteral("SELECT PARAMETRO, TIPO_DADO, VALOR_ATUAL FROM PARAMETROS WITH (NOLOCK) WHERE "
                               "PARAMETRO = ?cParametro"),
                QStringLiteral("curVersao"), QString());
        }
        SQLSelect(QStringLiteral("SELECT COUNT(*) AS total FROM LOJAS_VAREJO WITH (NOLOCK)"),
                  QStringLiteral("curLojas"), QString());
        steps = std::min(steps, secondsSince(t));
        base = traffic(server);
    }

    std::printf("CheckUpgrade with the store check, %d ms a request (best of %d):\n", kLatencyMs, kRuns);
    std::printf("  CheckUpgrade          %2d statements, %2d requests, %7.2f ms\n", mine.statements,
                mine.requests, ours * 1e3);
    std::printf("  step by step          %2d statements, %2d requests, %7.2f ms\n", base.statements,
                base.requests, steps * 1e3);
    // Our time over the baseline's, so below 1 is a gain. The table in benchNextCustomer divides
    // the other way round.
    std::printf("  ratio (time)          %.2fx\n\n", ours / steps);
}

void benchNextCustomer(tds::TdsTestServer& server, cdata& data, BenchStore& store) {
    std::printf("GetNextCustomer with k codes taken, %d ms a request:\n", kLatencyMs);
    std::printf("  %5s  %22s  %22s  %8s\n", "k", "one batch", "step by step", "ratio");
    TerminalServices terminal(data, store);
    for (int k : {0, 1, 10, 100}) {
        server.clearRules();
        // The scripted answer is the finished code: with k = 10, 124 + 10 padded to seven digits
        // gives 0000134/000001. The search inside the batch is not executed here, so the figure
        // shows what the round trips cost and not the server's work.
        server.addRule(
            tds::Rule::regex("UPDLOCK, HOLDLOCK",
                             delayed(tds::Reply{tds::ResultSet{
                                 {{"CODIGO_CLIENTE", "varchar(20)"}},
                                 {{Value(QStringLiteral("%1/000001").arg(124 + k, 7, 10, QChar('0')))}}}})));
        server.clearRequests();
        auto t = std::chrono::steady_clock::now();
        terminal.GetNextCustomer();
        const double ours = secondsSince(t);
        const Traffic mine = traffic(server);

        // The step-by-step form: read, check each candidate, write. The
        // server says the first k candidates exist.
        server.clearRules();
        server.addRule(tds::Rule::regex(
            "SELECT SEQUENCIA_CLIENTES",
            delayed(tds::Reply{tds::ResultSet{{{"SEQUENCIA_CLIENTES", "char(7)"}}, {{Value("0000123")}}}})));
        // Answers every existence check with a row, which stands for a code already taken, until
        // the rule for the free one is added in the loop.
        server.addRule(
            tds::Rule::when([](const tds::Request& r) { return r.text.contains("FROM CLIENTES_VAREJO"); },
                            delayed(tds::Reply{tds::ResultSet{{{"existe", "int"}}, {{Value(1)}}}})));
        server.clearRequests();
        t = std::chrono::steady_clock::now();
        // ?cFilial is not published in this function: it comes from the scope main holds open
        // around both server benchmarks.
        SQLSelect(
            QStringLiteral("SELECT SEQUENCIA_CLIENTES FROM LOJAS_VAREJO WITH (UPDLOCK) WHERE CODIGO_FILIAL = "
                           "?cFilial"),
            QStringLiteral("curSeq"), QString());
        // Runs k + 1 checks by count, without looking at the cursor. With the read before and the
        // update after, the step-by-step form issues k + 3 statements: 3 for k = 0, 13 for k = 10,
        // 103 for k = 100.
        for (int i = 0; i <= k; ++i) {
            // An empty result set means the code is free. This rule has the same condition as the
            // one added before the loop, so it must win over it to be the one that answers. Adding
            // it falls inside the timed stretch.
            if (i == k) // the free one
                server.addRule(tds::Rule::when(
                    [](const tds::Request& r) { return r.text.contains("FROM CLIENTES_VAREJO"); },
                    delayed(tds::Reply{tds::ResultSet{{{"existe", "int"}}, {}}})));
            PublishScope scope{{QStringLiteral("cCodigo"),
                                Value(QStringLiteral("%1/000001").arg(124 + i, 7, 10, QChar('0')))}};
            SQLSelect(
                QStringLiteral("SELECT 1 AS existe FROM CLIENTES_VAREJO WHERE CODIGO_CLIENTE = ?cCodigo"),
                QStringLiteral("curExiste"), QString());
        }
        {
            // Only the seven-digit sequence is written back, without the /000001 that the
            // candidates carry: 0000134 for k = 10.
            PublishScope scope{
                {QStringLiteral("cSeq"), Value(QStringLiteral("%1").arg(124 + k, 7, 10, QChar('0')))}};
            SQLExecute(
                QStringLiteral("UPDATE LOJAS_VAREJO WITH (UPDLOCK) SET SEQUENCIA_CLIENTES = ?cSeq WHERE "
                               "CODIGO_FILIAL = ?cFilial"));
        }
        const double steps = secondsSince(t);
        const Traffic base = traffic(server);
        // The baseline's time over ours, so the ratio is above 1 when the batch is faster.
        std::printf("  %5d  %2d st, %4d req, %6.1f ms  %4d st, %4d req, %6.1f ms  %7.2fx\n", k,
                    mine.statements, mine.requests, ours * 1e3, base.statements, base.requests, steps * 1e3,
                    steps / ours);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Messages go to stderr and are answered with 1 at once, so a run without a user doesn't stop
    // at a dialog, and the table on stdout stays unmixed.
    setMsgBoxPresenter([](const MsgBoxRequest& r) {
        std::fprintf(stderr, "message: %s\n", qPrintable(r.message));
        return 1;
    });
    // Needs neither server nor connection, so it runs before they exist, and a failure in it
    // doesn't keep the other two from running.
    benchCatalogue();

    tds::TdsTestServer server;
    if (!server.start()) {
        std::printf("the scripted server did not start\n");
        return 1;
    }
    // Requests that no rule matches, such as connection probes, must cost the same pause, or the
    // form that sends more of them would look cheaper than it is.
    tds::Reply pause;
    pause.delayMs = kLatencyMs;
    server.setDefaultReply(pause);
    // Declared after the server so that it is destroyed first: its destructor closes the
    // connection while the server is still there.
    bench::ScriptedConnection connection(server.port());
    cdata& data = connection.data;
    if (!data.OpenConnection(true)) {
        std::printf("could not connect to the scripted server\n");
        return 1;
    }
    DataSession session;
    ActiveSessionScope active(session);
    BenchStore store;
    store.p_codigo_filial = QStringLiteral("000001");
    // Version and parameter name agree with the VERSAO_POS row that benchCheckUpgrade scripts, and
    // the base version with its VERSAO_LOJA row. Change them together.
    store.CurrentVersion = QStringLiteral("8.1.760");
    store.CurrentBaseVersion = QStringLiteral("8.1.0");
    store.CurrentVersionParameter = QStringLiteral("VERSAO_POS");
    // Must outlive both calls below, as the baseline statements of benchNextCustomer take ?cFilial
    // from it.
    PublishScope branch{{QStringLiteral("cFilial"), Value(store.p_codigo_filial)}};

    benchCheckUpgrade(server, data, store);
    benchNextCustomer(server, data, store);
    return 0;
}
