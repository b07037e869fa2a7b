// The focus protocol of the control base, driven with keys and clicks as a
// user would.
#include "formfixture.h"

#include "ui/framework/ccheckbox.h"
#include "ui/framework/ccombobox.h"
#include "ui/framework/ccommandbutton.h"
#include "ui/framework/coptionbutton.h"
#include "ui/framework/hyperlinklabel.h"

#include <QApplication>

using namespace ajustor;
using namespace ajustor::test;

namespace {

// Opens an active form with five controls in a column and starts each test with the focus on b1.
// GotFocus, LostFocus and Click of each control write "name.Hook" to log, so tests compare order
// as well as occurrence; When and Valid are left for the test to set.
class FocusProtocol : public FormTest {
protected:
    void SetUp() override {
        form = makeForm("frmFoco", QSize(300, 200));
        form->ResizeOnInit = false;
        form->RePosOnInit = false;
        // Creation order matters, because Qt uses it as the default tab order: b1, chk, cmb, b2.
        b1 = new ccommandbutton(form.get(), "cmdUm", "Um");
        chk = new ccheckbox(form.get(), "chkDois", "Dois");
        cmb = new ccombobox(form.get(), "cmbTres");
        cmb->addItems({"A", "B"});
        b2 = new ccommandbutton(form.get(), "cmdQuatro", "Quatro");
        link = new hyperlinklabel(form.get(), "lnkCinco", "Cinco");
        int y = 5;
        for (QWidget* w : std::initializer_list<QWidget*>{b1, chk, cmb, b2, link}) {
            w->setGeometry(5, y, 150, 25);
            y += 30;
        }
        for (auto [c, name] : {std::pair<ccontrol*, QString>{b1, "b1"},
                               {chk, "chk"},
                               {cmb, "cmb"},
                               {b2, "b2"},
                               {link, "link"}}) {
            c->on.GotFocus = [this, name] { log << name + ".GotFocus"; };
            c->on.LostFocus = [this, name] { log << name + ".LostFocus"; };
            c->on.Click = [this, name] { log << name + ".Click"; };
        }
        ASSERT_TRUE(form->build());
        form->initialize();
        showActive(form.get());
        b1->setFocus();
        // Cleared last, so the events caused by showing the form and focusing b1 do not reach the
        // test's log.
        log.clear();
    }
    static QWidget* focused() { return QApplication::focusWidget(); }
    // Aims near the left edge, where a check box or option button has its indicator; the centre of
    // a wide control can lie outside the area that reacts.
    void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(10, w->height() / 2)); }

    std::unique_ptr<cform> form;
    ccommandbutton* b1 = nullptr;
    ccheckbox* chk = nullptr;
    ccombobox* cmb = nullptr;
    ccommandbutton* b2 = nullptr;
    hyperlinklabel* link = nullptr;
    QStringList log;
};

} // namespace

TEST_F(FocusProtocol, TabRunsTheHooksInOrder) {
    chk->on.When = [this] {
        log << "chk.When";
        return true;
    };
    b1->on.Valid = [this] {
        log << "b1.Valid";
        return Value(true);
    };
    QTest::keyClick(b1, Qt::Key_Tab);
    EXPECT_EQ(focused(), chk);
    // Valid runs before LostFocus because it can still refuse the move, and When runs before
    // GotFocus for the same reason on the receiving side.
    EXPECT_EQ(log, (QStringList{"b1.Valid", "b1.LostFocus", "chk.When", "chk.GotFocus"}));
    log.clear();
    QTest::keyClick(chk, Qt::Key_Backtab);
    EXPECT_EQ(focused(), b1);
    EXPECT_EQ(log, (QStringList{"chk.LostFocus", "b1.GotFocus"}));
}

TEST_F(FocusProtocol, RefusingWhenSkipsOnTabAndKeepsTheFocusOnClick) {
    chk->on.When = [] { return false; };
    QTest::keyClick(b1, Qt::Key_Tab);
    // Tab passes over a control whose When refuses and goes on to the next one. A click has no
    // next control, so the focus returns to b1 and the box is not toggled.
    EXPECT_EQ(focused(), cmb);
    b1->setFocus();
    log.clear();
    click(chk);
    EXPECT_EQ(focused(), b1);
    EXPECT_FALSE(chk->isChecked());
    EXPECT_FALSE(log.contains("chk.GotFocus"));
}

TEST_F(FocusProtocol, ValidDecidesWhereTheFocusGoes) {
    struct Case {
        const char* name;
        Value result;
        QWidget* expected;
    };
    // Each row starts on chk. A number is a distance in tab order: 2 passes cmb and reaches b2, -1
    // goes back to b1, and 0 stays like false. Other text counts as consent and moves one on.
    const Case cases[] = {
        {"false keeps", Value(false), chk}, {"0 keeps", Value(0), chk},    {"true lets go", Value(true), cmb},
        {"1 lets go", Value(1), cmb},       {"2 moves two", Value(2), b2}, {"-1 moves back", Value(-1), b1},
        {"text lets go", Value("x"), cmb},
    };
    for (const Case& c : cases) {
        chk->setFocus();
        chk->on.Valid = [&c] { return c.result; };
        QTest::keyClick(chk, Qt::Key_Tab);
        EXPECT_EQ(focused(), c.expected) << c.name;
        // The hook refers to this row's c, so it is removed before the loop goes on.
        chk->on.Valid = {};
    }
}

TEST_F(FocusProtocol, ValidKeepsTheFocusAgainstClicksAndCode) {
    chk->setFocus();
    chk->on.Valid = [] { return Value(false); };
    log.clear();
    click(b2);
    EXPECT_EQ(focused(), chk);
    // Holding the focus also has to swallow the click, or b2 would act on data that chk has just
    // refused.
    EXPECT_FALSE(log.contains("b2.Click"));
    EXPECT_FALSE(log.contains("chk.LostFocus"));
    // A focus change made by code gets no exemption from Valid.
    b2->setFocus();
    EXPECT_EQ(focused(), chk);
    chk->on.Valid = {};
    click(b2);
    EXPECT_EQ(focused(), b2);
    EXPECT_TRUE(log.contains("b2.Click"));
}

TEST_F(FocusProtocol, BusyWindowRefusesFocusAndInputUntilItIsFree) {
    form->setProperty("Processando", true);
    click(b2);
    click(chk);
    click(link);
    QTest::keyClick(b1, Qt::Key_Space);
    QTest::keyClick(b1, Qt::Key_Tab);
    EXPECT_EQ(focused(), b1);
    EXPECT_FALSE(chk->isChecked());
    // An empty log shows that the refused clicks and keys ran none of the logging hooks, not just
    // that the focus stayed.
    EXPECT_TRUE(log.isEmpty()) << log.join(',').toStdString();
    chk->setFocus(Qt::OtherFocusReason);
    EXPECT_NE(focused(), chk);

    form->setProperty("Processando", "sim"); // only a logical true means busy
    click(chk);
    EXPECT_EQ(focused(), chk);
    EXPECT_TRUE(chk->isChecked());

    form->setProperty("Processando", false);
    click(b2);
    click(link);
    // The link reports its click without taking the focus, which stays on b2.
    EXPECT_EQ(focused(), b2);
    EXPECT_TRUE(log.contains("b2.Click"));
    EXPECT_TRUE(log.contains("link.Click"));
}

TEST_F(FocusProtocol, EnterLeavesInputControlsAndPressesButtons) {
    chk->setFocus();
    QTest::keyClick(chk, Qt::Key_Return);
    EXPECT_EQ(focused(), cmb);
    // Key_Enter is the keypad key and Key_Return the main one; both have to move on from an input
    // control.
    QTest::keyClick(cmb, Qt::Key_Enter);
    EXPECT_EQ(focused(), b2);
    log.clear();
    QTest::keyClick(b2, Qt::Key_Return);
    EXPECT_EQ(focused(), b2);
    EXPECT_EQ(log, QStringList{"b2.Click"});
}

TEST_F(FocusProtocol, KeyPressCanConsumeAKey) {
    chk->setFocus();
    // Returning true marks the key as handled, so the check box does not get the Space that would
    // toggle it.
    chk->on.KeyPress = [](int key, Qt::KeyboardModifiers) { return key == Qt::Key_Space; };
    QTest::keyClick(chk, Qt::Key_Space);
    EXPECT_FALSE(chk->isChecked());
    chk->on.KeyPress = {};
    QTest::keyClick(chk, Qt::Key_Space);
    EXPECT_TRUE(chk->isChecked());
}

TEST_F(FocusProtocol, EveryControlRefusingDoesNotLoop) {
    for (ccontrol* c : std::initializer_list<ccontrol*>{chk, cmb, b2})
        c->on.When = [] { return false; };
    QTest::keyClick(b1, Qt::Key_Tab);
    // The search for a willing control must end after one round, back at b1. The link has no
    // refusing hook, yet Tab does not stop there either.
    EXPECT_EQ(focused(), b1);
}

TEST_F(FocusProtocol, SwitchingWindowsDoesNotLeaveTheControl) {
    chk->setFocus();
    int valids = 0;
    chk->on.Valid = [&] {
        ++valids;
        // Refuses on purpose: if changing windows counted as leaving chk, the counter would show
        // it.
        return Value(false);
    };
    log.clear();
    QWidget other;
    other.setFocusPolicy(Qt::StrongFocus);
    showActive(&other);
    other.setFocus();
    showActive(form.get());
    EXPECT_EQ(focused(), chk);
    EXPECT_EQ(valids, 0);
    EXPECT_TRUE(log.isEmpty()) << log.join(',').toStdString();
}

TEST_F(FocusProtocol, OptionGroupIsOneControlForTheProtocol) {
    auto* group = new copitongroup(form.get(), "opgModo");
    auto* first = group->addOption("Um");
    auto* second = group->addOption("Dois");
    group->setGeometry(170, 5, 120, 70);
    // A child added to a form that is already visible stays hidden until it is shown.
    group->show();
    QCoreApplication::processEvents();
    // The options were created last and would come last in tab order, so they are placed between
    // b1 and chk.
    QWidget::setTabOrder(b1, first);
    QWidget::setTabOrder(first, second);
    QWidget::setTabOrder(second, chk);
    int valids = 0;
    group->on.Valid = [&] {
        ++valids;
        return Value(true);
    };
    group->on.GotFocus = [&] { log << "group.GotFocus"; };
    group->on.LostFocus = [&] { log << "group.LostFocus"; };
    click(first);
    click(second);
    EXPECT_EQ(group->value(), Value(2));
    // Moving from one option to another stays inside the group, so Valid has not run yet; only the
    // click on b2 leaves the group and runs it once.
    EXPECT_EQ(valids, 0);
    EXPECT_EQ(log.count("group.GotFocus"), 1);
    QTest::mouseClick(b2, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(valids, 1);
    EXPECT_EQ(log.count("group.LostFocus"), 1);
}
