/*
 * Runs MsgBox() for real and answers the modal window it opens. Since MsgBox() blocks until the
 * window closes, a test first calls answerModal(), whose timer fires inside the dialog's own event
 * loop, and only then calls MsgBox(). PresenterScope installs the presenter for the length of one
 * test. With an application context the program's own window is expected, without one a
 * QMessageBox, and the result codes are checked on both paths.
 */
#include "messages_fixture.h"
#include "core/msgbox.h"
#include "ui/messages/cmsgbox.h"
#include "ui/messages/msgboxwindow.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace ajustor;
using ajustor::test::MessagesFixture;

namespace {

/// Runs `act` on the modal window once it is open; tries a bounded number of
/// times and, failing that, ends every open dialog so that no test hangs.
void answerModal(std::function<bool(QWidget*)> act, int triesLeft = 100) {
    // With 100 retries 10 ms apart, the wait lasts about a second at least before it gives up.
    QTimer::singleShot(10, [act, triesLeft] {
        QWidget* modal = QApplication::activeModalWidget();
        // An action that returns false counts as not ready yet and is tried again, so it must not
        // leave partial results behind.
        if (modal && modal->isVisible() && act(modal))
            return;
        if (triesLeft > 0) {
            answerModal(act, triesLeft - 1);
            return;
        }
        ADD_FAILURE() << "no modal window to answer";
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
                d->done(0);
    });
}

QAbstractButton* buttonWithText(QWidget* w, const QString& text) {
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
        if (b->text() == text && b->isVisible())
            return b;
    return nullptr;
}

class PresenterScope {
public:
    // Setting a null presenter is the way to learn the previous one, which the destructor puts
    // back for later tests.
    PresenterScope() : previous_(setMsgBoxPresenter(nullptr)) { installMsgBoxPresenter(); }
    ~PresenterScope() { setMsgBoxPresenter(previous_); }

private:
    MsgBoxPresenter previous_;
};

} // namespace

class MsgBoxPresenting : public MessagesFixture {};

TEST_F(MsgBoxPresenting, ContextShowsTheProgramsOwnWindow) {
    PresenterScope scope;
    QString seenClass;
    answerModal([&](QWidget* w) {
        seenClass = QString::fromLatin1(w->metaObject()->className());
        QAbstractButton* yes = buttonWithText(w, QStringLiteral("&Sim"));
        if (!yes)
            return false;
        QTest::mouseClick(yes, Qt::LeftButton);
        return true;
    });
    EXPECT_EQ(MsgBox(QStringLiteral("Confirma %v?"), 4 + 32 + 256, QString(), Value(), Value(), true,
                     MsgBoxParameters(Value(QStringLiteral("a operação"))), 0),
              IDYES);
    EXPECT_EQ(seenClass, QStringLiteral("ajustor::cmsgbox"));

    answerModal([&](QWidget* w) {
        // The key goes to the focused widget, as when typing; the window itself is the fallback
        // when nothing has focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Return);
        return true;
    });
    EXPECT_EQ(MsgBox(QStringLiteral("Confirma?"), 4 + 32 + 256), IDNO); // Enter on the default "Não"
}

TEST_F(MsgBoxPresenting, WithoutContextTheStandardBoxGivesTheSameCodes) {
    PresenterScope scope;
    // TearDown resets this pointer again, which does nothing on an empty unique_ptr.
    ctx.reset(); // no application context from here on
    ASSERT_EQ(Ajustor(), nullptr);

    const struct {
        int type;
        QStringList captions;
        QString click; // empty: press Enter on the default button
        int result;
    } cases[] = {
        {64, {"&Ok"}, "&Ok", IDOK},
        {1, {"&Ok", "&Cancelar"}, "&Cancelar", IDCANCEL},
        {2 + 48, {"&Anular", "&Repetir", "&Ignorar"}, "&Ignorar", IDIGNORE},
        {3, {"&Sim", "&Não", "&Cancelar"}, "&Não", IDNO},
        {4 + 32 + 256, {"&Sim", "&Não"}, "", IDNO},
        {5 + 16, {"&Repetir", "&Cancelar"}, "&Repetir", IDRETRY},
        {7, {"&Repetir", "&Cancelar"}, "", IDRETRY},
        {-16, {"&Ok"}, "", IDOK},
    };
    for (const auto& c : cases) {
        QString seen;
        QStringList captions;
        answerModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            // Any other window class is refused until the tries run out, so the case passes only
            // with a QMessageBox. Returning before the captions are collected keeps retries from
            // adding them twice.
            if (!box)
                return false;
            seen = box->windowTitle();
            for (QAbstractButton* b : box->buttons())
                captions << b->text();
            if (c.click.isEmpty())
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w,
                                Qt::Key_Return);
            else
                QTest::mouseClick(buttonWithText(w, c.click), Qt::LeftButton);
            return true;
        });
        EXPECT_EQ(MsgBox(QStringLiteral("Mensagem"), c.type), c.result) << c.type;
        EXPECT_EQ(seen, QStringLiteral("Atenção"));
        // Both lists are sorted, so the captions are compared without regard to the order in which
        // the box lists its buttons.
        captions.sort();
        QStringList expected = c.captions;
        expected.sort();
        EXPECT_EQ(captions, expected) << c.type;
    }
}
