// Listing a server with 300 databases: the round trips the login dialog
// makes (one catalogue query and one probe per database) and the client time
// per probe, against a baseline that sends the same statements straight
// through SQLSelect on one connection, side by side in this run. Also counts
// how often the dialog was painted while the probes ran.
#include "data/cdata.h"
#include "data/sqlexec.h"
#include "login/clogin.h"
#include "login/logincombobox.h"
#include "login/loginrules.h"
#include "core/appcontext.h"
#include "core/msgbox.h"
#include "tests/tds/tds_test_server.h"
#include "ui/framework/clabel.h"
#include "ui/lookup/ctextbox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using namespace ajustor;

namespace {

// Starts a scripted server in this process, teaches it the answers for the database list and for
// the probes, and runs the same listing twice. The first pass sends the statements by hand, the
// second fills in a clogin dialog and calls its databaseWhen. Both passes share one server, one
// cdata and one clock, so the server's record is cleared and the clock restarted between them.
constexpr int kDatabases = 300;

// Registers itself as the application context for as long as it lives, so it has to exist before
// the data calls and the dialog that depend on it.
class BenchContext : public AppContext {
public:
    BenchContext() {
        stringBuffer = StringBuffer::create();
        setAjustor(this);
    }
    ~BenchContext() override { setAjustor(nullptr); }
    cdata* Data() const override { return data; }
    cwindowsnew* windowsnew() const override { return nullptr; }
    QWidget* mainWidget() const override { return nullptr; }
    // Not owned; it stays null until main points it at its own cdata.
    cdata* data = nullptr;
};

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the event go on to its widget, so counting does not change the
        // painting.
        return false;
    }
};

// Blank texts and texts that begin with SET in any letter case are left out, which keeps session
// settings from counting as round trips of the listing.
int statementsSent(const tds::TdsTestServer& server) {
    int n = 0;
    for (const QString& s : server.statements())
        if (!s.trimmed().isEmpty() && !s.startsWith("SET ", Qt::CaseInsensitive))
            ++n;
    return n;
}

} // namespace

int main(int argc, char** argv) {
    // An already chosen platform is kept. The variable has to be set before QApplication reads it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Prints messages and answers 1 at once, so no message box waits for a click during a timed
    // run.
    setMsgBoxPresenter([](const MsgBoxRequest& r) {
        std::fprintf(stderr, "message: %s\n", qPrintable(r.message));
        return 1;
    });

    tds::TdsTestServer server;
    if (!server.start()) {
        std::fprintf(stderr, "the scripted server did not start\n");
        return 1;
    }
    tds::ResultSet list{{{"Name", "sysname"}}, {}};
    // The number is padded to three digits, giving LOJA001 to LOJA300.
    for (int i = 1; i <= kDatabases; ++i)
        list.rows.append(tds::Row{Value(QStringLiteral("LOJA%1").arg(i, 3, 10, QChar('0')))});
    server.on(databaseListStatement(), tds::Reply{list});
    // One pattern serves the probes of all 300 databases, each answered with a single row holding
    // 8.
    server.addRule(
        tds::Rule::regex(R"(DBO\.SysObjects)", tds::Reply{tds::ResultSet{{{"Total", "int"}}, {{8}}}}));

    BenchContext context;
    cdata data;
    context.data = &data;
    const QString address = QStringLiteral("127.0.0.1,%1").arg(server.port());

    // Baseline: the same statements, straight through SQLSelect.
    data.SQLServer = address;
    data.SQLUserName = "u";
    data.SetSQLPassword("p");
    QElapsedTimer clock;
    clock.start();
    if (!data.OpenConnection())
        return 1;
    SQLSelect(databaseListStatement(), "curBancos", "x");
    for (const tds::Row& row : list.rows)
        SQLSelect(databaseProbeStatement(row[0].toText()), "curProbe", QString());
    data.CloseConnection();
    const qint64 baselineNs = clock.nsecsElapsed();
    // Read before clearRequests, which would wipe the statements being counted.
    const int baselineTrips = statementsSent(server);
    server.clearRequests();

    // The dialog: entering the database field.
    clogin dialog;
    if (!dialog.build())
        return 1;
    dialog.show();
    QApplication::processEvents();
    dialog.cmbServer->setEditText(address);
    dialog.cmbAuthentication->setValue(Value(QString("1")));
    dialog.authenticationHandling();
    dialog.txtUserName->setValue(Value(QString("u")));
    dialog.txtPassword->setPasswordValue("p");
    dialog.ValueChange = true;
    PaintCounter paints;
    // findChildren does not return the dialog itself, so it gets the filter separately below.
    // Widgets created after this point are not counted.
    for (QWidget* w : dialog.findChildren<QWidget*>())
        w->installEventFilter(&paints);
    dialog.installEventFilter(&paints);
    clock.restart();
    const bool listed = dialog.databaseWhen();
    const qint64 dialogNs = clock.nsecsElapsed();
    const int dialogTrips = statementsSent(server);

    // Divides by 301 statements, the list plus 300 probes, then turns nanoseconds into
    // microseconds: 60,200,000 ns gives 200 us. The baseline's share includes opening and closing
    // its connection.
    const double perProbeBase = static_cast<double>(baselineNs) / (kDatabases + 1) / 1000.0;
    const double perProbeDialog = static_cast<double>(dialogNs) / (kDatabases + 1) / 1000.0;
    std::printf("databases on the server:            %d\n", kDatabases);
    std::printf("databases offered:                  %d (listing %s)\n", dialog.cmbDatabase->count(),
                listed ? "ok" : "failed");
    std::printf("round trips, dialog / baseline:     %d / %d (expected %d)\n", dialogTrips, baselineTrips,
                kDatabases + 1);
    std::printf("client time per statement, us:      dialog %.1f, baseline %.1f, ratio %.2f\n",
                perProbeDialog, perProbeBase, perProbeDialog / perProbeBase);
    std::printf("total, ms:                          dialog %.1f, baseline %.1f\n", dialogNs / 1e6,
                baselineNs / 1e6);
    std::printf("paint events while listing:         %d\n", paints.paints);
    return 0;
}
