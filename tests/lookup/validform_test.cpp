// The validation list window opened by a text box with several matching
// rows, driven by the keyboard and the mouse inside its modal loop.
#include "properties/propertystore.h"
#include "server_login.h"
#include "tests/support/grab.h"
#include "tests/support/msgbox_recorder.h"
#include "tests/support/test_context.h"
#include "tests/tds/tds_test_server.h"
#include "ui/framework/ccommandbutton.h"
#include "ui/framework/cform.h"
#include "ui/framework/cgrid.h"
#include "ui/framework/clabel.h"
#include "ui/lookup/ctextbox.h"
#include "ui/lookup/ctextboxvalidform.h"
#include "ui/lookup/validformlayout.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace ajustor;

namespace {

// Each axis is decided separately. With neither side free the window is centred: a width of 790 in
// 800 leaves (800 - 790) / 2 = 5, and a height of 590 in 600 also gives 5.
TEST(ValidFormLayout, OpensBesideTheBoxInsideTheArea) {
    const QRect area(0, 0, 800, 600);
    const QSize window(300, 200);
    // The first choice is the box's left edge and the pixel row under it: 100 + 22 = 122. At x 650
    // a 300 wide window would end at 950, past 800, so it moves to 650 - 300 = 350. At y 500 it
    // would end at 722, past 600, so it moves to 500 - 200 = 300.
    const struct {
        const char* what;
        QRect box;
        QPoint expected;
    } cases[] = {
        {"room below and to the right", QRect(100, 100, 120, 22), QPoint(100, 122)},
        {"near the right edge: to the left of the box", QRect(650, 100, 120, 22), QPoint(350, 122)},
        {"near the bottom edge: above the box", QRect(100, 500, 120, 22), QPoint(100, 300)},
        {"bottom right corner", QRect(650, 500, 120, 22), QPoint(350, 300)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(validFormPosition(c.box, window, area), c.expected) << c.what;
    // Neither side fits: centred on that axis.
    EXPECT_EQ(validFormPosition(QRect(100, 100, 20, 20), QSize(790, 590), area), QPoint(5, 5));
}

TEST(ValidFormLayout, CaptionsAndWidths) {
    EXPECT_EQ(validFormCaption("codigo_do_CLIENTE"), "Codigo Do Cliente");
    // Ordem and Marca stand for the columns the statement builder adds. They must not become
    // visible columns, so four fields give two ValidColumn entries.
    Cursor c(
        "cur",
        {{"id", 'C', 10, 0}, {"descricao_longa", 'C', 200, 0}, {"Ordem", 'I', 0, 0}, {"Marca", 'L', 1, 0}});
    c.append();
    c.setField("id", Value("  7 "));
    // Long enough to pass the limit, so the column has to be cut to kMaxValidColumnWidth.
    c.setField("descricao_longa", Value(QString(150, 'x')));
    c.append();
    c.setNullAt(c.currentRow(), 0);
    const QFont font("DejaVu Sans", 8);
    const QFontMetrics fm(font);
    // One font serves for both metrics arguments, so a single QFontMetrics can work out the
    // expected widths.
    const QList<ValidColumn> cols = validFormColumns(c, fm, fm);
    ASSERT_EQ(cols.size(), 2);
    // The name is "col" plus the field name; the stored sort order refers to columns by such
    // names.
    EXPECT_EQ(cols[0].name, "colid");
    EXPECT_EQ(cols[0].caption, "Id");
    // A null counts as six characters; wider than the caption.
    EXPECT_EQ(cols[0].width, fm.horizontalAdvance("AAAAAA"));
    EXPECT_EQ(cols[1].caption, "Descricao Longa");
    EXPECT_EQ(cols[1].width, kMaxValidColumnWidth);
    // A caption wider than the values: its width plus 10.
    Cursor narrow("cur2", {{"quantidade_total", 'C', 1, 0}, {"Ordem", 'I', 0, 0}, {"Marca", 'L', 1, 0}});
    // The single character "1" is narrower than the caption, so the caption decides the width.
    narrow.append();
    narrow.setField("quantidade_total", Value("1"));
    EXPECT_EQ(validFormColumns(narrow, fm, fm)[0].width, fm.horizontalAdvance("Quantidade Total") + 10);
}

// A window with boxes in tab order; the middle one validates against the
// scripted server and opens the real list window.
class ValidForm : public ::testing::Test {
protected:
    // The order matters: the server must run before the login can use its port, and the box needs
    // its statement, the opener and the server's rule before a test leaves it with Tab. A failed
    // ASSERT here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(server.start());
        context.data = &data;
        ASSERT_TRUE(test::logInToServer(server, data));
        // The opener is a member of this fixture, so TearDown has to take the pointer back before
        // the object is destroyed.
        setValidationListOpener(&opener);
        form.resize(640, 480);
        first->setGeometry(10, 10, 120, 22);
        box->setGeometry(10, 40, 120, 22);
        next->setGeometry(10, 70, 120, 22);
        QWidget::setTabOrder(first, box);
        QWidget::setTabOrder(box, next);
        box->TextBoxValid = true;
        box->ValidSQLStatement = "Select Codigo, Nome From Clientes Where Codigo@";
        // Names the boxes that receive the confirmed row, in column order: Codigo goes to txtBox
        // and Nome to txtNext.
        box->ShowObjects = "txtBox;txtNext";
        // The rule looks just for "From Clientes", so the same three rows come back whatever text
        // was typed. Lower-case "a2" and its null Nome are there for the tests of matching, null
        // display and sorting.
        server.addRule(tds::Rule::regex(
            "From Clientes",
            tds::Reply{tds::ResultSet{
                {{"Codigo", "varchar(10)"}, {"Nome", "varchar(30)"}, {"Ordem", "int"}, {"Marca", "bit"}},
                {{"A1", "Primeiro", 0, false}, {"a2", Value(), 0, false}, {"A3", "Terceiro", 0, false}}}}));
        ASSERT_TRUE(form.build());
        form.show();
        QApplication::setActiveWindow(&form);
        first->setFocus();
        QApplication::processEvents();
    }
    void TearDown() override {
        setValidationListOpener(nullptr);
        data.CloseConnection();
    }
    /// Runs `inside` on the list window once it is open (in its modal loop).
    void whenOpen(std::function<void(ctextboxvalidform*)> inside) {
        // The counter and the function live on the heap because whenOpen returns before the first
        // poll runs. Call it before the key that opens the window: the modal loop then holds up
        // the test, and the timer is what gets `inside` run. Locals captured by reference stay
        // alive as long as the test keeps waiting in that loop.
        auto tries = std::make_shared<int>(0);
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [this, inside, tries, poll] {
            auto* w = qobject_cast<ctextboxvalidform*>(QApplication::activeModalWidget());
            if (w && w->isVisible()) {
                // Simulated keys and focus checks need the list window to be the active one.
                QApplication::setActiveWindow(w);
                // Counted before `inside` runs, so a test can tell a window that opened and closed
                // from one that never came.
                ++opened;
                inside(w);
                return;
            }
            // Gives up after 200 polls, about two seconds at 10 ms each. `opened` then stays
            // unchanged and the expectations of the test fail instead of the poll running on.
            if (++*tries < 200)
                QTimer::singleShot(10, *poll);
        };
        QTimer::singleShot(0, *poll);
    }
    /// Types the text into the box and leaves it with Tab.
    void typeAndLeave(const QString& text) {
        // Starting from the first box makes the middle one gain the focus through a real Tab, also
        // when it still had the focus from an earlier round.
        first->setFocus();
        QTest::keyClick(first, Qt::Key_Tab);
        box->clear();
        QTest::keyClicks(box, text);
        // This Tab starts the validation. If the list window opens, the call comes back after that
        // window has closed, so results can be checked right after typeAndLeave.
        QTest::keyClick(box, Qt::Key_Tab);
    }
    // In viewport coordinates, so mouse events must go to the grid's viewport and not to the grid
    // itself.
    static QPoint rowCentre(cgrid* g, int row) { return g->visualRect(g->model()->index(row, 0)).center(); }

    // Members are destroyed in reverse order, so the server outlives the connection and the form
    // goes before both.
    tds::TdsTestServer server;
    test::TestContext context;
    cdata data;
    test::MsgBoxRecorder boxes;
    ValidFormOpener opener;
    cform form{"frmTeste"};
    ctextbox* first = new ctextbox(&form, "txtFirst");
    ctextbox* box = new ctextbox(&form, "txtBox");
    ctextbox* next = new ctextbox(&form, "txtNext");
    int opened = 0;
};

// "A2 " has to find the row "a2", so case and the trailing blank do not count. The list starts on
// row 2, Down moves to row 3, and Return brings back A3 with Terceiro.
TEST_F(ValidForm, OpensBelowTheBoxOnTheMatchingRowAndEnterConfirms) {
    QString counter;
    QStringList headers;
    QString nullShown;
    QPoint topLeft;
    whenOpen([&](ctextboxvalidform* w) {
        cgrid* g = w->grid();
        // Read before the Down key, while the list still stands on the row it opened with.
        counter = w->findChild<clabel*>("lblContador")->text();
        for (int i = 0; i < g->model()->columnCount(); ++i)
            headers << g->model()->headerData(i, Qt::Horizontal).toString();
        nullShown = g->model()->index(1, 1).data().toString();
        topLeft = w->pos();
        if (const QString dir = test::screenshotDir(); !dir.isEmpty())
            test::grabToPng(w, dir + "/lookup/validation-list.png");
        QTest::keyClick(g, Qt::Key_Down);
        QTest::keyClick(g, Qt::Key_Return);
    });
    typeAndLeave("A2 ");
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(counter, "Registro 2 de 3."); // the row equal to the typed text
    EXPECT_EQ(headers, QStringList({"Codigo", "Nome"}));
    EXPECT_EQ(nullShown, "------");
    // The box sits at y 40 and is 22 high, so the window's top left corner belongs at (10, 62) of
    // the form.
    EXPECT_EQ(topLeft, form.mapToGlobal(QPoint(10, 62)));
    EXPECT_EQ(box->text(), "A3");
    EXPECT_EQ(next->text(), "Terceiro");
    EXPECT_TRUE(next->hasFocus());
}

TEST_F(ValidForm, DoubleAndRightClickConfirmTheRowUnderThePointer) {
    whenOpen([&](ctextboxvalidform* w) {
        QTest::mouseDClick(w->grid()->viewport(), Qt::LeftButton, {}, rowCentre(w->grid(), 0));
    });
    // "A" equals none of the codes, so the result must come from the row clicked and not from a
    // matching start row.
    typeAndLeave("A");
    EXPECT_EQ(box->text(), "A1");
    EXPECT_EQ(next->text(), "Primeiro");

    whenOpen([&](ctextboxvalidform* w) {
        QTest::mouseClick(w->grid()->viewport(), Qt::RightButton, {}, rowCentre(w->grid(), 2));
    });
    typeAndLeave("A");
    EXPECT_EQ(box->text(), "A3");
    EXPECT_EQ(opened, 2);
}

TEST_F(ValidForm, EscAndCancelaLeaveTheBoxAsItWas) {
    // A value that none of the rows holds, so any write to txtNext by a cancelled list would show.
    next->setText("kept");
    whenOpen([](ctextboxvalidform* w) { QTest::keyClick(w->grid(), Qt::Key_Escape); });
    typeAndLeave("A");
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(box->text(), "A");
    EXPECT_EQ(next->text(), "kept");

    // Enter on the focused "Cancela" presses "Cancela", not "Ok".
    whenOpen([](ctextboxvalidform* w) {
        // Two Tabs lead from the grid to "Cancela". The focus widget is looked up again for every
        // key because each Tab moves it.
        QTest::keyClick(w->grid(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), "cmdCancela");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    // The box kept both the focus and its text "A", so another Tab is enough to validate again.
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(next->text(), "kept");

    // A click on "Ok" confirms the current row.
    whenOpen([](ctextboxvalidform* w) {
        auto* ok = w->findChild<ccommandbutton*>("cmdOk");
        QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
    });
    QTest::keyClick(box, Qt::Key_Tab);
    // With no row equal to "A" the list stands on its first row, and that is the one "Ok" takes.
    EXPECT_EQ(box->text(), "A1");
    EXPECT_EQ(opened, 3);
}

TEST_F(ValidForm, SizeAndSortAreKeptPerBox) {
    whenOpen([](ctextboxvalidform* w) {
        w->resize(520, 330);
        QHeaderView* h = w->grid()->horizontalHeader();
        // Five pixels into the second header section, Nome, which sorts by that column. Escape
        // then closes the window, so size and sort must be stored even when the choice is
        // cancelled.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(1) + 5, h->height() / 2));
        QTest::keyClick(w->grid(), Qt::Key_Escape);
    });
    typeAndLeave("A");
    Value height(0), sort{QString()};
    // The key is made of form name, box name and property, which keeps the settings of two boxes
    // apart. The two calls spell the first name differently, and both must find their entry.
    ASSERT_TRUE(RetrieveProperty("FormValid", "frmteste.txtbox.Window height", height, 2));
    ASSERT_TRUE(RetrieveProperty("formvalid", QString::fromUtf8("frmteste.txtbox.Índice"), sort, 2));
    EXPECT_EQ(height.toInt(), 330);
    EXPECT_EQ(sort.toText(), "colnome|");

    QSize size;
    QStringList order;
    whenOpen([&](ctextboxvalidform* w) {
        size = w->size();
        for (int r = 0; r < 3; ++r)
            order << w->grid()->model()->index(r, 0).data().toString();
        QTest::keyClick(w->grid(), Qt::Key_Escape);
    });
    // Reopens the list from the same box. The server still answers A1, a2, A3, so the order a2,
    // A1, A3 can come only from the restored sort.
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_EQ(size, QSize(520, 330));
    EXPECT_EQ(order, QStringList({"a2", "A1", "A3"})); // the null name first
}

TEST_F(ValidForm, DraggingTheHandleMovesTheWindow) {
    QPoint before, after;
    whenOpen([&](ctextboxvalidform* w) {
        auto* handle = w->findChild<clabel*>("lblMove");
        before = w->pos();
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(50, 4));
        QTest::mouseMove(handle, QPoint(80, 14));
        // Read while the button is still down, so the window must follow the pointer during the
        // drag: (80, 14) - (50, 4) gives (30, 10). After that move the pointer is over (50, 4) of
        // the handle again, the point used for the release.
        after = w->pos();
        QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(50, 4));
        QTest::keyClick(w->grid(), Qt::Key_Escape);
    });
    typeAndLeave("A");
    EXPECT_EQ(after, before + QPoint(30, 10));
}

TEST_F(ValidForm, ACursorThatIsNotOpenGivesAMessageAndNoWindow) {
    // Calls the opener directly, without a poll, since no modal loop may start. The message must
    // quote the name without its outer blanks.
    EXPECT_EQ(opener.open(&form, box, " curNada "), std::nullopt);
    // Fatal, because the next checks index the first recorded message.
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].message, QString::fromUtf8("O cursor \"curNada\" não está em uso."));
    EXPECT_EQ(boxes.shown()[0].dialogType, 16);
}

} // namespace
