// Queries the auto-completion list sends while the user types ten
// characters whose texts stop finding rows at the third ("a" and "ab" find
// rows, "abc" and longer nothing), against a list that queries every
// keystroke; both against the scripted server in the same run. Prints the
// queries the server received and the time the typing took.
#include "bench/support/bench_context.h"
#include "core/cursor.h"
#include "core/published.h"
#include "data/cdata.h"
#include "data/sqlexec.h"
#include "tests/tds/tds_test_server.h"
#include "ui/framework/cform.h"
#include "ui/lookup/ctextbox.h"

#include <QApplication>
#include <QKeyEvent>
#include <cstdio>

using namespace ajustor;

namespace {

// Types into a ctextbox on a shown form and counts the statements reaching the scripted server
// that mention From Produtos, then does the same for a loop that calls SQLSelect once per prefix.
// Both passes use the same server, connection and timer, so the recorded requests are cleared and
// the timer restarted before the second. The form is opened and focused ahead of the first pass,
// which keeps that work out of its figures.
int listQueries(const tds::TdsTestServer& server) {
    int n = 0;
    for (const tds::Request& r : server.requests())
        n += r.text.contains("From Produtos") ? 1 : 0;
    return n;
}

} // namespace

int main(int argc, char** argv) {
    bench::offscreenByDefault();
    QApplication app(argc, argv);
    bench::BenchContext ctx;

    tds::TdsTestServer server;
    if (!server.start())
        return 1;
    cdata data;
    // SQLSelect takes no connection argument, so the data object is made known through the
    // application context.
    ctx.data = &data;
    data.SQLServer = QStringLiteral("127.0.0.1,%1").arg(server.port());
    data.SQLUserName = "u";
    data.SetSQLPassword("p");
    if (!data.OpenConnection())
        return 1;
    const QList<tds::Column> columns{{"Nome", "varchar(30)"}, {"Ordem", "int"}, {"Marca", "bit"}};
    // The general rule answers with the columns and no rows. The figures depend on the two
    // narrower rules below being chosen over it for a% and ab%.
    server.addRule(tds::Rule::regex("From Produtos", tds::Reply{tds::ResultSet{columns, {}}}));
    for (const QString& found : {QStringLiteral("a%"), QStringLiteral("ab%")})
        server.addRule(tds::Rule::when(
            [found](const tds::Request& r) {
                const auto p = r.boundParameters();
                return r.text.contains("From Produtos") && !p.isEmpty() && p[0].value.toText() == found;
            },
            tds::Reply{tds::ResultSet{columns, {{"abacate", 0, false}, {"abacaxi", 0, false}}}}));

    cform form("frmBench");
    form.ResizeOnInit = false;
    form.RePosOnInit = false;
    form.resize(300, 200);
    auto* box = new ctextbox(&form, "txtProduto");
    box->setGeometry(10, 10, 150, 22);
    box->AutoList = true;
    box->AutoListSQLStatement = "Select Nome From Produtos Where Nome@";
    box->AutoListTabelaColuna = "Produtos.Nome";
    form.build();
    form.show();
    QApplication::setActiveWindow(&form);
    box->setFocus();
    QApplication::processEvents();

    const QString typed = QStringLiteral("abcdefghij");
    // Drops whatever was sent while the form opened, so only the typing is counted.
    server.clearRequests();
    QElapsedTimer t;
    t.start();
    for (QChar ch : typed) {
        // The key code is 0 and the character travels in the event's text. sendEvent returns after
        // the box has handled the key, so work done in the handler falls inside the timed stretch.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(box, &press);
    }
    const double listMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
    const int listCount = listQueries(server);

    // A list without the visit's memory: one query per keystroke.
    server.clearRequests();
    t.restart();
    for (int n = 1; n <= typed.size(); ++n) {
        // Publishes the value that ?varValue names in the statement, for this pass only. With n =
        // 3 it is abc%, and the ten passes run from a% to abcdefghij%.
        PublishScope scope{{QStringLiteral("varValue"), Value(typed.left(n) + '%')}};
        SQLSelect(
            QStringLiteral("Select Distinct TOP 4 Nome, Convert(Int, 0) As Ordem, Convert(Bit, 0) As Marca "
                           "From Produtos Where Nome Like ?varValue Order By Nome"),
            QStringLiteral("curNaive"));
    }
    const double naiveMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
    const int naiveCount = listQueries(server);

    std::printf("typing \"%s\" (\"abc\" and longer find nothing)\n", qPrintable(typed));
    std::printf("%-28s %8s %10s\n", "", "queries", "ms");
    std::printf("%-28s %8d %10.1f\n", "auto-completion list", listCount, listMs);
    std::printf("%-28s %8d %10.1f\n", "a query per keystroke", naiveCount, naiveMs);
    // Below 1 means the list needed less than the plain loop; 3 queries against 10 would print
    // 0.30.
    std::printf("%-28s %8.2f %10.2f\n", "ratio", static_cast<double>(listCount) / naiveCount,
                listMs / naiveMs);
    data.CloseConnection();
    return 0;
}
