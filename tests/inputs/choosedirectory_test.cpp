// The directory chooser: typed, picked with the chooser, restored.
#include "properties/propertystore.h"
#include "tests/framework/formfixture.h"
#include "ui/framework/ccombobox.h"
#include "ui/framework/ccommandbutton.h"
#include "ui/inputs/cchoosedirectory.h"
#include "ui/lookup/ctextbox.h"

#include <QApplication>
#include <QDir>
#include <QFile>

using namespace ajustor;
using namespace ajustor::test;

namespace {

class DirectoryInput : public FormTest {
protected:
    void TearDown() override { cchoosedirectory::setFolderChooser({}); }
    void build(bool automatic) {
        form = makeForm("frmExportar", QSize(360, 120));
        form->ResizeOnInit = false;
        form->RePosOnInit = false;
        input = new cchoosedirectory(form.get(), "cntDestino");
        input->move(10, 10);
        input->setProperty("SaveRetrieveValueAuto", automatic);
        ok = new ccommandbutton(form.get(), "cmdOk", "OK");
        ok->setGeometry(10, 80, 60, 25);
        ASSERT_TRUE(form->build());
        showActive(form.get());
    }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    QString boxText() const { return input->txtDirectory()->text(); }

    std::unique_ptr<cform> form;
    cchoosedirectory* input = nullptr;
    ccommandbutton* ok = nullptr;
};

} // namespace

TEST_F(DirectoryInput, NothingStoredShowsTheDataFolder) {
    build(true);
    const QString expected = ctx.AppDataDir + "ajustor/ArquivosGerados/";
    EXPECT_EQ(cchoosedirectory::defaultDirectory(), expected);
    EXPECT_EQ(boxText(), expected);
    EXPECT_EQ(input->Directory(), expected);
    EXPECT_FALSE(input->cmbDirectory()->isVisible()); // no drives here

    QString start;
    cchoosedirectory::setFolderChooser([&](QWidget*, const QString& s) {
        start = s;
        return QString();
    });
    click(input->txtDirectory());
    QTest::keyClick(input->txtDirectory(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(input->txtDirectory(), Qt::Key_Delete);
    click(input->cmdDirectory());
    EXPECT_EQ(start, expected); // an empty box opens on the data folder
    EXPECT_EQ(QApplication::focusWidget(), input->txtDirectory());
}

TEST_F(DirectoryInput, ATypedFolderBecomesTheDirectoryWithItsLetterCase) {
    build(false);
    click(input->txtDirectory());
    QTest::keyClicks(input->txtDirectory(), "home/loja/dados");
    QTest::keyClick(input->txtDirectory(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), input->cmdDirectory());
    EXPECT_EQ(input->Directory(), QString("/home/loja/dados/"));
    EXPECT_EQ(boxText(), QString("/home/loja/dados/"));
    // Stored on a change even without SaveRetrieveValueAuto.
    EXPECT_EQ(stored("frmexportar", "frmexportar.cntdestino"), QString("/home/loja/dados/"));

    click(input->txtDirectory());
    QTest::keyClick(input->txtDirectory(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(input->txtDirectory(), "/home/loja/Dados");
    QTest::keyClick(input->txtDirectory(), Qt::Key_Tab);
    EXPECT_EQ(input->Directory(), QString("/home/loja/Dados/")); // another folder here
    EXPECT_EQ(stored("frmexportar", "frmexportar.cntdestino"), QString("/home/loja/Dados/"));
}

TEST_F(DirectoryInput, TheChooserAcceptsOnlyFolders) {
    build(false);
    const QString folder = ctx.root() + "/Saida";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = ctx.root() + "/arquivo.txt";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    QString answer = file;
    cchoosedirectory::setFolderChooser([&](QWidget*, const QString&) { return answer; });
    click(input->cmdDirectory());
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].message, QString("Diretório inválido!\r\r") + file);
    EXPECT_EQ(box.shown()[0].dialogType, 16);
    EXPECT_EQ(input->Directory(), QString());

    answer = folder;
    click(input->cmdDirectory());
    EXPECT_EQ(input->Directory(), folder + "/");
    EXPECT_EQ(boxText(), folder + "/");
    EXPECT_EQ(QApplication::focusWidget(), input->txtDirectory());
}

TEST_F(DirectoryInput, RestoresTheStoredFolder) {
    ASSERT_TRUE(SaveProperty("frmexportar", "frmexportar.cntdestino", Value("  /srv/loja/exportar  "), 2));
    build(true);
    EXPECT_EQ(boxText(), QString("/srv/loja/exportar/"));
    EXPECT_EQ(input->Directory(), QString("/srv/loja/exportar/"));
}
