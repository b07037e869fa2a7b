// Screenshots of a sample window built from every control. Written only when
// AJUSTOR_SCREENSHOT_DIR is set (into its "framework" folder).
#include "formfixture.h"

#include "tests/support/grab.h"
#include "ui/framework/cbuttonimage.h"
#include "ui/framework/ccheckbox.h"
#include "ui/framework/ccombobox.h"
#include "ui/framework/ccommandbutton.h"
#include "ui/framework/ccontainer.h"
#include "ui/framework/cedit.h"
#include "ui/framework/cimage.h"
#include "ui/framework/clabel.h"
#include "ui/framework/clistbox.h"
#include "ui/framework/coptionbutton.h"
#include "ui/framework/cpageframe.h"
#include "ui/framework/hyperlinklabel.h"

#include <QApplication>
#include <QGridLayout>
#include <QPainter>

using namespace ajustor;
using namespace ajustor::test;

namespace {

// Draws a disc with a white bar on a transparent ground and saves it. The path is returned so that
// the call can stand directly where a control expects a picture file.
QString drawPicture(const QString& path, const QColor& colour) {
    QImage img(48, 48, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    p.drawEllipse(4, 4, 40, 40);
    p.setBrush(Qt::white);
    p.drawRect(20, 12, 8, 24);
    // The painter has to be finished before the image it paints on is saved.
    p.end();
    img.save(path);
    return path;
}

// The form owns the controls. The two plain pointers are children of it, kept because the test
// changes these controls between pictures, and they are valid only as long as the form lives.
struct Sample {
    std::unique_ptr<cform> form;
    hyperlinklabel* link = nullptr;
    cbuttonimage* imageButton = nullptr;
};

// Only puts the window together. The caller still has to build, initialise and show it, in that
// order. The pictures are written into root, which must exist, because saving an image does not
// create folders.
Sample buildSample(const QString& root) {
    Sample s;
    s.form = std::make_unique<cform>("frmAmostra");
    cform* f = s.form.get();
    f->ResizeOnInit = false;
    f->RePosOnInit = false;
    f->setWindowTitle("Controles");
    // Given the form as parent, the grid becomes its layout, and widgets added to it become
    // children of the form.
    auto* grid = new QGridLayout(f);
    auto* image = new cimage(f, "imgLogo");
    image->setPicture(drawPicture(root + "/logo.png", QColor(30, 90, 160)));
    image->setFixedSize(48, 48);
    grid->addWidget(image, 0, 0);
    grid->addWidget(new clabel(f, "lblTitulo", "Servidor:"), 0, 1);
    auto* combo = new ccombobox(f, "cmbServidor");
    combo->addItems({"LOJA01", "MATRIZ"});
    grid->addWidget(combo, 0, 2);
    grid->addWidget(new ccheckbox(f, "chkLembrar", "Lembrar a senha"), 1, 1, 1, 2);
    auto* options = new copitongroup(f, "opgAutenticacao");
    options->addOption("SQL Server");
    options->addOption("Windows");
    options->setValue(Value(1));
    grid->addWidget(options, 2, 1, 1, 2);
    auto* list = new clistbox(f, "lstBases");
    list->addItems({"LOJA", "RETAGUARDA", "TESTE"});
    list->setFixedHeight(70);
    grid->addWidget(list, 3, 1);
    auto* edit = new cedit(f, "edtObs");
    edit->setPlainText("Observações\nem várias linhas");
    edit->setFixedHeight(70);
    grid->addWidget(edit, 3, 2);
    auto* frame = new cpageframe(f, "pgfDetalhes");
    auto* page = frame->addPage("Geral");
    frame->addPage("Avançado");
    // This container is a child of the page and not part of the grid, so it needs a geometry of
    // its own. The second page stays empty, as only the first is filled.
    auto* inner = new ccontainer(page, "cntInterno");
    inner->setFrameShape(QFrame::StyledPanel);
    inner->setGeometry(6, 6, 200, 30);
    new clabel(inner, "lblInterno", "Conteúdo da página");
    frame->setFixedHeight(80);
    grid->addWidget(frame, 4, 1, 1, 2);
    s.link = new hyperlinklabel(f, "lnkAtualizar", "Atualizar lista");
    s.link->HighlightColor = "0, 0, 255";
    grid->addWidget(s.link, 5, 1);
    s.imageButton = new cbuttonimage(f, "btnCompatibilizar");
    s.imageButton->setCaption("Compatibilizar");
    s.imageButton->setPicture(drawPicture(root + "/compat.png", QColor(20, 140, 60)));
    // A separate grey picture for the disabled state, so that the two pictures of the button taken
    // later can be told apart by colour.
    s.imageButton->disabledpicture = drawPicture(root + "/compat_off.png", QColor(160, 160, 160));
    s.imageButton->image()->setFixedSize(32, 32);
    s.imageButton->setFixedSize(180, 40);
    grid->addWidget(s.imageButton, 5, 2);
    grid->addWidget(new ccommandbutton(f, "cmdSair", "Sair"), 6, 2);
    f->resize(460, 420);
    return s;
}

} // namespace

using Screenshots = FormTest;

// All pictures come from the same window, so each state is undone before the next one is set up.
// The grabs use EXPECT, so one that fails does not keep the others from being written.
TEST_F(Screenshots, SampleWindowWithEveryControl) {
    const QString dir = screenshotDir();
    // The test leaves here before any window is built, so an ordinary run costs nothing and writes
    // no files.
    if (dir.isEmpty())
        GTEST_SKIP() << "AJUSTOR_SCREENSHOT_DIR not set";
    Sample s = buildSample(ctx.root());
    ASSERT_TRUE(s.form->build());
    s.form->initialize();
    showActive(s.form.get());
    const QString out = dir + "/framework/";
    EXPECT_TRUE(grabToPng(s.form.get(), out + "controls_enabled.png"));

    // The hover state is set by sending the event directly, which needs no real mouse. sendEvent()
    // returns after the event was handled, so the picture can be taken at once.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(s.link, &enter);
    EXPECT_TRUE(grabToPng(s.form.get(), out + "hyperlink_hover.png"));
    // Takes the highlight off again, or it could show in the picture of the disabled window.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(s.link, &leave);

    // Only the button is grabbed here, not the whole window. It is enabled again for the second
    // picture.
    s.imageButton->setEnabled(false);
    EXPECT_TRUE(grabToPng(s.imageButton, out + "imagebutton_disabled.png"));
    s.imageButton->setEnabled(true);
    EXPECT_TRUE(grabToPng(s.imageButton, out + "imagebutton_enabled.png"));

    // The status has effect on the controls only through Refresh(), so the two belong together.
    s.form->setProperty("Status", "P");
    s.form->Refresh();
    // Disables whatever the status left enabled. Direct children are enough, because Qt disables
    // the widgets inside a disabled parent along with it.
    for (QWidget* w : s.form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        w->setEnabled(false);
    EXPECT_TRUE(grabToPng(s.form.get(), out + "controls_disabled.png"));
}
