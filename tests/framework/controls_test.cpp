// The basic controls' own behaviour and their shared conventions.
#include "formfixture.h"

#include "core/cursor.h"
#include "properties/propertystore.h"
#include "ui/framework/cbuttonimage.h"
#include "ui/framework/ccheckbox.h"
#include "ui/framework/ccombobox.h"
#include "ui/framework/ccommandbutton.h"
#include "ui/framework/ccontainer.h"
#include "ui/framework/cedit.h"
#include "ui/framework/cimage.h"
#include "ui/framework/clabel.h"
#include "ui/framework/coptionbutton.h"
#include "ui/framework/cpageframe.h"
#include "ui/framework/hyperlinklabel.h"

#include <QAbstractItemView>
#include <QApplication>

using namespace ajustor;
using namespace ajustor::test;

namespace {

class Controls : public FormTest {
protected:
    // Both flags go off before the form is built, so the geometry a test sets is not subject to
    // them.
    std::unique_ptr<cform> plainForm(const QString& name) {
        auto f = makeForm(name, QSize(320, 240));
        f->ResizeOnInit = false;
        f->RePosOnInit = false;
        return f;
    }
    // Delivers the event directly and at once, so hover is tested without moving the real pointer.
    static void enter(QWidget* w) {
        QEvent e(QEvent::Enter);
        QApplication::sendEvent(w, &e);
    }
    static void leave(QWidget* w) {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(w, &e);
    }
};

} // namespace

TEST_F(Controls, CheckBoxRestoresAndStoresItsValueWhenItValidates) {
    // The value must be in the store before build, which is the step that restores it. The key is
    // the lower-case path of form, container and control: frmOpcoes, pnlGeral and chkAuto give
    // "frmopcoes.pnlgeral.chkauto".
    ASSERT_TRUE(SaveProperty("frmopcoes", "frmopcoes.pnlgeral.chkauto", Value(true), 2));
    auto f = plainForm("frmOpcoes");
    auto* panel = new ccontainer(f.get(), "pnlGeral");
    auto* chk = new ccheckbox(panel, "chkAuto", "Automático");
    chk->setProperty("SaveRetrieveValueAuto", true);
    auto* other = new ccommandbutton(f.get(), "cmdOk", "OK");
    panel->setGeometry(0, 0, 200, 40);
    chk->setGeometry(5, 5, 150, 25);
    other->setGeometry(5, 60, 80, 25);
    QStringList seen;
    // The hook reads the store while it runs, so what lands in seen shows what had already been
    // written when the check was called.
    chk->on.ProgrammerValid = [&] {
        seen << stored("frmopcoes", "frmopcoes.pnlgeral.chkauto");
        return true;
    };
    ASSERT_TRUE(f->build());
    EXPECT_TRUE(chk->isChecked());
    EXPECT_EQ(chk->OldValue, Value(true));
    showActive(f.get());

    chk->setFocus();
    QTest::keyClick(chk, Qt::Key_Tab); // no change: nothing stored, no check
    EXPECT_TRUE(seen.isEmpty());
    chk->setFocus();
    QTest::keyClick(chk, Qt::Key_Space);
    EXPECT_FALSE(chk->isChecked());
    QTest::keyClick(chk, Qt::Key_Tab);
    EXPECT_EQ(seen, QStringList{"No"}); // stored first, then checked
    EXPECT_EQ(QApplication::focusWidget(), other);

    chk->setFocus();
    chk->on.ProgrammerValid = [] { return false; };
    QTest::keyClick(chk, Qt::Key_Space);
    QTest::keyClick(chk, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), chk); // the designer's check keeps the focus
    // A refusal holds the focus but does not undo the store: Space turned the box from off to on,
    // and "Yes" is saved although the hook returned false.
    EXPECT_EQ(stored("frmopcoes", "frmopcoes.pnlgeral.chkauto"), "Yes");
}

TEST_F(Controls, SaveRetrieveValueUsesTheRightStoreAndLetters) {
    auto f = plainForm("frmLoja");
    f->PropertyType = 1;
    auto* chk = new ccheckbox(f.get(), "chkA");
    auto* own = new ccheckbox(f.get(), "chkB");
    // chkB's own PropertyType takes precedence over the form's, so it saves under 12 while chkA,
    // which has none, saves under the form's 1.
    own->setProperty("PropertyType", 12);
    ASSERT_TRUE(f->build());
    chk->setChecked(true);
    own->setChecked(true);
    EXPECT_TRUE(chk->SaveRetrieveValue("S"));
    EXPECT_TRUE(own->SaveRetrieveValue("S"));
    EXPECT_EQ(stored("frmloja", "frmloja.chka", 1), "Yes");
    EXPECT_EQ(stored("frmloja", "frmloja.chkb", 12), "Yes");
    // The same key is empty under type 2, so a value saved under one type does not show up under
    // another.
    EXPECT_EQ(stored("frmloja", "frmloja.chka", 2), "");
    chk->setChecked(false);
    // An unknown letter and a lower-case "s" both report success without saving. The box is
    // unchecked at this point, so if either had stored its state, the "R" below would read "No"
    // and leave it unchecked.
    EXPECT_TRUE(chk->SaveRetrieveValue("X"));
    EXPECT_TRUE(chk->SaveRetrieveValue("s"));
    EXPECT_FALSE(chk->isChecked());
    EXPECT_TRUE(chk->SaveRetrieveValue("R"));
    EXPECT_TRUE(chk->isChecked());
    setAjustor(nullptr);
    // Without a context the call must return false. The context is set again straight away because
    // the form is still alive and is destroyed after this line.
    EXPECT_FALSE(chk->SaveRetrieveValue("S"));
    setAjustor(&ctx);
}

TEST_F(Controls, OptionGroupRestoresTheChosenOption) {
    // Options are numbered from 1 in the order they are added, so the stored 2 selects "Segunda".
    // A value of 0 means that none is chosen, which is also what a group without options returns.
    ASSERT_TRUE(SaveProperty("frmtipo", "frmtipo.opgtipo", Value(2), 2));
    auto f = plainForm("frmTipo");
    auto* group = new copitongroup(f.get(), "opgTipo");
    EXPECT_EQ(group->value(), Value(0));
    auto* first = group->addOption();
    auto* second = group->addOption("Segunda");
    group->addOption("Terceira");
    group->setProperty("SaveRetrieveValueAuto", true);
    EXPECT_EQ(first->text(), "Option");
    // A logical is the kind of group value that ControlGroups::add accepts but ignores, so this
    // default places an option in no group.
    EXPECT_EQ(first->property("group"), QVariant(false));
    ASSERT_TRUE(f->build());
    EXPECT_TRUE(second->isChecked());
    EXPECT_EQ(group->value(), Value(2));
    EXPECT_EQ(group->OldValue, Value(2));
    // Setting 0 has to uncheck the current option, not merely change the number the group reports.
    group->setValue(Value(0));
    EXPECT_FALSE(second->isChecked());
    EXPECT_EQ(group->value(), Value(0));

    f->setProperty("Status", "P");
    f->Refresh();
    // The window mode must reach the options as well as the group: "P" disables both on refresh,
    // and "I" makes the option usable again.
    EXPECT_FALSE(group->isEnabled());
    EXPECT_FALSE(first->isEnabled());
    f->setProperty("Status", "I");
    f->Refresh();
    EXPECT_TRUE(first->isEnabled());
}

TEST_F(Controls, ComboBoxTrimsStoredTextAndOpensItsList) {
    // Stored with three trailing blanks, which have to be cut before the text can match the list
    // entry "Beta".
    ASSERT_TRUE(SaveProperty("frmcombo", "frmcombo.cmbserver", Value("Beta   "), 2));
    auto f = plainForm("frmCombo");
    auto* cmb = new ccombobox(f.get(), "cmbServer");
    cmb->addItems({"Alfa", "Beta", "Gama"});
    cmb->setProperty("SaveRetrieveValueAuto", true);
    cmb->setGeometry(10, 10, 150, 25);
    ASSERT_TRUE(f->build());
    EXPECT_EQ(cmb->currentText(), "Beta");
    EXPECT_FALSE(cmb->isEditable());
    cmb->setCurrentIndex(2);
    EXPECT_TRUE(cmb->SaveRetrieveValue("S"));
    EXPECT_EQ(stored("frmcombo", "frmcombo.cmbserver"), "Gama");

    showActive(f.get());
    // While the form is busy, showdropdown must leave the list shut; the same call opens it once
    // the flag is false.
    f->setProperty("Processando", true);
    cmb->showdropdown();
    EXPECT_FALSE(cmb->view()->isVisible());
    f->setProperty("Processando", false);
    cmb->showdropdown();
    EXPECT_TRUE(cmb->view()->isVisible());
    // The list is a popup window of its own, so it is closed here and not left open when the test
    // ends.
    cmb->hidePopup();
}

TEST_F(Controls, ComboBoxCounterFollowsTheSelection) {
    auto f = plainForm("frmContador");
    auto* panel = new ccontainer(f.get(), "pnl");
    auto* cmb = new ccombobox(panel, "cmbItens");
    auto* counter = new clabel(panel, "lblContador");
    auto* elsewhere = new clabel(f.get(), "lblFora");
    cmb->addItems({"primeiro", "segundo"});
    cmb->NomeLabelContador = "lblContador";
    cmb->ColunaRegistro = "curItens.nreg";
    Cursor* items = f->dataSession().create("curItens", {Column{"nreg", 'N', 10, 0}});
    for (double v : {5.0, 120.0}) {
        items->append();
        items->setField("nreg", Value(v));
    }
    // Without this the current record would still be the last one filled, with 120. From the top,
    // the counter pairs the 5 of the current record with the 120 of the last one; the record
    // count, 2, does not appear in the text.
    items->goTop();
    ASSERT_TRUE(f->build());
    showActive(f.get());
    cmb->setFocus();
    QTest::keyClick(cmb, Qt::Key_Down);
    EXPECT_EQ(counter->text(), "5 / 120");
    // lblFora is a child of the form, while the combo box sits in the panel. Key Up changes the
    // selection again, so the label would be overwritten if a name match anywhere on the form were
    // enough.
    cmb->NomeLabelContador = "lblFora"; // not beside the combo box: left alone
    elsewhere->setText("x");
    QTest::keyClick(cmb, Qt::Key_Up);
    EXPECT_EQ(elsewhere->text(), "x");
}

TEST_F(Controls, ImageButtonSwapsPicturesAndClicksThroughItsParts) {
    const QString normal = picture("normal", Qt::green);
    const QString grey = picture("cinza", Qt::gray);
    auto f = plainForm("frmBotoes");
    auto* button = new cbuttonimage(f.get(), "btnCompat");
    button->setCaption("Compatibilizar");
    button->setPicture(normal);
    button->disabledpicture = grey;
    button->setGeometry(10, 10, 200, 40);
    int clicks = 0;
    QObject::connect(button, &cbuttonimage::clicked, [&] { ++clicks; });
    ASSERT_TRUE(f->build());
    EXPECT_EQ(button->label()->text(), "Compatibilizar");
    // The part that takes the focus spans the whole button, so its geometry must equal the
    // button's own rectangle after build.
    EXPECT_EQ(button->focusButton()->geometry(), button->rect());
    showActive(f.get());

    button->setEnabled(false);
    EXPECT_EQ(button->image()->picture(), grey);
    // The click goes straight to the label, so the disabled state of the whole button has to hold
    // for its parts too.
    QTest::mouseClick(button->label(), Qt::LeftButton);
    EXPECT_EQ(clicks, 0);
    button->setEnabled(true);
    EXPECT_EQ(button->image()->picture(), normal);

    QTest::mouseClick(button->image(), Qt::LeftButton);
    QTest::mouseClick(button->label(), Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
    button->focusButton()->setFocus();
    QTest::keyClick(button->focusButton(), Qt::Key_Return);
    QTest::keyClick(button->focusButton(), Qt::Key_Space);
    // Two clicks on the parts plus Return and Space make 4. The busy form below must leave the
    // count there, whichever part is clicked.
    EXPECT_EQ(clicks, 4);
    f->setProperty("Processando", true);
    QTest::mouseClick(button->image(), Qt::LeftButton);
    QTest::mouseClick(button->label(), Qt::LeftButton);
    EXPECT_EQ(clicks, 4);

    auto g = plainForm("frmSemFoco");
    auto* noStop = new cbuttonimage(g.get(), "btnSair");
    // Set before build, since without a tab stop the button has no focus part at all and
    // focusButton() returns null; callers have to allow for that.
    noStop->TabStop = false;
    ASSERT_TRUE(g->build());
    EXPECT_EQ(noStop->focusButton(), nullptr);
}

TEST_F(Controls, HyperlinkHoverAndLinkedLookup) {
    auto f = plainForm("frmLink");
    auto* plain = new hyperlinklabel(f.get(), "lnkSimples", "Simples");
    auto* red = new hyperlinklabel(f.get(), "lnkVermelho", "Vermelho");
    red->HighlightColor = "255, 0, 0";
    auto* linked = new ccommandbutton(f.get(), "txtServidor");
    int lookups = 0;
    // A command button plays the linked text box here. One click on the hyperlink must run the
    // target's DblClick hook, so the hook counts the lookups.
    linked->on.DblClick = [&] { ++lookups; };
    red->setTextboxLookupLinked(QString("frmLink.txtServidor"));
    // The palette is changed before build because a hyperlink without a HighlightColor takes it
    // from its text colour: QColor(10, 20, 30) becomes "10, 20, 30". Hovering then adds the
    // underline and leaves the colour as it was.
    QPalette pal = plain->palette();
    pal.setColor(QPalette::WindowText, QColor(10, 20, 30));
    plain->setPalette(pal);
    ASSERT_TRUE(f->build());
    EXPECT_EQ(plain->HighlightColor, "10, 20, 30");
    EXPECT_EQ(red->linkedTextBox(), linked);

    enter(plain);
    EXPECT_TRUE(plain->font().underline());
    EXPECT_EQ(plain->foreColor(), QColor(10, 20, 30));
    enter(red);
    EXPECT_EQ(red->foreColor(), QColor(255, 0, 0));
    // Leaving must undo both hover effects, the underline and the colour, and the colour returns
    // to DefaultForeColor.
    leave(red);
    EXPECT_FALSE(red->font().underline());
    EXPECT_EQ(red->foreColor(), red->DefaultForeColor);

    showActive(f.get());
    QTest::mouseClick(red, Qt::LeftButton);
    EXPECT_EQ(lookups, 1);
    f->setProperty("Processando", true);
    QTest::mouseClick(red, Qt::LeftButton);
    EXPECT_EQ(lookups, 1);

    red->changeforecolor("0, 0, 255");
    // changeforecolor replaces all three colours together, so the "255, 0, 0" highlight set
    // earlier is gone and hovering no longer changes the colour.
    EXPECT_EQ(red->foreColor(), QColor(0, 0, 255));
    EXPECT_EQ(red->DefaultForeColor, QColor(0, 0, 255));
    EXPECT_EQ(red->HighlightColor, "0, 0, 255");
}

TEST_F(Controls, WindowModeEnablesControlsOnRefresh) {
    auto f = plainForm("frmModo");
    auto* label = new clabel(f.get(), "lblA");
    auto* inverted = new ccheckbox(f.get(), "chkB");
    inverted->setProperty("HabilitaDesabilitaInvertido", true);
    auto* fixed = new clabel(f.get(), "lblC");
    fixed->setProperty("HabilitaDesabilita", false);
    auto* cmb = new ccombobox(f.get(), "cmbD");
    cmb->setProperty("HabilitaDesabilita", false); // the combo box has its own rule
    ASSERT_TRUE(f->build());
    f->Refresh(); // no Status: nothing changes
    EXPECT_TRUE(label->isEnabled() && inverted->isEnabled() && fixed->isEnabled() && cmb->isEnabled());
    // "P" disables ordinary controls and "A" enables them. The inverted check box does the
    // opposite in both modes, and the label with HabilitaDesabilita false keeps its state.
    f->setProperty("Status", "P");
    f->Refresh();
    EXPECT_FALSE(label->isEnabled());
    EXPECT_TRUE(inverted->isEnabled());
    EXPECT_TRUE(fixed->isEnabled());
    // The combo box is disabled although its HabilitaDesabilita is false, the same setting that
    // exempts lblC.
    EXPECT_FALSE(cmb->isEnabled());
    f->setProperty("Status", "A");
    f->Refresh();
    EXPECT_TRUE(label->isEnabled());
    EXPECT_FALSE(inverted->isEnabled());
    EXPECT_TRUE(cmb->isEnabled());
}

TEST_F(Controls, PageFrameRecordsPagesAndRefusesActivationWhileBusy) {
    auto f = plainForm("frmPaginas");
    auto* frame = new cpageframe(f.get(), "pgfDados");
    EXPECT_EQ(frame->PageCount(), 0);
    frame->addPage("Um");
    frame->addPage("Dois");
    auto* third = frame->addPage("Três");
    EXPECT_EQ(third->pageNumber(), 3);
    ASSERT_TRUE(f->build());
    frame->setActivePage(2);
    // Pages count from 1, and UltimaAtiva holds the page that was left: going from 1 to 2 records
    // 1.
    EXPECT_EQ(frame->UltimaAtiva, 1);
    f->setProperty("Processando", true);
    frame->setActivePage(3);
    EXPECT_EQ(frame->ActivePage(), 3); // no Pagina: the new page stays
    // Pagina names the page to fall back to while the form is busy. Page 3 is showing and 2 is
    // requested, but the frame ends on 1, not on 3.
    frame->setProperty("Pagina", 1);
    frame->setActivePage(2);
    EXPECT_EQ(frame->ActivePage(), 1);
    f->setProperty("Processando", false);
    frame->setActivePage(3);
    EXPECT_EQ(frame->ActivePage(), 3);
    // The last move started from page 1, where the refusal had put the frame, so 1 is recorded
    // again.
    EXPECT_EQ(frame->UltimaAtiva, 1);
}

TEST_F(Controls, EditBoxTakesTheWidthOfATextSource) {
    auto f = plainForm("frmObs");
    Cursor* c = f->dataSession().create("curNota", {Column{"obs", 'C', 8, 0}, Column{"qtd", 'N', 5, 0}});
    c->append();
    c->setField("obs", Value("abcdefgh"));
    auto* edit = new cedit(f.get(), "edtObs");
    ASSERT_TRUE(f->build());
    edit->setControlSource("curNota.qtd");
    // Only the character field gives a limit: the numeric qtd is 5 wide and still leaves MaxLength
    // at 0, while obs, 8 wide, sets it to 8.
    EXPECT_EQ(edit->MaxLength(), 0);
    edit->setControlSource("curNota.obs");
    EXPECT_EQ(edit->ControlSource(), "curNota.obs");
    EXPECT_EQ(edit->MaxLength(), 8);
    showActive(f.get());
    edit->setFocus();
    // Ten digits are typed over a field that already holds eight characters. None of the old text
    // remains, and the last two digits, 8 and 9, are cut by the limit.
    QTest::keyClicks(edit, "0123456789");
    EXPECT_EQ(edit->toPlainText(), "01234567");
}

TEST_F(Controls, ImageKeepsItsProportions) {
    cimage image(nullptr, "imgLogo");
    image.resize(200, 100);
    image.setPicture(picture("quadrado", Qt::blue));
    // The 32 by 32 picture is scaled up to the smaller side, 100, and centred: (200 - 100) / 2
    // gives the left edge 50.
    EXPECT_EQ(image.pictureRect(), QRect(50, 0, 100, 100));
    // A file that cannot be loaded must clear the previous picture rather than leave the blue
    // square in place.
    image.setPicture(ctx.root() + "/nao-existe.png");
    EXPECT_TRUE(image.pixmap().isNull());
}
