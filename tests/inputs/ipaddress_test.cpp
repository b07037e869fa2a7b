// The IP address input, typed box by box.
#include "properties/propertystore.h"
#include "tests/framework/formfixture.h"
#include "ui/framework/ccommandbutton.h"
#include "ui/framework/ccontainer.h"
#include "ui/inputs/cipadress.h"

#include <QApplication>

using namespace ajustor;
using namespace ajustor::test;

namespace {

// The input sits in a panel inside the form, so the key of its stored value has three parts: form,
// panel and input.
class IpAddressInput : public FormTest {
protected:
    // Called by each test instead of SetUp, so that a test can choose automatic saving and can put
    // a value into the store before the form is built.
    void build(bool automatic) {
        form = makeForm("frmRede", QSize(320, 120));
        form->ResizeOnInit = false;
        form->RePosOnInit = false;
        auto* panel = new ccontainer(form.get(), "pnlServidor");
        panel->setGeometry(0, 0, 300, 60);
        input = new cipadress(panel, "ipServidor");
        input->move(10, 10);
        // This has to be set before build(), during which a stored address is already read back.
        input->setProperty("SaveRetrieveValueAuto", automatic);
        ok = new ccommandbutton(form.get(), "cmdOk", "OK");
        ok->setGeometry(10, 80, 60, 25);
        ASSERT_TRUE(form->build());
        showActive(form.get());
    }
    QStringList boxes() const {
        QStringList out;
        // The boxes are numbered from 1 to 4, not from 0.
        for (int i = 1; i <= 4; ++i)
            out << input->txtIPAdress(i)->text();
        return out;
    }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

    std::unique_ptr<cform> form;
    cipadress* input = nullptr;
    ccommandbutton* ok = nullptr;
};

} // namespace

TEST_F(IpAddressInput, AssigningFillsTheBoxesAndRefusesWhatIsNoAddress) {
    build(false);
    // A new input has no address yet although its boxes show zeros, so the boxes alone do not tell
    // whether a value was set.
    EXPECT_EQ(input->Value(), QString());
    EXPECT_EQ(boxes(), (QStringList{"0", "0", "0", "0"}));
    EXPECT_TRUE(input->assign("192.168.0.10"));
    EXPECT_EQ(boxes(), (QStringList{"192", "168", "0", "10"}));
    // A refused text changes nothing: the value and all four boxes keep the address assigned
    // before.
    for (const char* bad : {"10.1", "1.2.3.4.5", "300.1.1.1", "servidor"}) {
        EXPECT_FALSE(input->assign(bad)) << bad;
        EXPECT_EQ(input->Value(), QString("192.168.0.10")) << bad;
        EXPECT_EQ(boxes(), (QStringList{"192", "168", "0", "10"})) << bad;
    }
    // Leading zeros are dropped and the numbers are read as decimal, so "010" is 10 and not 8.
    EXPECT_TRUE(input->setProperty("Value", "010.000.000.001"));
    EXPECT_EQ(input->Value(), QString("10.0.0.1"));
}

TEST_F(IpAddressInput, TypingMovesOnAfterThreeDigitsAndStoresTheAddress) {
    build(true);
    click(input->txtIPAdress(1));
    // The focused widget is looked up once per call, so all three digits go to the first box even
    // though the focus moves on after the last of them.
    QTest::keyClicks(QApplication::focusWidget(), "192");
    EXPECT_EQ(QApplication::focusWidget(), input->txtIPAdress(2));
    QTest::keyClicks(QApplication::focusWidget(), "168");
    EXPECT_EQ(QApplication::focusWidget(), input->txtIPAdress(3));
    QTest::keyClicks(QApplication::focusWidget(), "0");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // a short field leaves by Enter
    EXPECT_EQ(QApplication::focusWidget(), input->txtIPAdress(4));
    QTest::keyClicks(QApplication::focusWidget(), "200");
    EXPECT_EQ(QApplication::focusWidget(), input->txtIPAdress(4)); // the last box stays
    // No digit count leaves the fourth box; Tab does, and goes to the next control of the form.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), ok);
    EXPECT_EQ(input->Value(), QString("192.168.0.200"));
    // Keys with the letter case kept.
    EXPECT_EQ(stored("frmRede", "frmRede.pnlServidor.ipServidor"), QString("192.168.0.200"));
}

TEST_F(IpAddressInput, AnOctetAbove255KeepsTheFocus) {
    build(true);
    input->assign("10.0.0.1");
    click(input->txtIPAdress(4));
    QTest::keyClick(input->txtIPAdress(4), Qt::Key_A, Qt::ControlModifier);
    // 300 has three digits but is above 255. In the last box the typing itself moves nothing, so
    // the check is seen when Tab tries to leave.
    QTest::keyClicks(input->txtIPAdress(4), "300");
    QTest::keyClick(input->txtIPAdress(4), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), input->txtIPAdress(4));
    ASSERT_FALSE(box.shown().empty());
    EXPECT_EQ(box.shown().back().message, QString("O valor máximo é 255"));
    // The refused octet reaches neither the value nor the store; both still hold the address from
    // before the typing.
    EXPECT_EQ(input->Value(), QString("10.0.0.1"));
    EXPECT_EQ(stored("frmRede", "frmRede.pnlServidor.ipServidor"), QString("10.0.0.1"));

    // An emptied box reads 0.
    QTest::keyClick(input->txtIPAdress(4), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(input->txtIPAdress(4), Qt::Key_Delete);
    QTest::keyClick(input->txtIPAdress(4), Qt::Key_Tab);
    EXPECT_EQ(input->Value(), QString("10.0.0.0"));
    EXPECT_EQ(input->txtIPAdress(4)->text(), QString("0"));
}

TEST_F(IpAddressInput, RestoresAStoredAddressButNeverAGuess) {
    // The value is stored first because build() with automatic saving on is what restores it.
    ASSERT_TRUE(SaveProperty("frmRede", "frmRede.pnlServidor.ipServidor", Value("172.16.5.4"), 2));
    build(true);
    EXPECT_EQ(input->Value(), QString("172.16.5.4"));
    EXPECT_EQ(boxes(), (QStringList{"172", "16", "5", "4"}));

    // Only the store is changed here; the input still shows the full address until it reads again.
    ASSERT_TRUE(SaveProperty("frmRede", "frmRede.pnlServidor.ipServidor", Value("172.16"), 2));
    // Reading back returns true even though "172.16" is refused, so the result does not say that a
    // new address was taken. The old one stays instead of being completed with zeros.
    EXPECT_TRUE(input->SaveRetrieveValue("R"));
    EXPECT_EQ(input->Value(), QString("172.16.5.4"));
}
