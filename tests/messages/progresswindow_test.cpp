/*
 * Drives the progress window through ShowProgress() and inspects the dialog that
 * cwindowsnew::ProgressDialog() returns. The first call with text opens the window; later ones
 * advance the bar and update the same window, which remembers its caption and main text between
 * calls. A call without any text closes it, after which dialog() is null, so the tests fetch the
 * pointer again after closing. The last test sends drops straight to the edit box.
 */
#include "messages_fixture.h"
#include "ui/messages/ceditboxcontrol.h"
#include "ui/messages/cprogressdialognew.h"
#include "ui/messages/progress.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>

using namespace ajustor;
using ajustor::test::MessagesFixture;

namespace {

const QString CR(QChar(13));

cprogressdialognew* dialog() {
    return cwindowsnew::ProgressDialog();
}
QString shown() {
    return dialog()->Message()->toPlainText();
}

} // namespace

class ProgressWindow : public MessagesFixture {};

TEST_F(ProgressWindow, StepsOfACountedOperation) {
    EXPECT_TRUE(ShowProgress(QStringLiteral("Compatibilizando {base}"), 2, QStringLiteral("  Etapa 1 de 2  "),
                             QString("Triggers") + CR + "\tProcedures"));
    cprogressdialognew* d = dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    // The title is passed with outer spaces and must arrive trimmed in both the caption and the
    // label.
    EXPECT_EQ(d->caption(), QStringLiteral("Etapa 1 de 2"));
    EXPECT_EQ(d->Title()->text(), QStringLiteral("Etapa 1 de 2"));
    EXPECT_EQ(shown(), QStringLiteral("Compatibilizando {base}\nTriggers\n\tProcedures"));
    EXPECT_TRUE(d->Progress()->isVisible());
    EXPECT_EQ(d->Progress()->maximum(), 2);
    EXPECT_EQ(d->Progress()->value(), 1);
    EXPECT_TRUE(d->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(d->windowFlags() & Qt::WindowStaysOnTopHint);
    // A small tolerance absorbs the rounding when centres of odd and even sizes are compared.
    EXPECT_LE((d->geometry().center() - main->frameGeometry().center()).manhattanLength(), 2);

    EXPECT_TRUE(ShowProgress(QString(), 2, QString(), QStringLiteral("Outra mensagem")));
    EXPECT_EQ(dialog(), d); // the same window
    EXPECT_EQ(d->caption(), QStringLiteral("Etapa 1 de 2"));
    // With an empty main text the remembered one stays, and the new additional text replaces the
    // former one instead of being added below it.
    EXPECT_EQ(shown(), QStringLiteral("Compatibilizando {base}\nOutra mensagem"));
    EXPECT_EQ(d->Progress()->value(), 2);

    ShowProgress(QString(), 2, QString(), QStringLiteral("Mais uma"));
    // A third call against a maximum of 2 leaves the bar full.
    EXPECT_EQ(d->Progress()->value(), 2);
    EXPECT_EQ(d->Progress()->maximum(), 2);

    // A missing title keeps the caption too; a new text replaces the remembered one.
    ShowProgress(QStringLiteral("  Lendo erros  "), 2);
    EXPECT_EQ(d->caption(), QStringLiteral("Etapa 1 de 2"));
    // The text is remembered as passed, spaces included; trimming shows only in the display.
    EXPECT_EQ(d->OriginalMessage, QStringLiteral("  Lendo erros  "));
    EXPECT_EQ(shown(), QStringLiteral("Lendo erros"));
}

TEST_F(ProgressWindow, EveryCallPaintsBeforeItReturns) {
    // The caller blocks the thread right after; nothing would paint later.
    struct PaintCounter : QObject {
        int paints = 0;
        // Installed on the application, the filter sees events of all widgets, so it counts just
        // the paints whose top-level window is a progress dialog. Returning false lets each event
        // go on to its receiver.
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint && o->isWidgetType() &&
                qobject_cast<cprogressdialognew*>(static_cast<QWidget*>(o)->window()))
                ++paints;
            return false;
        }
    } counter;
    qApp->installEventFilter(&counter);
    ShowProgress(QStringLiteral("Etapa 1"), 2, QStringLiteral("Compatibilizando"));
    // The count is taken with no event processing in between, so these paints must have happened
    // inside ShowProgress().
    const int afterFirst = counter.paints;
    EXPECT_GT(afterFirst, 0);
    ShowProgress(QStringLiteral("Etapa 2"), 2);
    EXPECT_GT(counter.paints, afterFirst);
    qApp->removeEventFilter(&counter);
}

TEST_F(ProgressWindow, BarOnlyForMoreThanOneStep) {
    for (int max : {0, 1, -4}) {
        ShowProgress(QStringLiteral("Aguarde"), max);
        ASSERT_NE(dialog(), nullptr);
        EXPECT_FALSE(dialog()->Progress()->isVisible()) << max;
        // Closing here gives the next maximum a fresh window; otherwise the step count would carry
        // over.
        ShowProgress();
    }
    ShowProgress(QStringLiteral("Aguarde"), 3);
    EXPECT_TRUE(dialog()->Progress()->isVisible());
    // No title has been given to this window, so the default caption appears.
    EXPECT_EQ(dialog()->caption(), QStringLiteral("Aguarde o processo"));
    EXPECT_EQ(dialog()->Title()->text(), QStringLiteral("Aguarde o processo"));
}

TEST_F(ProgressWindow, ClosingAndAFreshWindow) {
    ShowProgress(QStringLiteral("Primeira"), 2, QStringLiteral("Título"));
    // A QPointer turns null when its object is destroyed, which lets the test tell a deleted
    // window from a hidden one.
    QPointer<cprogressdialognew> first = dialog();
    ASSERT_TRUE(first);

    // The first round closes the window and opens another for the second. That one closes although
    // a maximum and a title are given, because both texts are empty. The third finds nothing open
    // and must still return true.
    for (int way = 0; way < 3; ++way) {
        if (way == 0)
            EXPECT_TRUE(ShowProgress());
        else if (way == 1)
            EXPECT_TRUE(ShowProgress(QString(), 5, QStringLiteral("x"), QString()));
        else
            EXPECT_TRUE(ShowProgress()); // nothing open: nothing to do
        EXPECT_EQ(dialog(), nullptr);
        EXPECT_FALSE(first);
        if (way == 0) {
            ShowProgress(QStringLiteral("Segunda"), 2);
            first = dialog();
        }
    }

    // A fresh window: bar at one step, nothing remembered.
    ShowProgress(QString(), 2, std::nullopt, QStringLiteral("Só a adicional"));
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->Progress()->value(), 1);
    EXPECT_EQ(dialog()->OriginalMessage, QString());
    // Without a main text the additional text stands alone, with no empty line above it.
    EXPECT_EQ(shown(), QStringLiteral("Só a adicional"));
    EXPECT_EQ(dialog()->caption(), QStringLiteral("Aguarde o processo"));
}

TEST_F(ProgressWindow, RichTextKeepsBracesBackslashesAndTabs) {
    ShowProgress(QStringLiteral("Arquivo C:\\temp\\{novo}.txt"), 0, std::nullopt,
                 QString("a}b{c\\par d") + CR + "\t1" + "\t2");
    EXPECT_EQ(shown(), QStringLiteral("Arquivo C:\\temp\\{novo}.txt\na}b{c\\par d\n\t1\t2"));
    const QString rtf = dialog()->Message()->TextRTF();
    EXPECT_TRUE(rtf.endsWith(QStringLiteral("}\r\n")));
    // Escaped braces are text and are subtracted, so what remains are the group braces, which must
    // balance for the RTF to be well formed.
    EXPECT_EQ(rtf.count(u'{') - rtf.count(QStringLiteral("\\{")),
              rtf.count(u'}') - rtf.count(QStringLiteral("\\}")));
}

TEST_F(ProgressWindow, WithoutContextNothingHappens) {
    // ShowProgress() must still report success without a context, but may not open a window.
    ctx.reset();
    EXPECT_TRUE(ShowProgress(QStringLiteral("Sem contexto"), 2));
    EXPECT_EQ(dialog(), nullptr);
}

TEST_F(ProgressWindow, DropsOnTheBoxGoToTheWindowThatTakesThem) {
    class DropWindow : public QWidget {
    public:
        int drops = 0;

    protected:
        void dragEnterEvent(QDragEnterEvent* e) override { e->acceptProposedAction(); }
        void dropEvent(QDropEvent* e) override {
            ++drops;
            e->acceptProposedAction();
        }
    };
    // The same drop is tried on a parent that refuses drops and on one that takes them; it should
    // be counted only in the second case.
    for (const bool takesDrops : {false, true}) {
        DropWindow w;
        w.setAcceptDrops(takesDrops);
        auto* box = new ceditboxcontrol(&w);
        box->setGeometry(0, 0, 100, 50);
        QMimeData data;
        data.setText(QStringLiteral("x"));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // A scroll area gets its drag events through the viewport, so they are sent there, with
        // the enter event before the drop as in a real drag.
        QCoreApplication::sendEvent(box->viewport(), &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(box->viewport(), &drop);
        EXPECT_EQ(w.drops, takesDrops ? 1 : 0);
        // The dragged data is plain text, which an ordinary edit box would insert.
        EXPECT_EQ(box->text(), QString()); // the box keeps its content
    }
}
