// The date range, typed and clicked.
#include "core/msgbox.h"
#include "properties/propertystore.h"
#include "tests/framework/formfixture.h"
#include "ui/framework/ccommandbutton.h"
#include "ui/inputs/cdatebox.h"
#include "ui/inputs/cfaixadata.h"
#include "ui/inputs/cspinner.h"

#include <QApplication>

using namespace ajustor;
using namespace ajustor::test;

namespace {

// Shows a window with the date range and a button. The two dates are stored separately, under the
// name of the range followed by that of the text box.
class DateRangeInput : public FormTest {
protected:
    void build(bool automatic) {
        form = makeForm("frmRelatorio", QSize(320, 120));
        form->ResizeOnInit = false;
        form->RePosOnInit = false;
        range = new cfaixadata(form.get(), "cntPeriodo");
        range->move(10, 10);
        // Set before form->build(), because stored dates are expected in the boxes as soon as the
        // window is shown.
        range->setProperty("SaveRetrieveValueAuto", automatic);
        ok = new ccommandbutton(form.get(), "cmdOk", "OK");
        ok->setGeometry(10, 80, 60, 25);
        ASSERT_TRUE(form->build());
        showActive(form.get());
    }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    // The up arrow of a spin box, where a user clicks it.
    static void clickUp(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() - 5, 4)); }
    // Replaces the text and presses Tab. Leaving the box is the step that completes the date and
    // brings the other one into order, so the tests check only after it.
    static void type(QWidget* w, const QString& text) {
        click(w);
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w, text);
        QTest::keyClick(w, Qt::Key_Tab);
    }
    QString start() const { return range->txtDataInicial()->text(); }
    QString end() const { return range->txtDataFinal()->text(); }

    std::unique_ptr<cform> form;
    cfaixadata* range = nullptr;
    ccommandbutton* ok = nullptr;
};

} // namespace

// The date typed last wins and the other one is moved to it, so start is never after end in these
// steps. A short entry such as 1/5/2024 is filled up to 01/05/2024. The clear button is enabled as
// soon as one date is there.
TEST_F(DateRangeInput, DatesStayOrderedAndAreStoredAsDayMonthYear) {
    build(true);
    EXPECT_EQ(start(), QString());
    EXPECT_FALSE(range->cmdLimpa()->isEnabled());
    type(range->txtDataInicial(), "10/05/2024");
    EXPECT_TRUE(range->cmdLimpa()->isEnabled());
    type(range->txtDataFinal(), "1/5/2024"); // earlier than the start: the start follows
    EXPECT_EQ(end(), QString("01/05/2024"));
    EXPECT_EQ(start(), QString("01/05/2024"));
    type(range->txtDataInicial(), "20/05/2024"); // later than the end: the end follows
    EXPECT_EQ(end(), QString("20/05/2024"));
    EXPECT_EQ(stored("frmrelatorio", "frmrelatorio.cntperiodo.txtdatainicial"), QString("20/05/2024"));
    // The end was not typed this time but moved along with the start, and its stored value has to
    // move too.
    EXPECT_EQ(stored("frmrelatorio", "frmrelatorio.cntperiodo.txtdatafinal"), QString("20/05/2024"));
}

// The result depends on what is already filled in: with both dates empty a step gives today, with
// only the other one filled it copies that date, and from then on it moves by one day.
TEST_F(DateRangeInput, SpinnersStepADateOrFillAnEmptyOne) {
    build(false);
    clickUp(range->spnDataFinal()); // both empty: today
    EXPECT_EQ(end(), QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_TRUE(range->cmdLimpa()->isEnabled());
    clickUp(range->spnDataInicial()); // empty: takes the other date
    EXPECT_EQ(start(), end());
    // The arrow key steps like the arrow button, and the order of the dates is kept here as well.
    QTest::keyClick(range->spnDataInicial(), Qt::Key_Up); // one day later than the end: the end follows
    EXPECT_EQ(start(), QDate::currentDate().addDays(1).toString("dd/MM/yyyy"));
    EXPECT_EQ(end(), start());
}

// Covers the three outcomes of the clear button: no question while there is nothing to clear,
// dates untouched after No, and both dates emptied after Yes.
TEST_F(DateRangeInput, ClearAsksFirst) {
    build(true);
    click(range->cmdLimpa()); // disabled and nothing to clear
    EXPECT_TRUE(box.shown().empty());
    type(range->txtDataInicial(), "01/03/2024");
    type(range->txtDataFinal(), "31/03/2024");

    // The answer has to be set before the click, because the question is asked and answered while
    // the click is being handled.
    box.answer(IDNO);
    click(range->cmdLimpa());
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].message, QString("Você tem certeza que deseja limpar as datas?"));
    EXPECT_EQ(box.shown()[0].dialogType, 4 + 32 + 256);
    EXPECT_EQ(box.shown()[0].title, QString("Atenção"));
    EXPECT_EQ(start(), QString("01/03/2024"));
    EXPECT_EQ(end(), QString("31/03/2024"));

    box.answer(IDYES);
    click(range->cmdLimpa());
    EXPECT_EQ(start(), QString());
    EXPECT_EQ(end(), QString());
    EXPECT_FALSE(range->cmdLimpa()->isEnabled());
    // Clearing also stores the empty date. Otherwise the old one would return the next time the
    // window opens.
    EXPECT_EQ(stored("frmrelatorio", "frmrelatorio.cntperiodo.txtdatafinal"), QString());
}

// The dates are stored as text in day/month/year form before the window is built. Restoring them
// enables the clear button, just as typing does.
TEST_F(DateRangeInput, RestoresStoredDatesAndFollowsTheWindowsMode) {
    ASSERT_TRUE(
        SaveProperty("frmrelatorio", "frmrelatorio.cntperiodo.txtdatainicial", Value("05/01/2024"), 2));
    ASSERT_TRUE(SaveProperty("frmrelatorio", "frmrelatorio.cntperiodo.txtdatafinal", Value("06/01/2024"), 2));
    build(true);
    EXPECT_EQ(start(), QString("05/01/2024"));
    EXPECT_EQ(end(), QString("06/01/2024"));
    EXPECT_TRUE(range->cmdLimpa()->isEnabled());
    // Status "P" followed by Refresh() disables the whole range, and its text boxes with it.
    // Status "A" enables them again, and the clear button too, since the dates are still there.
    form->setProperty("Status", "P");
    form->Refresh();
    EXPECT_FALSE(range->isEnabled());
    EXPECT_FALSE(range->txtDataInicial()->isEnabled());
    form->setProperty("Status", "A");
    form->Refresh();
    EXPECT_TRUE(range->txtDataInicial()->isEnabled());
    EXPECT_TRUE(range->cmdLimpa()->isEnabled());
}
