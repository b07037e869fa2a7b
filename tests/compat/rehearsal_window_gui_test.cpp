// The rehearsal window driven as a user does: rows clicked and walked with
// the arrows, what the two panes then hold and which characters they mark,
// the panes scrolling together, and the access key that closes it.
// A screenshot goes to $AJUSTOR_SCREENSHOT_DIR/compat when it is set.
#include "compat/rehearsalwindow.h"

#include "tests/support/grab.h"
#include "tests/support/qt_printers.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace ajustor;

namespace {

// The braces fill RehearsedObject by position, so the order here must stay that of its fields; the
// message comes last and may be left out for objects that have none.
RehearsedObject object(QString schema, QString name, QString type, QString original, QString rewritten,
                       RehearsalOutcome outcome, QString message = {}) {
    return {std::move(schema),    std::move(name), std::move(type),   std::move(original),
            std::move(rewritten), outcome,         std::move(message)};
}

// Makes a text too long for a pane: 3 opening lines, 120 updates, the given RAISERROR and the end,
// 125 lines in all. Both %1 of a line take the same number, as in "total + 1 where id = 1". Two
// calls with different arguments differ in one line only, the last but one.
QString longProcedure(const QString& raiserror) {
    QString text = QStringLiteral("create procedure dbo.prc_fechamento\r\nas\r\nbegin\r\n");
    for (int i = 1; i <= 120; ++i)
        text += QStringLiteral("  update caixa set total = total + %1 where id = %1\r\n").arg(i);
    return text + QStringLiteral("  ") + raiserror + QStringLiteral("\r\nend\r\n");
}

// The tests address these objects by row number, so their order is part of the contract: 0 has a
// line changed, 1 has a line removed, 2 has equal texts and a diverging name, 3 is long enough to
// scroll. A new object belongs at the end, and the expected list rows must grow with it.
RehearsalResult sample() {
    return {
        object("dbo", "prc_baixa_titulo", "P",
               "create procedure dbo.prc_baixa_titulo\r\nas\r\nbegin\r\n  raiserror 30002 @msg\r\n  "
               "return\r\nend",
               "create procedure dbo.prc_baixa_titulo\r\nas\r\nbegin\r\n  raiserror(@msg, 16, 1)\r\n  "
               "return\r\nend",
               RehearsalOutcome::Done),
        object("vendas", "tr_pedido", "TR",
               "create trigger vendas.tr_pedido on vendas.pedido\r\nfor insert\r\nwith append\r\nas\r\n"
               "set nocount on",
               "create trigger vendas.tr_pedido on vendas.pedido\r\nfor insert\r\nas\r\nset nocount on",
               RehearsalOutcome::Failed, "Invalid object name 'vendas.pedido_log'."),
        object("dbo", "fn_saldo", "FN",
               "create function dbo.fn_saldo_antigo() returns int as begin return 0 end",
               "create function dbo.fn_saldo_antigo() returns int as begin return 0 end",
               RehearsalOutcome::NameMismatch, "fn_saldo -- o texto cria fn_saldo_antigo"),
        object("dbo", "prc_fechamento", "P", longProcedure("raiserror 50001 'Caixa fechado'"),
               longProcedure("raiserror('Caixa fechado', 16, 1)"), RehearsalOutcome::Done),
    };
}

/// A mark of a pane: its text and colour.
struct Mark {
    QString text;
    QColor colour;
    // Lets whole vectors of marks be compared in one expectation, so that a missing, extra or
    // misplaced mark fails as well.
    bool operator==(const Mark&) const = default;
};

// GoogleTest finds this through the namespace of Mark; a failed comparison then shows the marked
// text and the colour as hex digits instead of raw bytes.
void PrintTo(const Mark& m, std::ostream* os) {
    *os << '"' << m.text.toStdString() << "\" " << m.colour.name().toStdString();
}

/// The characters a pane marks (its whole-line backgrounds left out).
std::vector<Mark> marks(const QPlainTextEdit* pane) {
    // A pane keeps both kinds of marks in one list of extra selections. The full-width property
    // tells them apart: where it was never set it reads as false, so such a selection counts as
    // marked characters.
    std::vector<Mark> out;
    for (const QTextEdit::ExtraSelection& s : pane->extraSelections())
        if (!s.format.property(QTextFormat::FullWidthSelection).toBool())
            out.push_back({s.cursor.selectedText(), s.format.background().color()});
    return out;
}

/// The rows of a pane whose whole line is marked.
std::vector<int> markedLines(const QPlainTextEdit* pane) {
    // Block numbers count from 0, and they come in the order of the selections, not sorted.
    std::vector<int> out;
    for (const QTextEdit::ExtraSelection& s : pane->extraSelections())
        if (s.format.property(QTextFormat::FullWidthSelection).toBool())
            out.push_back(s.cursor.blockNumber());
    return out;
}

class RehearsalWindowGui : public ::testing::Test {
protected:
    void SetUp() override {
        // The owner is never shown; it gives the window a parent, which one of the tests checks.
        owner = std::make_unique<QWidget>();
        // Held through a QPointer because the window can delete itself when closed; the pointer
        // then turns null instead of dangling.
        window = new RehearsalWindow(sample(), owner.get());
        window->show();
        // Mouse clicks need a window that has been laid out and shown, since their positions are
        // computed from the geometry of the rows.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
        QApplication::setActiveWindow(window);
        // The widgets are found by object name, so renaming one in the window breaks the tests
        // here. A name not found gives null, and the assertion below stops the test before it is
        // used.
        list = window->findChild<QTreeWidget*>("lstObjetos");
        original = window->findChild<QPlainTextEdit*>("edtOriginal");
        rewritten = window->findChild<QPlainTextEdit*>("edtReescrito");
        outcome = window->findChild<QPlainTextEdit*>("edtResultado");
        ASSERT_TRUE(list && original && rewritten && outcome);
    }
    void TearDown() override {
        // After the test that closes the window this pointer is already null, and deleting null
        // does nothing. Otherwise the window goes first and detaches itself from its parent, so
        // the owner doesn't delete it a second time.
        delete window.data();
        owner.reset();
    }

    // Clicks the middle of a row. The rectangle of an item is in coordinates of the viewport, so
    // the click has to go to the viewport and not to the tree widget itself. A failed assertion
    // leaves only this helper; the calling test goes on.
    void clickRow(int row) {
        QTreeWidgetItem* item = list->topLevelItem(row);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    }

    std::unique_ptr<QWidget> owner;
    QPointer<RehearsalWindow> window;
    QTreeWidget* list = nullptr;
    QPlainTextEdit* original = nullptr;
    QPlainTextEdit* rewritten = nullptr;
    QPlainTextEdit* outcome = nullptr;
};

} // namespace

TEST_F(RehearsalWindowGui, ListsEachObjectWithWhatWouldBecomeOfIt) {
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Simulação da Compatibilização"));
    EXPECT_EQ(window->parentWidget(), owner.get());
    // The four columns are schema, name, type and outcome. The last two are words made from codes:
    // P, TR and FN become Procedimento, Gatilho and Função, and the outcome Done reads "Seria
    // recriado".
    const std::vector<QStringList> rows = {
        {"dbo", "prc_baixa_titulo", "Procedimento", "Seria recriado"},
        {"vendas", "tr_pedido", "Gatilho", "Falharia"},
        {"dbo", "fn_saldo", QString::fromUtf8("Função"), "Nome divergente"},
        {"dbo", "prc_fechamento", "Procedimento", "Seria recriado"},
    };
    // Checked first because a row beyond the end would give a null item, which the loop would
    // dereference.
    ASSERT_EQ(list->topLevelItemCount(), int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(list->topLevelItem(r)->text(c), rows[size_t(r)][c]) << r << "," << c;
    // The first object is shown from the start.
    EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
    EXPECT_TRUE(original->toPlainText().contains("raiserror 30002 @msg"));
    // Without the folder set the test takes no picture and still passes; with it, a picture that
    // can't be saved is a failure.
    if (const QString folder = ajustor::test::screenshotDir(); !folder.isEmpty()) {
        EXPECT_TRUE(ajustor::test::grabToPng(window, folder + "/compat/rehearsal-window.png"));
    }
}

TEST_F(RehearsalWindowGui, ClickedRowsShowBothTextsAlignedWithTheChangesMarked) {
    clickRow(0);
    // The sample has CR LF line ends, but the pane gives its lines joined by a single line feed,
    // hence no carriage return in the expected text.
    EXPECT_EQ(original->toPlainText(),
              "create procedure dbo.prc_baixa_titulo\nas\nbegin\n  raiserror 30002 @msg\n  return\nend");
    EXPECT_EQ(rewritten->toPlainText(),
              "create procedure dbo.prc_baixa_titulo\nas\nbegin\n  raiserror(@msg, 16, 1)\n  return\nend");
    // From "raiserror 30002 @msg" to "raiserror(@msg, 16, 1)" the parts "raiserror" and "@msg" are
    // common. What remains is " 30002 " with both blanks on the left, and "(" and ", 16, 1)" as
    // two separate marks on the right.
    EXPECT_EQ(marks(original), (std::vector<Mark>{{" 30002 ", RehearsalWindow::removedCharacters()}}));
    EXPECT_EQ(marks(rewritten), (std::vector<Mark>{{"(", RehearsalWindow::addedCharacters()},
                                                   {", 16, 1)", RehearsalWindow::addedCharacters()}}));
    // Lines count from 0: create, as, begin, then the RAISERROR as 3. The line background appears
    // on both sides, in addition to the marks on single characters.
    EXPECT_EQ(markedLines(original), std::vector<int>{3});
    EXPECT_EQ(markedLines(rewritten), std::vector<int>{3});
    EXPECT_EQ(outcome->toPlainText(), "Seria recriado com o texto reescrito.");

    // A removed line: a blank row on the right keeps the lines beside each other.
    clickRow(1);
    EXPECT_EQ(list->currentItem(), list->topLevelItem(1));
    // The original has five lines and the rewritten text four; the blank row inserted in its place
    // brings the right pane to five as well.
    EXPECT_EQ(original->blockCount(), 5);
    EXPECT_EQ(rewritten->blockCount(), 5);
    EXPECT_EQ(original->document()->findBlockByNumber(2).text(), "with append");
    EXPECT_EQ(rewritten->document()->findBlockByNumber(2).text(), "");
    EXPECT_EQ(original->document()->findBlockByNumber(3).text(), "as");
    EXPECT_EQ(rewritten->document()->findBlockByNumber(3).text(), "as");
    // A removed line is marked over its whole text, although alignLines gives no spans for such a
    // row.
    EXPECT_EQ(marks(original), (std::vector<Mark>{{"with append", RehearsalWindow::removedCharacters()}}));
    EXPECT_TRUE(marks(rewritten).empty());
    // The blank row has no characters to mark, but its background is still coloured so that the
    // gap can be seen.
    EXPECT_EQ(markedLines(rewritten), std::vector<int>{2});
    EXPECT_EQ(outcome->toPlainText(),
              "Falharia. Mensagem do servidor: Invalid object name 'vendas.pedido_log'.");

    // The same text on both sides: nothing marked, and why it would stop.
    clickRow(2);
    EXPECT_EQ(original->toPlainText(), rewritten->toPlainText());
    EXPECT_TRUE(marks(original).empty());
    EXPECT_TRUE(markedLines(rewritten).empty());
    // Only the end is compared: the pane puts a sentence of its own before the message that came
    // with the object.
    EXPECT_TRUE(outcome->toPlainText().endsWith("fn_saldo -- o texto cria fn_saldo_antigo"));
}

TEST_F(RehearsalWindowGui, ArrowsWalkTheList) {
    list->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.data()));
    // The walk starts at row 0, which is current from the beginning. One Down gives row 1, two
    // more give row 3, and the Up at the end gives row 2. The panes must follow the current row
    // however it was changed, not only on a click.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentItem(), list->topLevelItem(1));
    EXPECT_TRUE(original->toPlainText().contains("with append"));
    EXPECT_TRUE(outcome->toPlainText().startsWith("Falharia"));
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentItem(), list->topLevelItem(3));
    EXPECT_TRUE(rewritten->toPlainText().contains("raiserror('Caixa fechado', 16, 1)"));
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->currentItem(), list->topLevelItem(2));
    // This sentence belongs to the outcome of a diverging name: row 2 would stop the run before
    // anything is altered.
    EXPECT_TRUE(outcome->toPlainText().contains("pararia antes de alterar"));
}

TEST_F(RehearsalWindowGui, ThePanesScrollTogether) {
    clickRow(3);
    // Without a range to scroll both bars would stay at 0, and the comparisons of their values
    // would hold even if the panes weren't linked.
    ASSERT_GT(original->verticalScrollBar()->maximum(), 0);
    // The user goes to the end of the original text: the rewritten one follows.
    QTest::mouseClick(original->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(original, Qt::Key_End, Qt::ControlModifier);
    // Proves that the pane really moved before the two values are compared.
    EXPECT_GT(original->verticalScrollBar()->value(), 0);
    EXPECT_EQ(rewritten->verticalScrollBar()->value(), original->verticalScrollBar()->value());
    // The last rows, side by side, hold the rewritten RAISERROR.
    const int row = original->document()->blockCount() - 2;
    // With 125 blocks the row is 125 - 2 = 123, after the 3 opening lines and 120 updates; only
    // the end comes after it. The line end after the last line gives no extra block.
    EXPECT_EQ(original->document()->findBlockByNumber(row).text(), "  raiserror 50001 'Caixa fechado'");
    EXPECT_EQ(rewritten->document()->findBlockByNumber(row).text(), "  raiserror('Caixa fechado', 16, 1)");
    EXPECT_EQ(markedLines(original), std::vector<int>{row});

    // Back to the start from the rewritten one, then a page down by a click
    // on its scroll bar under the handle.
    QTest::mouseClick(rewritten->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    // The jump now starts in the other pane, so the link is tested in both directions.
    QTest::keyClick(rewritten, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(rewritten->verticalScrollBar()->value(), 0);
    EXPECT_EQ(original->verticalScrollBar()->value(), 0);
    QScrollBar* bar = rewritten->verticalScrollBar();
    // At value 0 the handle is at the top, so a click near the lower end falls in the groove
    // beneath it and moves one page. The arrow button at the bottom is taken to be as high as the
    // bar is wide, with 4 pixels to spare: a bar 16 wide and 400 high is clicked at (8, 380).
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - bar->width() - 4));
    EXPECT_GT(bar->value(), 0);
    EXPECT_EQ(original->verticalScrollBar()->value(), bar->value());
}

TEST_F(RehearsalWindowGui, AltFCloses) {
    auto* close = window->findChild<QPushButton*>("cmdFechar");
    ASSERT_NE(close, nullptr);
    // The ampersand makes F the access key, so this caption is what gives Alt+F its effect.
    EXPECT_EQ(close->text(), "&Fechar");
    list->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.data()));
    // The key goes to the list, which has the focus, and not to the button: the button has to
    // react through its shortcut.
    QTest::keyClick(list, Qt::Key_F, Qt::AltModifier);
    // The button shows itself pressed for a moment before it acts.
    EXPECT_TRUE(QTest::qWaitFor([this] { return window.isNull(); }, 2000));
}

TEST(RehearsalWindowEmpty, SaysThatNothingWouldChange) {
    QWidget owner;
    // The window has no delete of its own here: the owner on the stack deletes it as its child
    // when the test ends.
    auto* window = new RehearsalWindow({}, &owner);
    window->show();
    auto* list = window->findChild<QTreeWidget*>("lstObjetos");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->topLevelItemCount(), 0);
    // The panes exist even without a row to show, and stay empty.
    EXPECT_EQ(window->findChild<QPlainTextEdit*>("edtOriginal")->toPlainText(), "");
    EXPECT_EQ(window->findChild<QPlainTextEdit*>("edtResultado")->toPlainText(),
              "Nenhum objeto seria alterado.");
}
