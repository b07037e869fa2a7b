/*
 * Shows a modal message with up to three buttons and returns the result of the one chosen. The
 * constructor does the preparation through setUp: it creates the controls, fills the buttons with
 * their results and captions, and applies the sizes that MsgBoxLayout computes. run() then waits
 * until choose() records a result and ends the dialog. A negative dialog type starts with the
 * keyboard locked on an invisible button; Escape releases it, and applyFocusRules turns the
 * current flags into focus policies.
 */
#include "cmsgbox.h"

#include "msgboxcopytext.h"
#include "msgboxstyle.h"
#include "core/appcontext.h"
#include "core/msgbox.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <cmath>

namespace ajustor {

namespace {

constexpr double kMaxFontSize = 127.0;

// Falls back from the main widget to the primary screen, and to 800 when there is neither, so the
// layout gets a width in each case.
int mainWindowWidth() {
    if (AppContext* app = Ajustor(); app && app->mainWidget())
        return app->mainWidget()->width();
    if (QScreen* s = QGuiApplication::primaryScreen())
        return s->availableGeometry().width();
    return 800;
}

QString displayForm(QString text) {
    // The area shows one line per carriage return.
    text.replace(QChar(13), QChar(10));
    return text;
}

} // namespace

QFont cmsgbox::designedFont() {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(9);
    // Without the family the application's own font serves, and the 9 points have to be set again
    // on it.
    if (!QFontDatabase::hasFamily(f.family())) {
        f = QApplication::font();
        f.setPointSizeF(9);
    }
    return f;
}

// The window flags ask for a title but no close button, in line with reject() and closeEvent(),
// which leave the buttons as the way out.
cmsgbox::cmsgbox(const QString& message, int dialogType, const QString& title,
                 const std::optional<QString>& font, const std::optional<double>& size, bool bold,
                 int eventId, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      eventId_(eventId) {
    setObjectName(QStringLiteral("cmsgbox"));
    setUp(message, dialogType, title, font, size, bold);
}

cmsgbox::cmsgbox(const MsgBoxRequest& r, QWidget* parent)
    : cmsgbox(r.message, r.dialogType, r.title, r.font, r.size, r.bold, r.eventId, parent) {}

cmsgbox::~cmsgbox() = default;

// Meant to run once: it creates the child controls and appends to results_ and captions_, so a
// second call would double them.
void cmsgbox::setUp(QString message, int dialogType, const QString& title, const std::optional<QString>& font,
                    const std::optional<double>& size, bool bold) {
    const MsgBoxGeometry g = MsgBoxGeometry::designed();
    setModal(true);
    setMinimumWidth(g.minimumWidth);
    resize(g.window);

    imgIcon_ = new QLabel(this);
    imgIcon_->setObjectName(QStringLiteral("imgIcon"));
    imgIcon_->setGeometry(g.icon);
    imgIcon_->setScaledContents(true);

    edtMessage_ = new QPlainTextEdit(this);
    edtMessage_->setObjectName(QStringLiteral("edtMessage"));
    edtMessage_->setGeometry(g.message);
    edtMessage_->setReadOnly(true);
    // The text takes neither focus nor selection, so keys stay with the buttons; copying goes
    // through handleKey instead.
    edtMessage_->setFocusPolicy(Qt::NoFocus);
    edtMessage_->setTextInteractionFlags(Qt::NoTextInteraction);
    edtMessage_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edtMessage_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edtMessage_->setFrameShape(QFrame::NoFrame);
    edtMessage_->setLineWrapMode(QPlainTextEdit::NoWrap);
    edtMessage_->setBackgroundVisible(false);
    edtMessage_->viewport()->setAutoFillBackground(false);
    edtMessage_->document()->setDocumentMargin(3 * g.margin);

    // Three buttons exist whatever the dialog type, and the ones not needed are hidden later. The
    // gap between the first two is repeated: lefts of 10 and 100 would put the third at 190.
    static const char* names[3] = {"pbFirst", "pbSecond", "pbThird"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(names[i]));
        // Keeps QDialog from pressing a button on Enter by itself; handleKey decides that.
        b->setAutoDefault(false);
        b->setGeometry(g.firstButton.translated(i * (g.secondButtonLeft - g.firstButton.left()), 0));
        b->installEventFilter(this);
        connect(b, &QPushButton::clicked, this, [this, i] { choose(i); });
        buttons_[i] = b;
    }
    // Holds the focus while the keyboard is locked; nobody can see or click it.
    pbInvisible_ = new QPushButton(this);
    pbInvisible_->setObjectName(QStringLiteral("pbInvisible"));
    pbInvisible_->setAutoDefault(false);
    pbInvisible_->setFlat(true);
    pbInvisible_->setGeometry(0, 0, 0, 0);
    pbInvisible_->installEventFilter(this);
    edtMessage_->installEventFilter(this);

    // Non-numeric types already arrive as 0.
    message = MsgBoxLayout::normalise(message);

    // An unknown family or a refused size keeps the designed one. The window
    // takes the same font so that widths are measured in it.
    QFont f = designedFont();
    // Family and size are judged separately: an unknown family with size 12 gives the designed
    // family at 12 points. The finite test also refuses NaN.
    if (font && !font->trimmed().isEmpty() && QFontDatabase::hasFamily(font->trimmed()))
        f.setFamily(font->trimmed());
    if (size && std::isfinite(*size) && *size > 0 && *size <= kMaxFontSize)
        f.setPointSizeF(*size);
    f.setBold(bold);
    edtMessage_->setFont(f);
    setFont(f);

    // Laid out out of sight.
    pInit_ = true;
    move(x(), -10000);

    // Buttons, icon, default button and the keyboard lock.
    const QList<MsgBoxButton> set = msgBoxButtons(dialogType);
    // Only shown buttons add to results_ and captions_, so index i means the same button in
    // buttons_ and in both lists.
    for (int i = 0; i < 3; ++i) {
        if (i < set.size()) {
            buttons_[i]->setText(set[i].caption);
            buttons_[i]->setVisible(true);
            results_ << set[i].result;
            captions_ << set[i].caption;
        } else {
            buttons_[i]->setVisible(false);
        }
    }
    const QString iconFile = msgBoxIconFile(dialogType);
    const bool hasIcon = !iconFile.isEmpty();
    if (hasIcon) {
        QString dir;
        // With no application context the folder stays empty and the icon path is relative to the
        // working directory.
        if (AppContext* app = Ajustor())
            dir = app->SystemDir;
        imgIcon_->setPixmap(QPixmap(dir + QStringLiteral("Icos/") + iconFile));
        imgIcon_->setProperty("iconFile", iconFile);
    }
    imgIcon_->setVisible(hasIcon);
    const int defaultIndex = msgBoxDefaultButton(dialogType);
    defaultButton_ = buttons_[defaultIndex];
    const bool locked = dialogType < 0;
    // Must be set before applyFocusRules(), which reads it.
    pLiberado_ = !locked;
    applyFocusRules();
    if (!locked) {
        // A hidden default cannot take the focus; first in the tab order, it
        // passes it on to the first button.
        (defaultIndex < set.size() ? defaultButton_ : buttons_[0])->setFocus();
    } else {
        pbInvisible_->setFocus();
    }

    // Line breaking and sizes are plain arithmetic.
    const QString caption = title.isEmpty() ? windowTitle() : title;
    MsgBoxLayoutInput in;
    in.message = message;
    in.dialogType = dialogType;
    in.caption = caption;
    in.hasIcon = hasIcon;
    in.mainWindowWidth = mainWindowWidth();
    // Measured in the same font as the text box, so the computed line breaks match what is drawn;
    // the box itself does no wrapping.
    const FontTextMetrics metrics(f);
    edtMessage_->setTabStopDistance(metrics.tabStop());
    layout_ = MsgBoxLayout(g).compute(in, metrics);

    edtMessage_->setGeometry(layout_.message);
    edtMessage_->setPlainText(displayForm(layout_.displayText));
    resize(layout_.window);
    for (int i = 0; i < layout_.buttons.size() && i < 3; ++i)
        buttons_[i]->setGeometry(layout_.buttons[i]);

    if (!title.isEmpty())
        setWindowTitle(title);
    lenMessage_ = layout_.lenMessage;

    // Laid out: from now on the focus rules apply.
    pInit_ = false;
    applyFocusRules();
}

int cmsgbox::run() {
    exec();
    // Read from the member that choose() fills, which keeps its initial value if no button was
    // chosen.
    return returnValue_;
}

QString cmsgbox::copyText() const {
    return msgBoxCopyText(lenMessage_, windowTitle(), layout_.displayText, captions_);
}

// Sets policies from the flags as they are now, so it has to be called again after each change to
// pLiberado_ or pMouse_. The invisible button can take the focus exactly while the keyboard is
// locked.
void cmsgbox::applyFocusRules() {
    const Qt::FocusPolicy buttons = mayFocusButtons() ? Qt::StrongFocus : Qt::NoFocus;
    for (QPushButton* b : buttons_)
        b->setFocusPolicy(buttons);
    pbInvisible_->setFocusPolicy(pLiberado_ ? Qt::NoFocus : Qt::StrongFocus);
}

// Gives -1 for whatever is not one of the three buttons, the invisible one included; the key and
// event handlers use that to tell them apart.
int cmsgbox::buttonIndex(const QObject* o) const {
    for (int i = 0; i < 3; ++i)
        if (buttons_[i] == o)
            return i;
    return -1;
}

// Also runs on Escape when nothing is locked, and then just brings the focus back to the default
// button.
void cmsgbox::release() {
    pLiberado_ = true;
    pbInvisible_->setEnabled(false);
    applyFocusRules();
    // The default can be hidden, for example the third button in a set of two; the focus then goes
    // to the next control in the tab order.
    if (defaultButton_->isVisible() && defaultButton_->isEnabled())
        defaultButton_->setFocus(Qt::OtherFocusReason);
    else
        focusNextChild();
}

void cmsgbox::choose(int index) {
    // results_ holds entries for shown buttons only, so this also turns away the index of a hidden
    // one.
    if (index < 0 || index >= results_.size())
        return;
    returnValue_ = results_[index];
    // Set before done(), so that a close event raised while the dialog ends is let through by
    // closeEvent().
    closing_ = true;
    done(returnValue_);
}

// Returns true when the key is used up, which keeps it from the control; false lets it go on. Keys
// pass untouched while setUp is still laying out.
bool cmsgbox::handleKey(QObject* watched, QKeyEvent* e) {
    if (pInit_)
        return false;
    const int key = e->key();
    // Keys of the numeric pad carry an extra modifier; dropping it lets Ctrl+Insert copy from
    // there too. The exact comparison below leaves Ctrl+Shift+C alone.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (key == Qt::Key_Escape) {
        release();
        return true;
    }
    if ((key == Qt::Key_C || key == Qt::Key_Insert) && mods == Qt::ControlModifier) {
        QGuiApplication::clipboard()->setText(copyText());
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        // With the second button focused, Enter gives index 1 and returns results_[1]. A call from
        // keyPressEvent passes the window itself, which gives -1, so nothing is chosen.
        const int i = buttonIndex(watched);
        if (i >= 0 && static_cast<QWidget*>(watched)->hasFocus())
            choose(i);
        return true; // on pbInvisible (or anywhere else) these keys do nothing
    }
    if (key == Qt::Key_Right || key == Qt::Key_Down) {
        // The tab order skips controls whose policy is NoFocus, so the arrows follow
        // applyFocusRules without a check of their own.
        focusNextChild();
        return true;
    }
    if (key == Qt::Key_Left || key == Qt::Key_Up) {
        focusPreviousChild();
        return true;
    }
    return false;
}

bool cmsgbox::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        return handleKey(watched, static_cast<QKeyEvent*>(event));
    case QEvent::KeyRelease:
        // A button would click on the release of Space; the press decided already.
        return static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
    case QEvent::Shortcut:
        // An access key is a keyboard move to the button: refused while locked.
        return buttonIndex(watched) >= 0 && !mayFocusButtons();
    case QEvent::Enter:
        if (buttonIndex(watched) >= 0) {
            // Policies are worked out again as soon as the pointer enters a button, before a click
            // can arrive, and once more when it leaves.
            pMouse_ = true;
            applyFocusRules();
        }
        break;
    case QEvent::Leave:
        if (buttonIndex(watched) >= 0) {
            pMouse_ = false;
            applyFocusRules();
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void cmsgbox::keyPressEvent(QKeyEvent* event) {
    // Keys that reach the window itself (no control holds the focus).
    if (!handleKey(this, event))
        QDialog::keyPressEvent(event);
}

void cmsgbox::closeEvent(QCloseEvent* event) {
    // Only the buttons close the window.
    if (!closing_)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void cmsgbox::reject() {
    // Escape (and the system's close request) never close it.
}

// Brings the window back from y -10000, where setUp parked it. An area centred on (960, 540) and a
// window of 400 by 200 give (760, 440). A hidden main widget is passed over for the screen.
void cmsgbox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QRect area;
    if (AppContext* app = Ajustor(); app && app->mainWidget() && app->mainWidget()->isVisible())
        area = app->mainWidget()->frameGeometry();
    else if (QScreen* s = screen())
        area = s->availableGeometry();
    if (area.isValid())
        move(area.center() - QPoint(width() / 2, height() / 2));
}

} // namespace ajustor
