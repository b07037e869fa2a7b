// The date-and-time input, driven by keyboard and mouse.
#include "tests/framework/formfixture.h"
#include "ui/inputs/cdatebox.h"
#include "ui/inputs/cntdatetime.h"
#include "ui/inputs/cspinner.h"

#include <QApplication>
#include <QTimer>

using namespace ajustor;
using namespace ajustor::test;

namespace {

// Each test gets a new form holding one cntdatetime. The input takes its running time from a
// lambda that reads ms, so a test moves the clock by adding to ms. The form is declared after ms
// and is therefore destroyed before it, so the lambda cannot outlive what it reads.
class DateTimeInput : public FormTest {
protected:
    void SetUp() override {
        form = makeForm("frmHora", QSize(320, 120));
        form->ResizeOnInit = false;
        form->RePosOnInit = false;
        input = new cntdatetime(form.get(), "cntDataHora", [this] { return ms; });
        input->move(10, 10);
        ASSERT_TRUE(form->build());
        showActive(form.get());
    }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    // The arrows of a spin box, where a user clicks them.
    static void clickUp(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() - 5, 4)); }
    // The qualified call reads the number held by the QSpinBox base, whatever ctimespinner itself
    // declares under that name.
    static int shown(const ctimespinner* s) { return s->QSpinBox::value(); }

    qint64 ms = 0;
    std::unique_ptr<cform> form;
    cntdatetime* input = nullptr;
};

} // namespace

TEST_F(DateTimeInput, StartsAtNowAndShowsItInItsBoxes) {
    const QDateTime now = QDateTime::currentDateTime();
    // Two seconds are allowed because the input took its start value in SetUp, a little before now
    // is read here.
    EXPECT_LE(std::abs(input->DateTime().secsTo(now)), 2);
    EXPECT_EQ(input->txtData()->text(), input->DateTime().date().toString("dd/MM/yyyy"));
    EXPECT_EQ(shown(input->spnHora()), input->DateTime().time().hour());
    // The hour is padded to two digits, so 7 has to show as "07".
    EXPECT_EQ(input->spnHora()->text().size(), 2);
    input->setOnlyDate(true);
    EXPECT_FALSE(input->spnHora()->isVisible());
    EXPECT_FALSE(input->spnSegundo()->isEnabled());
}

TEST_F(DateTimeInput, SpinnersWrapAtTheirLimits) {
    input->setDateTime(QDateTime(QDate(2024, 3, 10), QTime(23, 59, 0)));
    click(input->spnHora());
    QTest::keyClick(input->spnHora(), Qt::Key_Up); // 23 -> 0
    EXPECT_EQ(shown(input->spnHora()), 0);
    // The wrap carries nothing into the date: 23 plus one gives hour 0 of the same 10 March, not
    // of the 11th.
    EXPECT_EQ(input->DateTime(), QDateTime(QDate(2024, 3, 10), QTime(0, 59, 0)));
    QTest::keyClick(input->spnHora(), Qt::Key_Down); // 0 -> 23
    EXPECT_EQ(shown(input->spnHora()), 23);
    clickUp(input->spnMinuto()); // 59 -> 0 by the mouse
    EXPECT_EQ(shown(input->spnMinuto()), 0);
    // The minutes do not carry into the hour either: 23:59 becomes 23:00.
    EXPECT_EQ(input->DateTime(), QDateTime(QDate(2024, 3, 10), QTime(23, 0, 0)));
    // A single step over a limit is a normal wrap, unlike a typed value beyond it, so no message
    // may appear.
    EXPECT_TRUE(box.shown().empty());
}

TEST_F(DateTimeInput, TypedValuesBeyondTheLimitsAreSetBackWithAMessage) {
    input->setDateTime(QDateTime(QDate(2024, 3, 10), QTime(10, 20, 30)));
    click(input->spnHora());
    // Selecting everything first makes the typed digits replace the 10 instead of being added to
    // it.
    QTest::keyClick(input->spnHora(), Qt::Key_A, Qt::ControlModifier);
    // The digits arrive one at a time. "3" is within the limits and makes the hour 3; "30" is
    // above 23, so the box is set back to 23 and the message appears.
    QTest::keyClicks(input->spnHora(), "30");
    EXPECT_EQ(shown(input->spnHora()), 23);
    ASSERT_FALSE(box.shown().empty());
    EXPECT_EQ(box.shown().back().message, QString("O valor máximo é 23"));
    // The message ends the handling: the value is not rebuilt from it.
    EXPECT_EQ(input->DateTime().time().hour(), 3);
}

TEST_F(DateTimeInput, ClockRunsByTheMonotonicTimeAndItsTicksAreNotTheUsersChange) {
    // 2024 is a leap year, so ten seconds before midnight on 28 February leads to the 29th and not
    // to 1 March.
    input->setDateTime(QDateTime(QDate(2024, 2, 28), QTime(23, 59, 50)));
    input->disparatime();
    EXPECT_TRUE(input->clockRunning());
    EXPECT_EQ(shown(input->spnSegundo()), 50);
    // The interface is blocked for thirty seconds; the next tick shows them
    // all, across midnight, and the clock keeps running.
    ms += 30000;
    // The wait is in real time, for a tick to arrive, while the time shown comes from ms. It
    // stands still after the jump, so 50 + 30 gives exactly 20 however late the tick is.
    QTRY_COMPARE_WITH_TIMEOUT(shown(input->spnSegundo()), 20, 2500);
    EXPECT_EQ(input->DateTime(), QDateTime(QDate(2024, 2, 29), QTime(0, 0, 20)));
    EXPECT_EQ(input->txtData()->text(), QString("29/02/2024"));
    EXPECT_EQ(shown(input->spnHora()), 0);
    EXPECT_EQ(shown(input->spnMinuto()), 0);
    EXPECT_TRUE(input->clockRunning());

    // The user's change of the seconds stops it.
    click(input->spnSegundo());
    // One step from 20 gives 21 and, unlike the tick before it, ends the run.
    QTest::keyClick(input->spnSegundo(), Qt::Key_Up);
    EXPECT_FALSE(input->clockRunning());
    EXPECT_EQ(input->DateTime(), QDateTime(QDate(2024, 2, 29), QTime(0, 0, 21)));
}

TEST_F(DateTimeInput, DaySpinnerStepsTheDateAndAnEmptyDateIsAnEmptyValue) {
    input->setDateTime(QDateTime(QDate(2024, 2, 28), QTime(8, 0, 0)));
    clickUp(input->spnData());
    EXPECT_EQ(input->txtData()->text(), QString("29/02/2024"));
    QTest::keyClick(input->spnData(), Qt::Key_Up);
    EXPECT_EQ(input->txtData()->text(), QString("01/03/2024"));
    QTest::keyClick(input->spnData(), Qt::Key_Down);
    EXPECT_EQ(input->txtData()->text(), QString("29/02/2024"));
    // The day spinner holds no day number: after three steps it is back at 0, and the date itself
    // lives in the text box.
    EXPECT_EQ(input->spnData()->QSpinBox::value(), 0);
    EXPECT_EQ(input->DateTime(), QDateTime(QDate(2024, 2, 29), QTime(8, 0, 0)));

    click(input->txtData());
    QTest::keyClick(input->txtData(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(input->txtData(), Qt::Key_Delete);
    QTest::keyClick(input->txtData(), Qt::Key_Tab);
    // Leaving the emptied box is accepted, and the whole value becomes invalid although the time
    // boxes were not touched.
    EXPECT_FALSE(input->DateTime().isValid());

    // A text that is no date keeps the focus.
    click(input->txtData());
    // The box is still empty from the step before, so these keys make up its whole text.
    QTest::keyClicks(input->txtData(), "31/02/2024");
    QTest::keyClick(input->txtData(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), input->txtData());
    ASSERT_FALSE(box.shown().empty());
    EXPECT_EQ(box.shown().back().message, QString("Data inválida."));
}
