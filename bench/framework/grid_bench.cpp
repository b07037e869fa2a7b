// The sortable grid on 100,000 rows, each figure against a baseline run in
// the same process:
//  - the grid's sort by a text and a number column against reading the same
//    typed keys (lower-case text, number) and std::stable_sort of them;
//  - a current-row change (mark and counter "Registro n de total.") against
//    the same change in a bare QTableView over the same model.
#include "bench/support/bench_context.h"
#include "core/cursor.h"
#include "ui/framework/cform.h"
#include "ui/framework/cgrid.h"
#include "ui/framework/clabel.h"
#include "ui/framework/cursortablemodel.h"
#include "ui/framework/gridsort.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>

using namespace ajustor;

namespace {

// Fills one cursor, curBench, and measures two grid operations on it in turn. main creates the
// cursor first, because the grid later attaches to it by name through its record source.
// sortFigures runs next and leaves the cursor with an empty order before rowChangeFigures opens
// its window. Both parts hand a grid action and a plain counterpart to bestOfPairs and print the
// two times with their ratio.
constexpr int kRows = 100000;

Cursor* fill(DataSession& session) {
    Cursor* c = session.create(
        "curBench",
        {{"Nome", 'C', 20, 0}, {"Valor", 'N', 12, 2}, {"Ordem", 'I', 0, 0}, {"Marca", 'L', 1, 0}});
    c->reserve(kRows);
    // The fixed seed gives the same rows on every run, so figures from different runs compare the
    // same data.
    QRandomGenerator rng(42);
    for (int i = 0; i < kRows; ++i) {
        const int r = c->append();
        QString name;
        for (int k = 0; k < 8; ++k)
            name += QChar('a' + static_cast<int>(rng.bounded(26)));
        // About half the names start with a capital, so a sort that ignored the lower-case rule
        // would give a different order.
        if (rng.bounded(2))
            name[0] = name[0].toUpper();
        c->setValueAt(r, 0, Value(name));
        // bounded(20000) yields 0 to 19999, so the values run from -100.00 to 99.99; 12345, for
        // example, becomes 23.45.
        c->setValueAt(r, 1, Value(static_cast<double>(rng.bounded(20000)) / 100.0 - 100.0));
        c->setValueAt(r, 2, Value(i + 1));
        c->setValueAt(r, 3, Value(false));
    }
    c->goTop();
    return c;
}

void sortFigures(Cursor& c) {
    // The field numbers 0 and 1 follow the column order declared in fill. Eight random letters
    // rarely repeat in 100,000 rows, so the number seldom has to break a tie.
    const QList<SortPiece> pieces{*sortPiece(c.columns()[0], 0, false, false),
                                  *sortPiece(c.columns()[1], 1, false, false)};
    // Kept outside the lambda so that the order of the last baseline run is still there for the
    // comparison after the timing.
    std::vector<int> baselineOrder;
    const auto [grid, baseline] = bench::bestOfPairs(
        9, [&] { sortCursor(c, pieces); },
        [&] {
            struct Key {
                QString text;
                double number;
            };
            std::vector<Key> keys(static_cast<size_t>(c.physicalRowCount()));
            for (int r = 0; r < c.physicalRowCount(); ++r)
                keys[static_cast<size_t>(r)] = {c.valueAt(r, 0).toText().toLower(),
                                                c.valueAt(r, 1).toDouble()};
            std::vector<int> order(keys.size());
            std::iota(order.begin(), order.end(), 0);
            // Sorts row numbers and leaves the keys in place. Rows equal in both keys compare
            // false either way, so the stable sort keeps them in append order.
            std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
                const Key& x = keys[static_cast<size_t>(a)];
                const Key& y = keys[static_cast<size_t>(b)];
                const int t = QString::compare(x.text, y.text);
                return t != 0 ? t < 0 : x.number < y.number;
            });
            baselineOrder = std::move(order);
        });
    sortCursor(c, pieces);
    // A mismatch only adds a note to the printed line; the program goes on and still returns 0.
    std::printf("%-44s %10.1f %12.1f %8.2f%s\n", "sort by text + number (ms)", grid, baseline,
                grid / baseline, c.visibleRows() == baselineOrder ? "" : "   ORDERS DIFFER");
    c.setOrder({});
}

void rowChangeFigures() {
    // The grid with its counter, in a window.
    cform form("frmBench");
    form.ResizeOnInit = false;
    form.RePosOnInit = false;
    form.resize(500, 400);
    auto* label = new clabel(&form, "lblContador", "Registro <registro> de <total>.");
    label->setGeometry(5, 375, 400, 20);
    auto* grid = new cgrid(&form, "grdBench");
    grid->setGeometry(5, 5, 490, 360);
    grid->setRecordSource("curBench");
    grid->addColumn("Nome", "Nome", 200);
    grid->addColumn("Valor", "Valor", 100);
    grid->ColunaRegistro = "curBench.Ordem";
    grid->NomeLabelContador = "lblContador";
    form.build();
    form.initialize();
    form.show();
    // Handles the events of the first show now, so they are not charged to the first timed run.
    QApplication::processEvents();

    CursorTableModel bareModel;
    // Sharing the grid's table and columns makes both views show the same cells.
    bareModel.setCursor(grid->table(), grid->cursorModel()->columns());
    QTableView bare;
    bare.setModel(&bareModel);
    bare.resize(490, 360);
    bare.show();
    QApplication::processEvents();

    const int changes = 1000;
    auto run = [changes](QTableView* view) {
        return [view, changes] {
            for (int i = 0; i < changes; ++i) {
                // Steps of 37 rows take 1000 changes from row 0 to row 36963, so each change
                // selects a different row.
                view->setCurrentIndex(view->model()->index((i * 37) % kRows, 0));
                // Handling events after each change keeps the repaints of several changes from
                // merging into one.
                QApplication::processEvents();
            }
        };
    };
    const auto [gridMs, plainMs] = bench::bestOfPairs(5, run(grid), run(&bare));
    const double withCounter = gridMs * 1000.0 / changes;
    const double plain = plainMs * 1000.0 / changes;
    std::printf("%-44s %10.1f %12.1f %8.2f   (counter \"%s\")\n", "row change with counter (us per change)",
                withCounter, plain, withCounter / plain, qPrintable(label->text()));
}

} // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform plugin while it is constructed.
    bench::offscreenByDefault();
    QApplication app(argc, argv);
    bench::BenchContext ctx;

    Cursor* c = fill(DataSession::active());
    std::printf("%d rows\n%-44s %10s %12s %8s\n", kRows, "", "grid", "baseline", "ratio");
    sortFigures(*c);
    rowChangeFigures();
    return 0;
}
