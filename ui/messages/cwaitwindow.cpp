/*
 * Shows a message in a text box and sizes the window around it, with an optional running time
 * behind the text. setMessage and startClock go through applyText with fitting on; a tick goes
 * through it with fitting off, so the window keeps its size while the time changes. startClock
 * builds on presult, so the message has to be set first. Once the window has been active, losing
 * activation closes it, and closing deletes it.
 */
#include "cwaitwindow.h"

#include "core/helpers.h"
#include "waitwindowlayout.h"

#include <QApplication>
#include <QEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

namespace ajustor {

namespace {
QString clockSuffix(qint64 elapsedMs) {
    return QStringLiteral(" (") + SecToStr(static_cast<double>(elapsedMs) / 1000.0) + QLatin1Char(')');
}
} // namespace

CWaitWindow::CWaitWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("CWaitWindow"));
    setWindowTitle(QStringLiteral("Resultados"));
    // close() also destroys the object, so a pointer kept elsewhere has to notice the deletion, as
    // QPointer does.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);

    box_ = new QPlainTextEdit(this);
    box_->setObjectName(QStringLiteral("edtResult"));
    box_->setReadOnly(true);
    box_->setLineWrapMode(QPlainTextEdit::NoWrap);
    box_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box_->setFrameShape(QFrame::Box);
    box_->setFrameShadow(QFrame::Plain);
    box_->setLineWidth(1);
    box_->document()->setDocumentMargin(1);
    box_->setFocusPolicy(Qt::NoFocus);
    box_->setFont(QFont(QStringLiteral("Tahoma"), 8));
    box_->move(5, 5);
    // Black text also while disabled.
    QPalette p = box_->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::Text, Qt::black);
    box_->setPalette(p);
    box_->setEnabled(false);
}

CWaitWindow::~CWaitWindow() = default;

void CWaitWindow::setColours(const QColor& window, const QColor& box) {
    QPalette wp = palette();
    wp.setColor(QPalette::Window, window);
    setPalette(wp);
    QPalette bp = box_->palette();
    // The box starts out disabled and then draws from the Disabled group, so setting the active
    // colour alone would not show.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        bp.setColor(group, QPalette::Base, box);
    box_->setPalette(bp);
}

void CWaitWindow::applyText(const QString& text, bool fit) {
    box_->setPlainText(text);
    if (!fit)
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int available = screen ? screen->availableGeometry().height() : 0;
    const FontTextMetrics metrics(box_->font());
    const WaitWindowLayout layout = layoutWaitWindow(waitWindowLines(text), metrics, available,
                                                     style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    box_->resize(layout.box);
    resize(layout.window);
    if (layout.scrolls) {
        // Enabled, so that the user can scroll it.
        box_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box_->setEnabled(true);
    }
}

void CWaitWindow::setMessage(const QString& text) {
    presult = text;
    applyText(text, true);
}

void CWaitWindow::startClock() {
    clock_.start();
    // Sized for the text with its suffix, the widest the first minutes get.
    applyText(presult + clockSuffix(0), true);
    // Made once and reused: a second call restarts the count, and a second connection would run
    // tick twice per timeout.
    if (!timer_) {
        timer_ = new QTimer(this);
        timer_->setObjectName(QStringLiteral("cTimer"));
        timer_->setInterval(1000);
        connect(timer_, &QTimer::timeout, this, &CWaitWindow::tick);
    }
    timer_->start();
}

void CWaitWindow::tick() {
    // setPlainText puts the view back at the top, so the user's scroll position is saved and
    // restored around it.
    const int scroll = box_->verticalScrollBar()->value();
    applyText(presult + clockSuffix(clock_.elapsed()), false);
    box_->verticalScrollBar()->setValue(scroll);
}

QString CWaitWindow::shownText() const {
    return box_->toPlainText();
}

// A deactivation before the first activation is ignored, so a notice shown without focus stays
// open. The zero timer puts the close off until this event has been handled.
bool CWaitWindow::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate)
        wasActive_ = true;
    else if (e->type() == QEvent::WindowDeactivate && wasActive_)
        QTimer::singleShot(0, this, &QWidget::close);
    return QWidget::event(e);
}

} // namespace ajustor
