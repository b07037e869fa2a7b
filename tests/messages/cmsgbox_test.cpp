/*
 * Drives real cmsgbox windows with simulated mouse and keyboard input and checks their answers,
 * focus, layout, clipboard text and font. A test usually builds a box over the fixture's main
 * window, shows it, sends input and then reads ReturnValue, which stays 0 until a button has
 * answered. The type is a sum of button set, icon and default button, and a negative sum locks the
 * keyboard until Escape. Layout and font tests can mostly read the box without showing it, because
 * the constructor already does that work.
 */
#include "messages_fixture.h"
#include "core/msgbox.h"
#include "ui/messages/cmsgbox.h"
#include "ui/messages/msgboxstyle.h"

#include <QApplication>
#include <QClipboard>
#include <QEnterEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using namespace ajustor;
using ajustor::test::MessagesFixture;

namespace {

// Object names in the order of msgBoxButtons, so one index serves for the button, its result code
// and its rectangle in the layout.
const char* kButtons[3] = {"pbFirst", "pbSecond", "pbThird"};
const QString kTitle = QStringLiteral("Atenção");

// Leaves font and size unset, so the designed ones apply, and passes bold and event number 0.
std::unique_ptr<cmsgbox> makeBox(const QString& message, int type, QWidget* parent,
                                 const QString& title = kTitle) {
    return std::make_unique<cmsgbox>(message, type, title, std::nullopt, std::nullopt, true, 0, parent);
}

// Looks the button up by object name because its caption changes with the button set.
QPushButton* button(cmsgbox& box, int i) {
    return box.findChild<QPushButton*>(kButtons[i]);
}

// The copied text separates its lines with a bare carriage return, character 13. It also ends with
// one, so the last entry of the list is empty.
QStringList clipboardLines() {
    return QGuiApplication::clipboard()->text().split(QChar(13));
}

} // namespace

class MsgBoxWindow : public MessagesFixture {};

TEST_F(MsgBoxWindow, EveryButtonOfEverySetReturnsItsCodeByMouseAndKeyboard) {
    for (int set = 0; set < 8; ++set) {
        const QList<MsgBoxButton> buttons = msgBoxButtons(set);
        for (int i = 0; i < buttons.size(); ++i) {
            for (const int way : {0, 1, 2}) { // mouse, Enter, Space
                for (const int sign : {1, -1}) {
                    // The sign applies to the whole sum: set 4 gives 20 or -20. Adding 16 also
                    // keeps set 0 lockable, since -16 differs from 16 while -0 would be plain 0.
                    const int type = sign * (set + 16);
                    // A new box for each combination, because an answer hides the box and fixes
                    // its ReturnValue.
                    auto box = makeBox(QStringLiteral("Mensagem"), type, main.get());
                    showActive(box.get());
                    ASSERT_TRUE(button(*box, i)->isVisible());
                    if (way == 0) {
                        // A locked box gets no Escape here: the mouse must work without releasing
                        // the keyboard.
                        QTest::mouseClick(button(*box, i), Qt::LeftButton);
                    } else {
                        if (sign < 0)
                            press(box.get(), Qt::Key_Escape); // releases the keyboard
                        // The type asks for no other default, so the focus starts on the first
                        // button and i Tabs reach button i.
                        for (int t = 0; t < i; ++t)
                            press(box.get(), Qt::Key_Tab);
                        // Fatal and before the key, so a wrong tab order is reported as such and
                        // not as a wrong answer.
                        ASSERT_EQ(QApplication::focusWidget(), button(*box, i)) << type << " " << i;
                        press(box.get(), way == 1 ? Qt::Key_Return : Qt::Key_Space);
                    }
                    EXPECT_EQ(box->ReturnValue(), buttons[i].result)
                        << "type " << type << " button " << i << " way " << way;
                    EXPECT_FALSE(box->isVisible());
                }
            }
        }
        // Hidden buttons stay hidden.
        auto box = makeBox(QStringLiteral("x"), set, main.get());
        // Covers the positions the set does not use: a set with two buttons checks just pbThird,
        // and one with three checks nothing.
        for (int i = buttons.size(); i < 3; ++i)
            EXPECT_TRUE(button(*box, i)->isHidden()) << set;
    }
}

// In 4 + 32 + 256 the 4 selects Sim and Não, the 32 the question icon and the 256 the second
// button as default. Enter therefore answers 7, which is IDNO.
TEST_F(MsgBoxWindow, QuestionWithSecondDefaultStartsOnNao) {
    auto box = makeBox(QStringLiteral("Confirma a compatibilização?"), 4 + 32 + 256, main.get());
    showActive(box.get());
    EXPECT_EQ(button(*box, 0)->text(), QStringLiteral("&Sim"));
    EXPECT_EQ(button(*box, 1)->text(), QStringLiteral("&Não"));
    EXPECT_EQ(box->DefaultButton(), button(*box, 1));
    EXPECT_EQ(QApplication::focusWidget(), button(*box, 1));
    EXPECT_EQ(box->findChild<QLabel*>("imgIcon")->property("iconFile").toString(),
              QStringLiteral("IconQuestion.png"));
    // Centres are whole pixels, so a total offset of up to 2 is accepted.
    EXPECT_LE((box->geometry().center() - main->frameGeometry().center()).manhattanLength(),
              2); // centred on the main window
    press(box.get(), Qt::Key_Return);
    EXPECT_EQ(box->ReturnValue(), 7);
}

TEST_F(MsgBoxWindow, DefaultButtonTakesTheFocusAndEnter) {
    const struct {
        // 256 asks for the second button, 512 for the third, and both together also give the
        // third. A default the set does not have falls back to the first button: 512 with the two
        // buttons of set 1 gives IDOK.
        int type;
        int result; // of Enter (after Escape for a locked box)
    } cases[] = {
        {4 + 32 + 256, IDNO}, {3 + 512, IDCANCEL},  {2 + 256, IDRETRY},     {2 + 512 + 256, IDIGNORE},
        {7 + 512, IDRETRY},   {256, IDOK},          {-(3 + 512), IDCANCEL}, {-(4 + 256), IDNO},
        {-(1 + 512), IDOK},   {-(5 + 16), IDRETRY},
    };
    for (const auto& c : cases) {
        auto box = makeBox(QStringLiteral("Mensagem"), c.type, main.get());
        showActive(box.get());
        // Without this Escape, Enter would be swallowed by the locked box and ReturnValue would
        // stay 0.
        if (c.type < 0)
            press(box.get(), Qt::Key_Escape);
        press(box.get(), Qt::Key_Return);
        EXPECT_EQ(box->ReturnValue(), c.result) << c.type;
    }
}

TEST_F(MsgBoxWindow, LockedBoxIgnoresTheKeyboardUntilEscape) {
    auto box = makeBox(QStringLiteral("Erro grave"), -16, main.get());
    showActive(box.get());
    EXPECT_FALSE(box->pLiberado());
    QWidget* invisible = box->findChild<QPushButton*>("pbInvisible");
    // While the box is locked the focus rests on this extra button, so keys do not reach a button
    // that answers.
    EXPECT_EQ(QApplication::focusWidget(), invisible);
    // Return comes again at the end to show that Tab and Right did not quietly move the focus to a
    // real button.
    for (int key :
         {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_Tab, Qt::Key_Right, Qt::Key_Return}) {
        press(box.get(), key);
        EXPECT_TRUE(box->isVisible()) << key;
        EXPECT_EQ(QApplication::focusWidget(), invisible) << key;
    }
    press(box.get(), Qt::Key_O, Qt::AltModifier); // the access key is a keyboard move too
    QTest::qWait(200);                            // an accepted access key would click after a short delay
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->ReturnValue(), 0);

    press(box.get(), Qt::Key_Escape);
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->pLiberado());
    // Disabled on release, so Tab can no longer lead back to it; the focus goes to the default
    // button.
    EXPECT_FALSE(invisible->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), button(*box, 0));
    press(box.get(), Qt::Key_Return);
    EXPECT_EQ(box->ReturnValue(), 1);
    EXPECT_FALSE(box->isVisible());

    // Once released, the access key works.
    auto other = makeBox(QStringLiteral("Erro grave"), -(4 + 16), main.get());
    showActive(other.get());
    press(other.get(), Qt::Key_Escape);
    // The N comes from the caption "&Não", where & marks the access key.
    press(other.get(), Qt::Key_N, Qt::AltModifier);
    QTest::qWait(200);
    EXPECT_EQ(other->ReturnValue(), 7);
}

TEST_F(MsgBoxWindow, LockedBoxStillTakesTheMouse) {
    auto box = makeBox(QStringLiteral("Erro grave"), -(3 + 16), main.get());
    showActive(box.get());
    QTest::mouseClick(button(*box, 2), Qt::LeftButton);
    // 2 is IDCANCEL, the third button of set 3, reached with no Escape before.
    EXPECT_EQ(box->ReturnValue(), 2);
    EXPECT_FALSE(box->isVisible());
}

// In a locked box the real buttons refuse the focus. Each accepts it just while the pointer is
// over it, which lets a click work without opening a way in for the keyboard.
TEST_F(MsgBoxWindow, PointerOverAButtonLetsItTakeTheFocus) {
    auto box = makeBox(QStringLiteral("Erro grave"), -(1 + 16), main.get());
    showActive(box.get());
    // The pointer's entering and leaving, as the window system reports them.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), button(*box, 1)->mapToGlobal(QPointF(10, 10)));
    // sendEvent delivers at once, so the new state can be checked without running the event loop.
    QCoreApplication::sendEvent(button(*box, 1), &enter);
    EXPECT_TRUE(box->pMouse());
    EXPECT_EQ(button(*box, 1)->focusPolicy(), Qt::StrongFocus);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button(*box, 1), &leave);
    EXPECT_FALSE(box->pMouse());
    EXPECT_EQ(button(*box, 1)->focusPolicy(), Qt::NoFocus);
    // With the pointer gone, Tab must leave the focus where the lock keeps it.
    press(box.get(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), box->findChild<QPushButton*>("pbInvisible"));
}

TEST_F(MsgBoxWindow, OnlyAButtonClosesTheWindow) {
    auto box = makeBox(QStringLiteral("Pergunta"), 4 + 32, main.get());
    showActive(box.get());
    // This box is not locked, so Escape has nothing to release, and it must not count as a cancel
    // either.
    press(box.get(), Qt::Key_Escape);
    EXPECT_TRUE(box->isVisible());
    // The box has to refuse the close request: closing without an answer would leave the caller
    // with 0.
    box->close();
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->ReturnValue(), 0);

    const Qt::WindowFlags f = box->windowFlags();
    EXPECT_FALSE(f & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(f & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(f & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(box->isModal());
    EXPECT_GE(box->minimumWidth(), 240);
}

TEST_F(MsgBoxWindow, CopyKeysPutTheSevenLineTextOnTheClipboard) {
    const struct {
        QString message;
        // A message of 35 or 10 characters sets the length itself, while one of 5 or none gets 25
        // dashes.
        int dashes; // -1: as many as the longest broken segment
    } cases[] = {
        {QString(35, u'a'), 35}, {QString(10, u'a'), 10},  {QString(5, u'a'), 25},
        {QString(), 25},         {QString(600, u'a'), -1},
    };
    // Alternates the two copy keys from case to case, starting with Ctrl+C and followed by
    // Ctrl+Insert.
    int n = 0;
    for (const auto& c : cases) {
        auto box = makeBox(c.message, 64, main.get());
        showActive(box.get());
        // Keeps the text of the previous case from passing for this one if the key copies nothing.
        QGuiApplication::clipboard()->clear();
        press(box.get(), (n++ % 2) ? Qt::Key_Insert : Qt::Key_C, Qt::ControlModifier);
        const QStringList lines = clipboardLines();
        const QStringList segs = box->displayedMessage().split(QChar(13));
        const int k = static_cast<int>(segs.size()); // the message's own lines
        // With k message lines the text has dashes, title, dashes, the k lines, dashes, captions
        // and dashes. That makes 6 + k entries, plus the empty one after the final return. Fatal
        // because the checks that follow index into the list.
        ASSERT_EQ(lines.size(), 7 + k) << c.message.size();
        EXPECT_EQ(lines.last(), QString());
        EXPECT_EQ(lines.mid(3, k), segs);
        int expected = c.dashes;
        if (expected < 0) {
            // The 600 characters must have been broken, or the case would not test the longest
            // segment.
            EXPECT_GT(k, 1);
            expected = 0;
            for (const QString& s : segs)
                expected = std::max(expected, static_cast<int>(s.size()));
        }
        // The positions of the dash lines; for a one-line message they are 0, 2, 4 and 6.
        for (int i : {0, 2, 3 + k, 5 + k})
            EXPECT_EQ(lines[i], QString(expected, u'-')) << c.message.size();
        EXPECT_EQ(box->LenMessage(), expected);
        EXPECT_EQ(lines[1], kTitle);
        EXPECT_EQ(lines[4 + k], QStringLiteral("Ok"));
        EXPECT_TRUE(box->isVisible());
    }

    auto yesNo = makeBox(QStringLiteral("Continuar?"), 4 + 32, main.get());
    showActive(yesNo.get());
    press(yesNo.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboardLines().value(3), QStringLiteral("Continuar?"));
    // Entry 4 + k with k = 1. The captions are copied without their & and joined by " - ".
    EXPECT_EQ(clipboardLines().value(5), QStringLiteral("Sim - Não"));
}

TEST_F(MsgBoxWindow, LaysItselfOutToTheText) {
    QString longLine;
    for (int i = 0; i < 40; ++i)
        longLine += QStringLiteral("palavra%1 ").arg(i);
    auto box = makeBox(QStringLiteral("Primeira linha") + QChar(13) + longLine, 48, main.get());
    const MsgBoxLayoutResult& r = box->layoutResult();
    // The width limit is qRound(0.9 * 600) = 540, less 58 + 18 = 76, which leaves 464 pixels for a
    // line of text.
    EXPECT_EQ(r.maxLineWidth, qRound(0.9 * 600) - (58 + 18));
    // The message brings two lines of its own, so more than two means that the long one was
    // broken.
    EXPECT_GT(r.lineCount, 2);

    // Measured with the editor's real font, so the breaks are checked against what will be drawn.
    const QFontMetrics fm(box->findChild<QPlainTextEdit*>("edtMessage")->font());
    for (const QString& seg : box->displayedMessage().split(QChar(13)))
        EXPECT_LT(fm.horizontalAdvance(seg), r.maxLineWidth);
    // The layout result must be what the widgets really got, not just a calculation.
    EXPECT_EQ(box->size(), r.window);
    EXPECT_LE(box->width(), qRound(0.9 * 600));
    EXPECT_EQ(box->findChild<QPlainTextEdit*>("edtMessage")->geometry(), r.message);
    EXPECT_EQ(button(*box, 0)->geometry(), r.buttons[0]);
    // displayedMessage separates lines with character 13, whereas QPlainTextEdit returns its
    // blocks separated by character 10.
    EXPECT_EQ(box->findChild<QPlainTextEdit*>("edtMessage")->toPlainText(),
              QString(box->displayedMessage()).replace(QChar(13), QChar(10)));

    // A huge message lays out and keeps every character.
    const QString huge = QStringLiteral("0123456789").repeated(10000);
    // 100000 digits without a blank, so lines have to be broken inside the word. Taking the added
    // returns out again must give back the exact message.
    auto big = makeBox(huge, 16, main.get());
    EXPECT_EQ(big->displayedMessage().remove(QChar(13)), huge);
    EXPECT_LE(big->width(), qRound(0.9 * 600));

    auto plain = makeBox(QStringLiteral("Sem ícone"), 0, main.get());
    EXPECT_TRUE(plain->findChild<QLabel*>("imgIcon")->isHidden());
    EXPECT_EQ(plain->findChild<QPlainTextEdit*>("edtMessage")->x(), 14);
    auto info = makeBox(QStringLiteral("Valor não encontrado."), 64, main.get());
    EXPECT_FALSE(info->findChild<QLabel*>("imgIcon")->pixmap().isNull()); // loaded from SystemDir + Icos
}

// Tabs, wide and narrow letters and accents are where a measured width and a drawn width can drift
// apart. The test reads the lines the editor has really laid out and compares them with the
// calculated layout.
TEST_F(MsgBoxWindow, EveryDrawnLineFitsTheMessageArea) {
    const QString messages[] = {
        QStringLiteral("Nome:\tvalor\tmais um valor\t!"),
        QStringLiteral("\t\t\tx\ty") + QChar(13) + QStringLiteral("ab\tcd"),
        QStringLiteral("WWWWWWWWWWiiiiiiiiiiiiiiiiiiii").repeated(12),
        QStringLiteral("Coluna\t").repeated(30),
        QStringLiteral("Ação concluída: é, ç, ã, õ, ü — ") +
            QString::fromUtf8("\xF0\x9F\x98\x80").repeated(3),
    };
    for (const QString& m : messages) {
        auto box = makeBox(m, 64, main.get());
        auto* edt = box->findChild<QPlainTextEdit*>("edtMessage");
        // Showing the box and running the event loop gives the text blocks their final line layout
        // before it is read.
        box->show();
        QApplication::processEvents();
        // The document keeps its margin on both sides, so the text has that much less than the
        // editor's width.
        const qreal room = edt->width() - 2 * edt->document()->documentMargin();
        int lines = 0;
        for (QTextBlock b = edt->document()->firstBlock(); b.isValid(); b = b.next()) {
            ASSERT_NE(b.layout(), nullptr);
            // Counts the drawn lines over all blocks. If the editor wrapped a line again by
            // itself, the total would exceed lineCount. The half pixel allows for fractional text
            // widths.
            for (int i = 0; i < b.layout()->lineCount(); ++i, ++lines)
                EXPECT_LE(b.layout()->lineAt(i).naturalTextWidth(), room + 0.5) << m.toStdString();
        }
        EXPECT_EQ(lines, box->layoutResult().lineCount) << m.toStdString();
        // Returns are removed on both sides because those added by the layout look the same as the
        // message's own.
        EXPECT_EQ(box->displayedMessage().remove(QChar(13)),
                  m.simplified().isEmpty() ? m : QString(m).remove(QChar(13)));
        box->hide();
    }
}

TEST_F(MsgBoxWindow, FontFallsBackWhenUnknownOrRefused) {
    const QFont designed = cmsgbox::designedFont();
    QString other; // an installed family other than the designed one
    // Takes the first usable family, but a later one whose name starts with "DejaVu" replaces it.
    // Private families are skipped.
    for (const QString& f : QFontDatabase::families())
        if (f != designed.family() && !QFontDatabase::isPrivateFamily(f) && QFontDatabase::hasFamily(f) &&
            QFont(f).family() == f && (other.isEmpty() || f.startsWith(QLatin1String("DejaVu"))))
            other = f;
    // The machine needs a second installed family; without one the case with a known font has
    // nothing to use.
    ASSERT_FALSE(other.isEmpty());
    const struct {
        std::optional<QString> font;
        // Size and family are judged separately: an unknown family still gets its 14 points, and a
        // known one with size 0 keeps its name. Zero, negative, huge and NaN sizes fall back to
        // the designed size.
        std::optional<double> size;
        bool bold;
        QString family;
        double points;
    } cases[] = {
        {std::nullopt, std::nullopt, true, designed.family(), designed.pointSizeF()},
        {QStringLiteral("Fonte Que Não Existe"), 14.0, false, designed.family(), 14.0},
        {other, 0.0, true, other, designed.pointSizeF()},
        {std::nullopt, -8.0, true, designed.family(), designed.pointSizeF()},
        {std::nullopt, 100000.0, true, designed.family(), designed.pointSizeF()},
        {std::nullopt, std::nan(""), true, designed.family(), designed.pointSizeF()},
    };
    for (const auto& c : cases) {
        // The box is never shown, so the font must already be in place when the constructor
        // returns.
        cmsgbox box(QStringLiteral("Texto"), 0, kTitle, c.font, c.size, c.bold, 3, main.get());
        const QFont f = box.findChild<QPlainTextEdit*>("edtMessage")->font();
        EXPECT_EQ(f.family(), c.family);
        EXPECT_DOUBLE_EQ(f.pointSizeF(), c.points);
        EXPECT_EQ(f.bold(), c.bold);
        EXPECT_EQ(box.font(), f); // the window measures in the message font
        EXPECT_EQ(box.eventId(), 3);
    }
}
