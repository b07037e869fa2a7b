// Opening the validation list window on 10,000 rows (columns measured from
// the values, stored size and sort read, grid sorted and numbered, window
// placed and painted) against a bare QDialog holding a QTableView over the
// same cursor model, shown and painted, in the same run.
#include "bench/support/bench_context.h"
#include "core/cursor.h"
#include "ui/framework/cform.h"
#include "ui/framework/cursortablemodel.h"
#include "ui/lookup/ctextbox.h"
#include "ui/lookup/ctextboxvalidform.h"

#include <QApplication>
#include <QDialog>
#include <QTableView>
#include <QVBoxLayout>
#include <cstdio>
#include <functional>

using namespace ajustor;

// Fills the cursor curValidTmp, shows a form with one ctextbox, and then has bestOfPairs open and
// close two kinds of window over that cursor. The form and box are created once and stay up, since
// both windows are opened from them. Each pass builds its window from nothing and destroys it at
// the end, so construction, painting and teardown are all in the time.
int main(int argc, char** argv) {
    bench::offscreenByDefault();
    QApplication app(argc, argv);
    bench::BenchContext ctx;

    const int rows = 10000;
    Cursor* c = DataSession::active().create(
        "curValidTmp",
        {{"Codigo", 'C', 10, 0}, {"Nome", 'C', 40, 0}, {"Ordem", 'I', 0, 0}, {"Marca", 'L', 1, 0}});
    for (int i = 0; i < rows; ++i) {
        c->append();
        // Codes rise from 100000 to 109999 while the numbers in the names fall from 10000 to 1.
        // All codes have six digits, so their text order is also their number order.
        c->setField("Codigo", Value(QString::number(100000 + i)));
        c->setField("Nome", Value(QStringLiteral("Cliente número %1").arg(rows - i)));
        c->setField("Ordem", Value(0));
        c->setField("Marca", Value(false));
    }
    c->goTop();

    cform form("frmBench");
    form.ResizeOnInit = false;
    form.RePosOnInit = false;
    form.resize(640, 480);
    auto* box = new ctextbox(&form, "txtCodigo");
    box->setGeometry(10, 10, 120, 22);
    form.build();
    form.show();
    QApplication::processEvents();

    auto openWindow = [&] {
        ctextboxvalidform w(box, "curValidTmp");
        w.setUp();
        w.show();
        // Painting happens while events are handled, so this call belongs inside the timed part.
        QApplication::processEvents();
        w.hide();
    };
    auto openBare = [&] {
        QDialog d(&form, Qt::Dialog | Qt::FramelessWindowHint);
        auto* layout = new QVBoxLayout(&d);
        auto* view = new QTableView(&d);
        // The view owns the model and the dialog owns the view, so all are freed when d goes out
        // of scope.
        auto* model = new CursorTableModel(view);
        CursorTableModel::ShownColumn code, name;
        code.field = 0;
        code.header = "Codigo";
        name.field = 1;
        name.header = "Nome";
        model->setCursor(c, {code, name});
        view->setModel(model);
        layout->addWidget(view);
        d.resize(460, 280);
        d.show();
        QApplication::processEvents();
        d.hide();
    };
    const auto [window, bare] = bench::bestOfPairs(9, openWindow, openBare);
    std::printf("%d rows\n%-40s %10s %12s %8s\n", rows, "", "window", "bare dialog", "ratio");
    std::printf("%-40s %10.1f %12.1f %8.2f\n", "open the validation list (ms)", window, bare, window / bare);
    return 0;
}
