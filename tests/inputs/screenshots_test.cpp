// Screenshots of the composite inputs on a sample window. Written only when
// AJUSTOR_SCREENSHOT_DIR is set (into its "inputs" folder).
#include "tests/framework/formfixture.h"
#include "tests/support/grab.h"
#include "ui/inputs/cchoosedirectory.h"
#include "ui/inputs/cdatebox.h"
#include "ui/inputs/cfaixadata.h"
#include "ui/inputs/cipadress.h"
#include "ui/inputs/cntdatetime.h"
#include "ui/lookup/ctextbox.h"

using namespace ajustor;
using namespace ajustor::test;

// Nothing is added to FormTest; the separate name groups the pictures into a suite of their own.
class InputScreenshots : public FormTest {};

TEST_F(InputScreenshots, EveryCompositeInput) {
    // The test is skipped before any window is made, so an ordinary run neither fails nor writes a
    // file.
    if (screenshotDir().isEmpty())
        GTEST_SKIP() << "AJUSTOR_SCREENSHOT_DIR not set";
    auto f = makeForm("frmEntradas", QSize(370, 250));
    f->ResizeOnInit = false;
    f->RePosOnInit = false;
    auto* when = new cntdatetime(f.get(), "cntDataHora");
    when->move(10, 10);
    auto* address = new cipadress(f.get(), "ipServidor");
    address->move(10, 66);
    auto* range = new cfaixadata(f.get(), "cntPeriodo");
    range->move(10, 104);
    auto* folder = new cchoosedirectory(f.get(), "cntDestino");
    folder->move(10, 160);
    ASSERT_TRUE(f->build());
    // Fixed values are set after build() and replace the current time in the input, so that each
    // run draws the same content.
    when->setDateTime(QDateTime(QDate(2024, 3, 31), QTime(14, 5, 9)));
    address->assign("192.168.0.10");
    range->txtDataInicial()->setDate(QDate(2024, 3, 1));
    range->txtDataFinal()->setDate(QDate(2024, 3, 31));
    // Both ends of the range are set on their own boxes first, and the range is refreshed once
    // they are complete.
    range->Refresh();
    folder->txtDirectory()->setText("/home/loja/exportar/");
    // The form is shown before it is grabbed, so the picture has its final layout.
    showActive(f.get());
    EXPECT_TRUE(grabToPng(f.get(), screenshotDir() + "/inputs/composite-inputs.png"));
}
