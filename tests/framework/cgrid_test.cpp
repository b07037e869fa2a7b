// The sortable grid driven by the mouse and the keyboard: header clicks sort
// and are remembered, the mark and the counter follow the current row.
#include "formfixture.h"

#include "data/cdata.h"
#include "properties/propertystore.h"
#include "tests/support/grab.h"
#include "tests/tds/tds_test_server.h"
#include "ui/framework/cgrid.h"
#include "ui/framework/clabel.h"

#include <QApplication>
#include <QHeaderView>

using namespace ajustor;
using namespace ajustor::test;

namespace {

// The window's and the grid's names in lower case, then the property that holds the sort list.
const QString kSortKey = QString::fromUtf8("frmgrade.grdlista.Índice");

struct Row {
    QString nome;
    double valor;
};

class GridTest : public FormTest {
protected:
    // The cursor belongs to the active data session and not to the test, so it would otherwise
    // remain open for the next one.
    void TearDown() override { DataSession::active().close("curLista"); }

    /// A cursor with the rows, and a window with a grid over it, built,
    /// sorted as stored and shown.
    cgrid* open(const QList<Row>& rows, int propertyType = 2, const QList<Column>& extra = {}) {
        QList<Column> columns{{"Nome", 'C', 20, 0}, {"Valor", 'N', 10, 2}};
        columns += extra;
        columns += QList<Column>{{"Ordem", 'I', 0, 0}, {"Marca", 'L', 1, 0}};
        Cursor* c = DataSession::active().create("curLista", columns);
        for (const Row& r : rows) {
            c->append();
            c->setField("Nome", Value(r.nome));
            c->setField("Valor", Value(r.valor));
            c->setField("Marca", Value(false));
        }
        // The counter and the mark start from the current row, so the first row is made current
        // before the window exists.
        c->goTop();
        form = makeForm("frmGrade", QSize(420, 260), propertyType);
        // Stored geometry is left out, so the grid and its columns have the same pixels in every
        // run and the clicks land where they should.
        form->ResizeOnInit = false;
        form->RePosOnInit = false;
        label = new clabel(form.get(), "lblContador", "Registro <registro> de <total>.");
        label->setGeometry(10, 230, 300, 20);
        grid = new cgrid(form.get(), "grdLista");
        grid->setGeometry(10, 10, 400, 210);
        grid->setRecordSource("curLista");
        grid->addColumn("Nome", "Nome", 150);
        grid->addColumn("Valor", "Valor", 80);
        // Extra columns come after the two fixed ones, so the first of them is section 2.
        for (const Column& e : extra)
            grid->addColumn(e.name, e.name, 80);
        // The sort writes each row's number, from 1 in the order shown, into this field; numbers()
        // reads it back.
        grid->ColunaRegistro = "curLista.Ordem";
        grid->NomeLabelContador = "lblContador";
        grid->bOrdena = true;
        EXPECT_TRUE(form->build());
        // Rebuilds the stored sort, which needs the columns and the built window. The first row is
        // shown after it, and rowChange() is called once by hand so that the mark and the counter
        // are right before the first click.
        EXPECT_TRUE(grid->ordena());
        grid->showCurrentRow();
        grid->AfterRow = true;
        grid->rowChange();
        EXPECT_TRUE(form->initialize());
        showActive(form.get());
        return grid;
    }
    void clickHeader(int section) {
        QHeaderView* h = grid->horizontalHeader();
        // The middle of the section, away from its borders, where a press would start a column
        // resize instead of a sort.
        const QPoint at(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
    }
    void clickRow(int row) {
        const QRect r = grid->visualRect(grid->model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Read through the model, so this is the order the user sees.
    QStringList shownColumn(int column) const {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, column).data().toString();
        return out;
    }
    QString header(int section) const {
        return grid->model()->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    bool headerBold(int section) const {
        return grid->model()->headerData(section, Qt::Horizontal, Qt::FontRole).value<QFont>().bold();
    }
    // Goes through the cursor and not the model: the numbers come out as 1, 2, 3 and so on only if
    // the cursor itself is in sorted order.
    QList<qint64> numbers() const {
        QList<qint64> out;
        const Cursor* c = grid->table();
        for (int row : c->visibleRows())
            out << c->valueAt(row, c->fieldIndex("Ordem")).toInt();
        return out;
    }

    std::unique_ptr<cform> form;
    cgrid* grid = nullptr;
    clabel* label = nullptr;
};

// Chosen to expose wrong comparisons. By character code "Banana" and "Caqui" would come before
// "abacaxi", and as text 12 would come before 3.
const QList<Row> kRows{{"pera", 3}, {"Banana", -5}, {"abacaxi", -10}, {"uva", 12}, {"Caqui", 0.5}};

TEST_F(GridTest, HeaderClicksToggleSortColumnsAndStoreTheList) {
    open(kRows);
    EXPECT_EQ(shownColumn(0), QStringList({"pera", "Banana", "abacaxi", "uva", "Caqui"}));

    clickHeader(0);
    EXPECT_EQ(shownColumn(0), QStringList({"abacaxi", "Banana", "Caqui", "pera", "uva"}));
    EXPECT_EQ(header(0), "Nome");
    EXPECT_TRUE(headerBold(0));
    EXPECT_EQ(numbers(), QList<qint64>({1, 2, 3, 4, 5}));
    EXPECT_EQ(stored("frmgrade", kSortKey), "colnome|");

    // A second header adds its column behind the first. From two columns on, the captions carry
    // their place in the sort.
    clickHeader(1);
    EXPECT_EQ(header(0), "Nome (1)");
    EXPECT_EQ(header(1), "Valor (2)");
    EXPECT_TRUE(headerBold(1));

    clickHeader(0); // out again: the values sort as numbers, negative ones first
    EXPECT_EQ(header(1), "Valor");
    EXPECT_FALSE(headerBold(0));
    EXPECT_EQ(shownColumn(1), QStringList({"-10", "-5", "0.5", "3", "12"}));
    // The list holds the remaining columns in sort order, each as "col" plus the name in lower
    // case, closed by a bar.
    EXPECT_EQ(stored("frmgrade", kSortKey), "colvalor|");
    EXPECT_TRUE(box.shown().empty());

    // Reopening rebuilds the stored sort and stores nothing.
    ASSERT_TRUE(SaveProperty("frmgrade", kSortKey, Value(QString("colvalor|colgone|")), 2));
    // The window goes first, as its grid still shows the cursor that is closed next.
    form.reset();
    DataSession::active().close("curLista");
    open(kRows);
    EXPECT_EQ(shownColumn(0), QStringList({"abacaxi", "Banana", "Caqui", "pera", "uva"}));
    EXPECT_EQ(header(1), "Valor");
    EXPECT_TRUE(headerBold(1));
    // "colgone" matches no column. It is passed over in the sort, which is why the caption is
    // "Valor" without a number, but it stays in the list because reopening does not write it.
    EXPECT_EQ(stored("frmgrade", kSortKey), "colvalor|colgone|");
}

TEST_F(GridTest, TheMarkAndTheCounterFollowTheCurrentRow) {
    open(kRows);
    EXPECT_EQ(grid->rowHeight(0), 17);
    EXPECT_EQ(label->text(), "Registro 1 de 5.");
    clickRow(2);
    EXPECT_EQ(label->text(), "Registro 3 de 5.");
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(label->text(), "Registro 4 de 5.");
    const Cursor* c = grid->table();
    // The cursor counts rows from 0, while RecNo and the counter count from 1: "uva" is row 3 here
    // and number 4 there.
    EXPECT_EQ(c->currentRow(), 3);
    int marked = 0;
    for (int row : c->visibleRows())
        marked += c->valueAt(row, c->fieldIndex("Marca")).toBool() ? 1 : 0;
    // Two moves were made, so a total of one proves that the mark was taken off the rows left
    // behind.
    EXPECT_EQ(marked, 1);
    EXPECT_TRUE(c->field("Marca").toBool());
    EXPECT_EQ(grid->RecNo, 4);
    // The marked row takes the mark colour (its current cell the cell colour),
    // the others the zebra by their row number.
    const QAbstractItemModel* m = grid->model();
    EXPECT_EQ(m->index(3, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 240, 194));
    EXPECT_EQ(m->index(3, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 227, 145));
    EXPECT_EQ(m->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(247, 247, 239));
    EXPECT_EQ(m->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 254, 249));

    // The row stays current through a sort; the counter shows its new number.
    clickHeader(0);
    // Sorting moves the row on the screen, not in the cursor: "uva" remains cursor row 3, but is
    // now the last of five, view row 4 with number 5.
    EXPECT_EQ(c->currentRow(), 3);
    EXPECT_EQ(c->field("Nome").toText(), "uva");
    EXPECT_EQ(label->text(), "Registro 5 de 5.");
    EXPECT_EQ(grid->currentIndex().row(), 4);
}

TEST_F(GridTest, OneRowCountsAsOne) {
    open({{"só", 1}});
    // With a single row the "Registro <registro> de <total>." pattern is not used; the label shows
    // the bare number.
    EXPECT_EQ(label->text(), "1");
}

TEST_F(GridTest, ColumnsThatCannotSortLeaveTheSortAsItWas) {
    open(kRows, 2, {{"Obs", 'M', 0, 0}, {"Longo", 'C', 230, 0}});
    // Sets up a sort by Nome that the refused clicks below must leave untouched. It also adds 20
    // characters to the key, without which the 230 of Longo would fit the limit of 240.
    clickHeader(0);
    const QStringList sorted = shownColumn(0);

    clickHeader(2); // unlimited text
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].message, QString::fromUtf8("Tipo de campo inválido para compor índice."));
    EXPECT_EQ(box.shown()[0].dialogType, -16);

    clickHeader(3); // 20 + 230 characters of key
    ASSERT_EQ(box.shown().size(), 2u);
    EXPECT_EQ(box.shown()[1].message, QString::fromUtf8("Tamanho do índice supera 240 caracteres."));
    EXPECT_EQ(box.shown()[1].title, QString::fromUtf8("Atenção"));

    grid->columns()[1].PermiteIndice = false;
    clickHeader(1);
    // A column closed to sorting is ignored without a message, so the count stays at two.
    EXPECT_EQ(box.shown().size(), 2u);

    EXPECT_EQ(shownColumn(0), sorted);
    EXPECT_EQ(header(0), "Nome");
    EXPECT_FALSE(headerBold(3));
    EXPECT_EQ(stored("frmgrade", kSortKey), "colnome|");

    // A busy window ignores header clicks.
    form->setProperty("Processando", true);
    // Nome is the only sort column, so a click that got through would take it out of the stored
    // list.
    clickHeader(0);
    EXPECT_EQ(stored("frmgrade", kSortKey), "colnome|");
}

// Exact decimals show every digit, right-aligned, and a header click sorts
// them by value, also where they differ past the digits of a double.
TEST_F(GridTest, ExactDecimalsShowAndSortWithEveryDigit) {
    open(kRows, 2, {{"Exato", 'E', 18, 2}});
    // The two large positive values differ by 0.01, while doubles of this size are 2 apart: both
    // would become 10000000000000000 and compare equal. The smaller one is placed after the
    // larger, so the sort has to swap them.
    const char* values[] = {"9999999999999999.99", "-0.01", "9999999999999999.98", "0.00",
                            "-9999999999999999.99"};
    Cursor* c = grid->table();
    const std::vector<int> rows = c->visibleRows();
    // One value for each of the five rows, or the loop would leave some without one.
    ASSERT_EQ(rows.size(), std::size(values));
    for (size_t i = 0; i < rows.size(); ++i)
        c->setValueAt(rows[i], c->fieldIndex("Exato"), Value(*Decimal::fromText(QByteArrayView(values[i]))));
    EXPECT_EQ(shownColumn(2), QStringList({"9999999999999999.99", "-0.01", "9999999999999999.98", "0",
                                           "-9999999999999999.99"}));
    const auto alignment = grid->model()->index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
    EXPECT_TRUE(alignment & Qt::AlignRight);

    clickHeader(2);
    EXPECT_EQ(shownColumn(2), QStringList({"-9999999999999999.99", "-0.01", "0", "9999999999999999.98",
                                           "9999999999999999.99"}));
    EXPECT_EQ(stored("frmgrade", kSortKey), "colexato|");
    EXPECT_TRUE(box.shown().empty());
}

TEST_F(GridTest, ResizingStretchesFromTheDesignedWidths) {
    open(kRows);
    grid->ColunasResize = "2";
    // Goes through 300, 301 and 300 pixels before the final 400. If a stretch started from the
    // width the last one left, the differences would add up and the column would miss 228.
    for (int round = 0; round < 3; ++round) {
        grid->resize(300 + round % 2, 210);
        QApplication::processEvents();
    }
    grid->resize(400, 210);
    QApplication::processEvents();
    // 400 - (2 + 20 + 230) = 148 spare pixels, every time.
    EXPECT_EQ(grid->columnWidth(1), 80 + 148);
    EXPECT_EQ(grid->columnWidth(0), 150);
    EXPECT_EQ(grid->LarguraDasColunas, 150 + 228);
}

TEST_F(GridTest, Screenshot) {
    const QString dir = screenshotDir();
    if (dir.isEmpty())
        GTEST_SKIP() << "AJUSTOR_SCREENSHOT_DIR not set";
    open(kRows);
    grid->ColunasResize = "2";
    grid->resizeColumns();
    // Two sort columns put the numbered captions into the picture, and the click on row 1 shows
    // the mark away from the top.
    clickHeader(1);
    clickHeader(0);
    clickRow(1);
    EXPECT_TRUE(grabToPng(form.get(), dir + "/framework/grid-sorted.png"));
}

// A store that refuses the new list leaves order, headers and list alone.
TEST_F(GridTest, AFailingStoreLeavesTheSortAsItWas) {
    tds::TdsTestServer server;
    ASSERT_TRUE(server.start());
    cdata data;
    ctx.data = &data;
    data.SQLServer = QStringLiteral("127.0.0.1,%1").arg(server.port());
    data.SQLUserName = "u";
    data.SetSQLPassword("p");
    ASSERT_TRUE(data.OpenConnection());
    tds::Error refused;
    refused.number = 229;
    refused.severity = 14;
    refused.message = "The UPDATE permission was denied on the object 'WinProp'.";
    // Property type 3 keeps its values in the WinProp table. Answering the save statement with
    // this error makes the store fail while the connection itself goes on working.
    server.addRule(tds::Rule::regex("^IF EXISTS \\(SELECT 1 FROM WinProp", tds::Reply{refused}));
    open(kRows, 3);
    const QStringList before = shownColumn(0);
    clickHeader(0);
    EXPECT_EQ(shownColumn(0), before);
    EXPECT_FALSE(headerBold(0));
    // The rows keep the numbers of the unsorted order, so the cursor was not renumbered for a sort
    // that did not take place.
    EXPECT_EQ(numbers(), QList<qint64>({1, 2, 3, 4, 5}));
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].message.contains("permission was denied"))
        << box.shown()[0].message.toStdString();
    // The window goes while its store can still reach the server, and the context lets go of the
    // local connection object before that object is destroyed.
    form.reset();
    data.CloseConnection();
    ctx.data = nullptr;
}

} // namespace
