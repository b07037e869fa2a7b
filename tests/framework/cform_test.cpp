/*
 * Takes windows through build(), initialize(), show, resize, move and close, and checks what
 * reaches the property store and what comes back from it. Stored geometry is applied in build();
 * changes made after initialize() are written, so tests that save geometry call the two in that
 * order before touching the window. The values are read back with stored(), or by building a
 * second window under the same name. Other tests cover placement on the screen, failing stores,
 * groups of controls, global names, modal closing and a restart as a separate process.
 */
#include "formfixture.h"

#include "core/globalnames.h"
#include "properties/propertystore.h"
#include "ui/framework/ccheckbox.h"
#include "ui/framework/ccommandbutton.h"
#include "ui/framework/cedit.h"
#include "ui/framework/clabel.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTableView>
#include <QTimer>

using namespace ajustor;
using namespace ajustor::test;

namespace {
// The part of the primary screen that the desktop leaves to windows. Expected positions are
// computed from it, so they do not depend on one screen size.
QRect workArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}
} // namespace

using BaseForm = FormTest;

TEST_F(BaseForm, NothingStoredOpensAtDesignedSizeCentredAndStoresNothingBeforeInitialize) {
    auto f = makeForm("frmNovo");
    ASSERT_TRUE(f->build());
    // Still set, because initialize() is not called in this test. The resize and move further down
    // therefore count as start-up changes and must not create the state file.
    EXPECT_TRUE(f->Initializing);
    EXPECT_EQ(f->size(), QSize(400, 300));
    EXPECT_EQ(f->minimumSize(), QSize(400, 300));
    // On a work area of 1920 x 1040 at 0,0 this is (1920 - 400) / 2 = 760 and (1040 - 300) / 2 =
    // 370.
    EXPECT_EQ(f->pos(), QPoint(workArea().x() + (workArea().width() - 400) / 2,
                               workArea().y() + (workArea().height() - 300) / 2));
    EXPECT_FALSE(f->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(f->SystemDir, ctx.SystemDir);
    EXPECT_EQ(f->AppDataDir, ctx.AppDataDir);
    EXPECT_EQ(f->SysTempDir, ctx.SysTempDir);
    f->show();
    f->resize(500, 400);
    f->move(10, 20);
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(stateDir() + "frmNovo.xml"));
    EXPECT_TRUE(box.shown().empty());
}

TEST_F(BaseForm, GeometryRoundTripsAcrossTwoRuns) {
    // The property type goes both to the window and to stored(), so the values are looked up in
    // the store that the window wrote to.
    for (int code : {2, 1}) {
        SCOPED_TRACE(code);
        {
            // This window is destroyed at the end of the block, before a second one with the same
            // name is built, as between two runs.
            auto f = makeForm("frmPedido", QSize(400, 300), code);
            ASSERT_TRUE(f->build());
            f->initialize();
            f->show();
            f->resize(520, 380);
            f->move(30, 45);
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(stored("frmPedido", "Window height", code), "380");
        EXPECT_EQ(stored("frmPedido", "Window width", code), "520");
        // Stored as top,left, the reverse of QPoint: move(30, 45) becomes "45,30".
        EXPECT_EQ(stored("frmPedido", "Position", code), "45,30");
        EXPECT_EQ(stored("frmPedido", "Window maximized", code), "No");

        // The designed size is 400 x 300 again, so 520 x 380 can only come from the store.
        auto again = makeForm("frmPedido", QSize(400, 300), code);
        ASSERT_TRUE(again->build());
        EXPECT_EQ(again->size(), QSize(520, 380));
        EXPECT_EQ(again->pos(), QPoint(30, 45));
        EXPECT_FALSE(again->windowState() & Qt::WindowMaximized);
    }
    EXPECT_TRUE(box.shown().empty());
}

TEST_F(BaseForm, StoredValuesApplyOnlyWhereTheyMakeSense) {
    struct Case {
        const char* name;
        Value height, width, position;
        QSize size;
        std::optional<QPoint> pos; // nullopt: centred
    };
    // Height and width are judged separately against the designed 400 x 300: a stored height of
    // 100 gives way to 300, while the width of 900 is kept. Positions are top,left, so "120,340"
    // becomes QPoint(340, 120), and " 7 , 9" becomes QPoint(9, 7) despite its blanks.
    const Case cases[] = {
        {"smaller than designed is ignored", Value(100), Value(900), Value("120,340"), QSize(900, 300),
         QPoint(340, 120)},
        {"not numbers count as nothing", Value("alto"), Value(""), Value("longe"), QSize(400, 300),
         std::nullopt},
        {"position with blanks", Value(310), Value(410), Value(" 7 , 9"), QSize(410, 310), QPoint(9, 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one window name, so all three properties are written each time;
        // otherwise a case would see values from the one before.
        ASSERT_TRUE(SaveProperty("frmT", "Window height", c.height, 2));
        ASSERT_TRUE(SaveProperty("frmT", "Window width", c.width, 2));
        ASSERT_TRUE(SaveProperty("frmT", "Position", c.position, 2));
        auto f = makeForm("frmT");
        ASSERT_TRUE(f->build());
        EXPECT_EQ(f->size(), c.size);
        // Centring goes by the size after the stored one was applied, hence the window's own width
        // and height and not 400 x 300.
        const QPoint centred(workArea().x() + (workArea().width() - f->width()) / 2,
                             workArea().y() + (workArea().height() - f->height()) / 2);
        EXPECT_EQ(f->pos(), c.pos.value_or(centred));
    }
}

TEST_F(BaseForm, MaximizedWindowStoresOnlyItsStateAndReopensMaximized) {
    {
        auto f = makeForm("frmMax");
        ASSERT_TRUE(f->build());
        f->initialize();
        f->show();
        f->resize(450, 320);
        // Lets the window handle its normal size before it is maximised; 450 x 320 is what must
        // stay in the store.
        QCoreApplication::processEvents();
        f->setWindowState(Qt::WindowMaximized);
        QCoreApplication::processEvents();
        ASSERT_TRUE(f->windowState() & Qt::WindowMaximized);
        // If maximising left the size at 450 x 320, the checks below could not tell whether the
        // maximised size had been stored.
        EXPECT_NE(f->size(), QSize(450, 320));
    }
    EXPECT_EQ(stored("frmMax", "Window maximized"), "Yes");
    EXPECT_EQ(stored("frmMax", "Window height"), "320");
    EXPECT_EQ(stored("frmMax", "Window width"), "450");
    auto again = makeForm("frmMax");
    ASSERT_TRUE(again->build());
    EXPECT_TRUE(again->windowState() & Qt::WindowMaximized);
}

TEST_F(BaseForm, WindowOutsideEveryMonitorComesBackOnScreen) {
    const QRect area = workArea();
    const int right = area.x() + area.width();
    const int bottom = area.y() + area.height();
    ASSERT_TRUE(SaveProperty("frmFora", "Position", Value("5000,6000"), 2));
    auto f = makeForm("frmFora");
    ASSERT_TRUE(f->build());
    // Top 5000 and left 6000 are dropped for a centred position. With right at 1920 and bottom at
    // 1040 that is (760, 370).
    EXPECT_EQ(f->pos(), QPoint((right - 400) / 2, (bottom - 300) / 2));

    ASSERT_TRUE(SaveProperty("frmAlto", "Position", Value("-4000,10"), 2));
    // Taller than the work area by 200 pixels, so plain centring on an area that starts at 0 would
    // put the top at -100. The top edge has to stop at 0.
    auto tall = makeForm("frmAlto", QSize(300, area.height() + 200));
    ASSERT_TRUE(tall->build());
    EXPECT_EQ(tall->y(), 0);
}

namespace {
/// A window that sets its own size in Init, after the base form, as the
/// main window does.
class SizedInInit : public cform {
public:
    explicit SizedInInit(QSize size) : cform("frmMedido"), size_(size) { resize(320, 200); }
    bool Init() override {
        // While the base Init runs the window is still 320 x 200; the final size comes after it. A
        // position worked out in there would be centred for the wrong size, and the test below
        // would see it.
        if (!cform::Init())
            return false;
        resize(size_);
        return true;
    }

private:
    QSize size_;
};

// Centres the outer frame, title bar and borders included. The frame is read at the moment of the
// call, so the result can change once show() has given the window its decoration.
QPoint centredFrame(const QRect& area, const QWidget& w) {
    const QSize frame = w.frameGeometry().size();
    return QPoint(area.x() + (area.width() - frame.width()) / 2, area.y() + (area.height() - frame.height()) / 2);
}
} // namespace

TEST_F(BaseForm, PlacedOnceItsSizeIsKnownAndKeptInsideTheWorkArea) {
    const QRect area = workArea();
    {
        SizedInInit f(QSize(700, 500));
        ASSERT_TRUE(f.build());
        EXPECT_EQ(f.size(), QSize(700, 500));
        EXPECT_EQ(f.pos(), centredFrame(area, f));
        f.show();
        // Computed afresh, because the frame may have grown in show() and the centred position
        // must have moved with it.
        EXPECT_EQ(f.frameGeometry().topLeft(), centredFrame(area, f)) << "centred with its frame";
    }
    cform probe("frmSonda");
    probe.show();
    // The decoration differs between platforms, so it is measured on a shown window; without a
    // frame the difference is zero.
    const QSize frame = probe.frameGeometry().size() - probe.size(); // what the frame adds
    const QSize small(400, 300);
    struct Case {
        const char* name;
        QSize designed;
        Value position; // top,left
        QRect expected; // the frame once shown; empty: centred
    };
    // With a 1920 x 1040 area at 0,0 and no frame, the third case stores "939,1819". A 400 x 300
    // window there would reach past both edges, so it is pushed back to 1520,740.
    // QRect::bottomRight() is the last pixel inside, here 1919,1039, and QPoint(1, 1) turns it
    // into the edge.
    const Case cases[] = {
        {"larger than the work area", area.size() + QSize(300, 200), Value(""), area},
        {"taller than the work area", QSize(400, area.height() + 50), Value(""),
         QRect(area.x() + (area.width() - 400 - frame.width()) / 2, area.y(), 400 + frame.width(),
               area.height())},
        {"restored partly below and right of it", small,
         Value(QString("%1,%2").arg(area.bottom() - 100).arg(area.right() - 100)),
         QRect(area.bottomRight() + QPoint(1, 1) - QPoint(400, 300) - QPoint(frame.width(), frame.height()),
               small + frame)},
        {"restored above and left of it", small, Value("-50,-80"), QRect(area.topLeft(), small + frame)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The windows here are never initialised, so they store no size that the next case, under
        // the same name, would pick up.
        ASSERT_TRUE(SaveProperty("frmTela", "Position", c.position, 2));
        auto f = makeForm("frmTela", c.designed);
        ASSERT_TRUE(f->build());
        f->show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(area.contains(f->frameGeometry())) << f->frameGeometry().x() << "," << f->frameGeometry().y();
        EXPECT_EQ(f->frameGeometry(), c.expected);
        // The minimum has to shrink with the window. On a 1040 pixel high area without frames, a
        // design of 1090 ends up with a minimum height of 1040, as a larger one would force it off
        // the screen again.
        EXPECT_EQ(f->minimumSize(), c.designed.boundedTo(f->size()));
    }
}

TEST_F(BaseForm, WindowWithAParentIsCentredOverIt) {
    cform owner("frmDono");
    owner.resize(800, 600);
    owner.move(100, 50);
    owner.show();
    // The owner's frame is what the dialog is compared with, so it has to be on the screen before
    // the dialog is built.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    cform dialog("frmFilho", &owner, Qt::Dialog);
    dialog.RePosOnInit = false;
    dialog.resize(300, 200);
    ASSERT_TRUE(dialog.build());
    dialog.show();
    // Centres are compared and not corners, since the two windows differ in size.
    EXPECT_EQ(dialog.frameGeometry().center(), owner.frameGeometry().center());
}

TEST_F(BaseForm, TextBoxParentPrefixesEveryGeometryKey) {
    QWidget owner;
    owner.setObjectName("frmMain");
    QWidget textBox(&owner);
    textBox.setObjectName("txtCodigo");
    // The prefix is made of the owner's and the text box's object names in lower case, so one list
    // window can keep a separate geometry for each text box that opens it.
    ASSERT_TRUE(SaveProperty("frmLista", "frmmain.txtcodigo.Window height", Value(333), 2));
    auto f = makeForm("frmLista");
    f->setProperty("TextBoxParent", QVariant::fromValue<QObject*>(&textBox));
    ASSERT_TRUE(f->build());
    EXPECT_EQ(f->height(), 333);
    f->initialize();
    f->show();
    f->resize(444, 355);
    f->move(12, 34);
    QCoreApplication::processEvents();
    EXPECT_EQ(stored("frmLista", "frmmain.txtcodigo.Window height"), "355");
    EXPECT_EQ(stored("frmLista", "frmmain.txtcodigo.Window width"), "444");
    EXPECT_EQ(stored("frmLista", "frmmain.txtcodigo.Position"), "34,12");
    // The key without the prefix must not have been written as well.
    EXPECT_EQ(stored("frmLista", "Window height"), "");
}

TEST_F(BaseForm, StoreFailuresStopCreationOrEndTheHandler) {
    QFile bad(stateDir() + "frmRuim.xml");
    QDir().mkpath(stateDir());
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Well-formed XML with a different root element: the file can be opened and parsed, but holds
    // no properties.
    bad.write("<not-properties/>");
    bad.close();
    auto f = makeForm("frmRuim");
    EXPECT_FALSE(f->build());
    EXPECT_EQ(box.shown().size(), 1u);

    // Without the context the store fails: a window that restores geometry
    // cannot be built, one that does not can.
    setAjustor(nullptr);
    auto lost = makeForm("frmSem");
    EXPECT_FALSE(lost->build());
    auto plain = makeForm("frmSem");
    plain->ResizeOnInit = false;
    plain->RePosOnInit = false;
    EXPECT_TRUE(plain->build());
    // With both flags off the designed size is not made the minimum either.
    EXPECT_EQ(plain->minimumSize(), QSize(0, 0));
    setAjustor(&ctx);

    // A store that fails while the window works: the window keeps its size.
    auto working = makeForm("frmTrava");
    ASSERT_TRUE(working->build());
    working->initialize();
    working->show();
    QFile::remove(stateDir() + "frmTrava.xml");
    QDir(stateDir()).removeRecursively();
    // A plain file now has the name the store's folder would need, so the folder cannot be created
    // again and the next save fails.
    QFile blocker(ctx.AppDataDir + "ajustor");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Drops the messages of the earlier failures, so that the count below belongs to this resize
    // alone.
    box.clear();
    working->resize(480, 360);
    QCoreApplication::processEvents();
    EXPECT_EQ(working->size(), QSize(480, 360));
    EXPECT_EQ(box.shown().size(), 1u); // the first failing store ends the handler
}

TEST_F(BaseForm, GroupsShowHideEnableAndDisableTheirControls) {
    auto f = makeForm("frmGrupos");
    auto* button = new ccommandbutton(f.get(), "cmdOk", "OK");
    // The property is a comma-separated list: blanks around a name are dropped and letter case is
    // ignored, so "edicao" further down means the same group. The list of groups keeps the
    // spelling seen first.
    button->setProperty("group", "Botoes, Edicao");
    auto* label = new clabel(f.get(), "lblInfo", "Info");
    label->setProperty("group", "HideOptions");
    auto* edit = new cedit(f.get(), "edtObs");
    edit->setProperty("group", "edicao");
    auto* check = new ccheckbox(f.get(), "chkSem");
    check->setProperty("group", "");
    auto* grid = new QTableView(f.get());
    grid->setProperty("group", "Botoes");
    ASSERT_TRUE(f->build());
    EXPECT_TRUE(f->AddObjectGroup(grid));
    EXPECT_FALSE(f->AddObjectGroup(check));
    EXPECT_TRUE(f->AddObjectGroup(edit)); // edit boxes join groups only when asked to
    // Disabling the group takes the grid's edit triggers away; enabling it has to bring back
    // exactly these.
    const auto before = grid->editTriggers();

    EXPECT_EQ(f->GroupList(), (QStringList{"Botoes", "Edicao", "HideOptions"}));
    EXPECT_EQ(f->property("GroupList").toStringList(), f->GroupList());
    EXPECT_EQ(f->group("BOTOES"), (QList<QObject*>{button, grid}));

    f->show();
    EXPECT_TRUE(f->EnabledGroup("botoes", false));
    EXPECT_FALSE(button->isEnabled());
    // Grids and edit boxes stay enabled and only lose editing: the grid through its triggers, the
    // edit box by turning read-only.
    EXPECT_TRUE(grid->isEnabled());
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_TRUE(f->EnabledGroup("Edicao", false));
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(edit->isReadOnly());
    // The button is also in Edicao, which is still disabled at this point. The last call decides,
    // with no count kept per group.
    f->EnabledGroup("Botoes", true);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(grid->editTriggers(), before);
    f->EnabledGroup("Edicao", true);
    EXPECT_FALSE(edit->isReadOnly());

    EXPECT_TRUE(f->DisplayGroup("HideOptions", false));
    EXPECT_FALSE(label->isVisible());
    EXPECT_TRUE(button->isVisible());
    // A group that nobody joined is no error: the call succeeds and changes nothing.
    EXPECT_TRUE(f->DisplayGroup("nunca", false));
    EXPECT_TRUE(f->EnabledGroup("nunca", false));
    EXPECT_TRUE(check->isVisible());
    EXPECT_TRUE(check->isEnabled());
    f->DisplayGroup("hideoptions", true);
    EXPECT_TRUE(label->isVisible());
}

TEST_F(BaseForm, DestructionReleasesTheGlobalNameOfThisWindowOnly) {
    auto f = makeForm("frmGlobal");
    setGlobalObject("frmGlobal", f.get());
    QObject other;
    auto g = makeForm("frmOutro");
    setGlobalObject("frmOutro", &other);
    // A window gives up the global name only if the name points to itself. frmGlobal does and is
    // cleared; frmOutro points to another object and stays.
    f.reset();
    g.reset();
    EXPECT_EQ(globalObject("frmGlobal"), nullptr);
    EXPECT_EQ(globalObject("frmOutro"), &other);
    // The entry points to a local object, so it must go before that object does.
    clearGlobalObject("frmOutro");
}

TEST_F(BaseForm, CloseSetsClosingAndShowmodalReturnsModalReturn) {
    auto f = makeForm("frmModal");
    ASSERT_TRUE(f->build());
    f->initialize();
    EXPECT_FALSE(f->Closing);
    // showmodal() does not return until the window closes, so the checks and the close are queued
    // first and run inside its event loop.
    QTimer::singleShot(0, f.get(), [&] {
        EXPECT_TRUE(f->isVisible());
        EXPECT_TRUE(f->isModal());
        f->ModalReturn = 7;
        f->close();
    });
    const QVariant result = f->showmodal();
    EXPECT_EQ(result, QVariant(7));
    EXPECT_TRUE(f->Closing);
    EXPECT_FALSE(f->isVisible());
}

TEST_F(BaseForm, GeometrySurvivesARestartOfTheProgram) {
    QString bin = qEnvironmentVariable("AJUSTOR_TEST_BIN");
    if (bin.isEmpty())
        bin = QCoreApplication::applicationDirPath();
    const QString folder = ctx.root() + "/probe";
    // Each call is a separate process. The arguments are the width, height, x and y to leave
    // behind, with an optional "max"; the output is the geometry the window opened with, then 1 if
    // maximised and 0 if not.
    auto run = [&](const QStringList& extra) {
        QProcess p;
        p.start(bin + "/framework_geometry_probe", QStringList{folder} + extra);
        EXPECT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    const QRect area = workArea();
    const QString centred = QStringLiteral("400 300 %1 %2 0")
                                .arg(area.x() + (area.width() - 400) / 2)
                                .arg(area.y() + (area.height() - 300) / 2);
    EXPECT_EQ(run({"510", "370", "25", "35"}), centred);
    // Prints what the first run left, 510 370 25 35, and not its own arguments; those show up in
    // the next run.
    EXPECT_EQ(run({"520", "380", "40", "50", "max"}), "510 370 25 35 0");
    EXPECT_TRUE(run({}).endsWith(" 1")); // reopens maximised
    // stored() reads through the test's context, which now points at the folder the probe wrote
    // to.
    ctx.AppDataDir = folder + '/';
    EXPECT_EQ(stored("frmSessao", "Window height"), "380"); // the last normal size
    EXPECT_EQ(stored("frmSessao", "Window width"), "520");
}
