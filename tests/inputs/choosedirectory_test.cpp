// The directory chooser: typed, picked with the chooser, restored.
#include "platform/systeminfo.h"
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

// Shows a window with the directory input and a button and drives it with real mouse and key
// events. The input is found in the store under the lower-case names of form and control,
// "frmexportar.cntdestino".
class DirectoryInput : public FormTest {
protected:
    // The chooser is static and outlives the test. The ones set here hold references to local
    // variables of a test, so it has to be cleared before the next test runs.
    void TearDown() override { cchoosedirectory::setFolderChooser({}); }
    // The flag has to be set before form->build(): the tests that restore a folder expect it in
    // the box as soon as this returns.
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
    // Clicks the middle of the widget, which also gives it the focus if it accepts it.
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    QString boxText() const { return input->txtDirectory()->text(); }

    std::unique_ptr<cform> form;
    cchoosedirectory* input = nullptr;
    ccommandbutton* ok = nullptr;
};

} // namespace

// With nothing in the store, an input that restores its value shows the default folder, and
// Directory() returns the same text as the box.
TEST_F(DirectoryInput, NothingStoredShowsTheDataFolder) {
    build(true);
    const QString expected = ctx.AppDataDir + "ajustor/ArquivosGerados/";
    EXPECT_EQ(cchoosedirectory::defaultDirectory(), expected);
    EXPECT_EQ(boxText(), expected);
    EXPECT_EQ(input->Directory(), expected);
    EXPECT_FALSE(input->cmbDirectory()->isVisible()); // no drives here

    QString start;
    // Stands in for the dialog: it notes the folder it was asked to open and returns an empty
    // text, as when the user cancels.
    cchoosedirectory::setFolderChooser([&](QWidget*, const QString& s) {
        start = s;
        return QString();
    });
    click(input->txtDirectory());
    // Select all and delete empty the box, so the start folder can only come from the default and
    // not from the text shown.
    QTest::keyClick(input->txtDirectory(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(input->txtDirectory(), Qt::Key_Delete);
    click(input->cmdDirectory());
    EXPECT_EQ(start, expected); // an empty box opens on the data folder
    // A cancelled chooser also gives the focus back to the text box.
    EXPECT_EQ(QApplication::focusWidget(), input->txtDirectory());
}

// The text is completed when the box is left: "home/loja/dados" gets the slash in front and the
// one at the end. Box, Directory() and store then hold the same text. Here the input was built
// without restoring, so the box is empty and typing needs no selection first.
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
    // Only the letter case differs from the folder before, and it still counts as a change and is
    // stored. On a system with drives the same step changes nothing.
    EXPECT_EQ(input->Directory(), QString("/home/loja/Dados/")); // another folder here
    EXPECT_EQ(stored("frmexportar", "frmexportar.cntdestino"), QString("/home/loja/Dados/"));
}

// Both the file and the folder really exist, so the file is refused for its kind and not because
// it is missing.
TEST_F(DirectoryInput, TheChooserAcceptsOnlyFolders) {
    build(false);
    const QString folder = ctx.root() + "/Saida";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = ctx.root() + "/arquivo.txt";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    QString answer = file;
    // The answer is captured by reference, so giving the variable a new value below changes what
    // the same chooser returns on the next click.
    cchoosedirectory::setFolderChooser([&](QWidget*, const QString&) { return answer; });
    click(input->cmdDirectory());
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].message, QString("Diretório inválido!\r\r") + file);
    EXPECT_EQ(box.shown()[0].dialogType, 16);
    // The refused choice leaves the directory as it was, which is still empty here.
    EXPECT_EQ(input->Directory(), QString());

    answer = folder;
    click(input->cmdDirectory());
    // The chosen path is completed like a typed one, with a slash at the end.
    EXPECT_EQ(input->Directory(), folder + "/");
    EXPECT_EQ(boxText(), folder + "/");
    EXPECT_EQ(QApplication::focusWidget(), input->txtDirectory());
}

// The value has to be in the store before build(), since that is when it is read. The blanks
// around it are trimmed and the closing slash is added.
TEST_F(DirectoryInput, RestoresTheStoredFolder) {
    ASSERT_TRUE(SaveProperty("frmexportar", "frmexportar.cntdestino", Value("  /srv/loja/exportar  "), 2));
    build(true);
    EXPECT_EQ(boxText(), QString("/srv/loja/exportar/"));
    EXPECT_EQ(input->Directory(), QString("/srv/loja/exportar/"));
}

namespace {

// A system with drives, as Windows has.
class DriveSystem : public platform::SystemInfo {
public:
    QString windowsDirectory() override { return "C:\\Windows\\"; }
    std::optional<QString> tempPath() override { return std::nullopt; }
    std::optional<QString> appDataPath() override { return std::nullopt; }
    bool isRemoteSession() override { return false; }
    QString computerName() override { return "caixa"; }
    QString userName() override { return "operador"; }
    void sleepMs(int) override {}
    QStringList logicalDrives() override { return {"C:", "D:"}; }
};

// The same window on a system with drives. The system has to be installed before build(), so that
// the input finds the drives when it is made.
class DriveDirectoryInput : public DirectoryInput {
protected:
    void SetUp() override { platform::setSystemInfo(&drives); }
    void TearDown() override {
        DirectoryInput::TearDown();
        // The order matters: the form goes first, while the system it was built with is still
        // installed. Left to the destructors, it would go last, because it belongs to the base
        // class and drives is destroyed before it.
        form.reset();
        platform::setSystemInfo(nullptr);
    }
    // Replaces the whole text but does not leave the box, so a test can look at what happens
    // during typing before it presses Tab.
    void typeInBox(const QString& text) {
        click(input->txtDirectory());
        QTest::keyClick(input->txtDirectory(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(input->txtDirectory(), text);
    }
    DriveSystem drives;
};

} // namespace

// The drive is split off while typing: "d:" selects D: in the list and only "\dados" stays in the
// box. Directory() joins the two again, and leaving the box adds the closing backslash.
TEST_F(DriveDirectoryInput, ATypedDriveGoesToTheDriveList) {
    build(false);
    EXPECT_TRUE(input->cmbDirectory()->isVisible());
    EXPECT_EQ(input->cmbDirectory()->count(), 2);
    typeInBox("d:\\dados");
    EXPECT_EQ(input->cmbDirectory()->currentText(), QString("D:"));
    EXPECT_EQ(boxText(), QString("\\dados"));
    QTest::keyClick(input->txtDirectory(), Qt::Key_Tab);
    EXPECT_EQ(input->Directory(), QString("D:\\dados\\"));
    EXPECT_EQ(boxText(), QString("\\dados\\"));
    EXPECT_EQ(stored("frmexportar", "frmexportar.cntdestino"), QString("D:\\dados\\"));

    // Another letter case is the same folder there: nothing new stored.
    typeInBox("\\DADOS");
    QTest::keyClick(input->txtDirectory(), Qt::Key_Tab);
    // The old spelling is still there, which shows that the new one was taken as equal and not
    // accepted as a change.
    EXPECT_EQ(input->Directory(), QString("D:\\dados\\"));

    // A drive the system does not have leaves the drive as it was.
    typeInBox("x:\\outro");
    EXPECT_EQ(input->cmbDirectory()->currentText(), QString("D:"));
    // The unknown drive is cut from the text all the same, so the path now belongs to D:.
    EXPECT_EQ(boxText(), QString("\\outro"));
}

TEST_F(DriveDirectoryInput, ANetworkPathHidesTheDriveList) {
    build(false);
    // Kept to compare with later: the box has to grow over the place of the list and return to
    // exactly this geometry.
    const QRect besideTheList = input->txtDirectory()->geometry();
    // A path with two leading backslashes has no drive letter, so the list is hidden and the box
    // starts at 0. This happens during typing, before Tab.
    typeInBox("\\\\servidor\\saida");
    EXPECT_TRUE(input->WithoutBarBar());
    EXPECT_FALSE(input->cmbDirectory()->isVisible());
    EXPECT_EQ(input->txtDirectory()->x(), 0);
    EXPECT_GT(input->txtDirectory()->width(), besideTheList.width());
    QTest::keyClick(input->txtDirectory(), Qt::Key_Tab);
    EXPECT_EQ(input->Directory(), QString("\\\\servidor\\saida\\"));

    // A single leading backslash is a path on a drive again, so the list comes back at once.
    typeInBox("\\local");
    EXPECT_FALSE(input->WithoutBarBar());
    EXPECT_TRUE(input->cmbDirectory()->isVisible());
    EXPECT_EQ(input->txtDirectory()->geometry(), besideTheList);
}

// The stored text is split as a typed one is, and the drive letter is matched in any case.
TEST_F(DriveDirectoryInput, RestoresDriveAndPath) {
    ASSERT_TRUE(SaveProperty("frmexportar", "frmexportar.cntdestino", Value("d:\\Exportar\\"), 2));
    build(true);
    EXPECT_EQ(input->cmbDirectory()->currentText(), QString("D:"));
    EXPECT_EQ(boxText(), QString("\\Exportar\\"));
    EXPECT_EQ(input->Directory(), QString("D:\\Exportar\\"));

    ASSERT_TRUE(SaveProperty("frmexportar", "frmexportar.cntdestino", Value("A:\\antigo"), 2));
    // Reads the store again without building a new window. A: is not among the drives, so the
    // first one, C:, is selected and the path is kept. This differs from typing an unknown drive,
    // which leaves the selected one in place.
    EXPECT_TRUE(input->SaveRetrieveValue("R"));
    EXPECT_EQ(input->cmbDirectory()->currentText(), QString("C:"));
    EXPECT_EQ(input->Directory(), QString("C:\\antigo\\"));
}
