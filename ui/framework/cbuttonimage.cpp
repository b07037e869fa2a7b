#include "cbuttonimage.h"

#include "cimage.h"
#include "hyperlinklabel.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>

namespace ajustor {

namespace {
// The focus button: takes the focus and presses on Enter or Space; it draws
// only a frame around the button while it has the focus, so the user sees
// where the keyboard is (the picture and the caption cover the rest).
class FocusButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!hasFocus())
            return;
        QPainter painter(this);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2, Qt::DotLine));
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    void keyPressEvent(QKeyEvent* e) override {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
            click();
            return;
        }
        QPushButton::keyPressEvent(e);
    }
};
} // namespace

cbuttonimage::cbuttonimage(QWidget* parent, const QString& name)
    : QWidget(parent), ccontrol(this, BusyGuard | Groups | Command) {
    setObjectName(name);
    setProperty("group", QString());
    setCursor(Qt::PointingHandCursor);
    focus_ = new FocusButton(this);
    focus_->setObjectName(QStringLiteral("cmdFocus"));
    focus_->setFlat(true);
    focus_->setAutoDefault(false);
    image_ = new cimage(this, QStringLiteral("Image"));
    label_ = new hyperlinklabel(this, QStringLiteral("HyperLinkLabel"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(image_);
    layout->addWidget(label_, 1);
    image_->setMinimumSize(16, 16);

    // The picture is no command of its own; the caption is one and has
    // committed the pending input before its click arrives here.
    image_->on.Click = [this] { runCommand(); };
    label_->on.Click = [this] {
        if (!isBusy() && isEnabled())
            Click();
    };
    // The picture hovers the caption too.
    image_->installEventFilter(this);
    connect(focus_, &QPushButton::clicked, this, [this] { runCommand(); });
    setFocusProxy(focus_);
    watch(focus_);
}

QString cbuttonimage::caption() const {
    return label_->caption();
}

void cbuttonimage::setCaption(const QString& text) {
    label_->setCaption(text);
}

void cbuttonimage::setAccessKey(QChar key) {
    label_->setAccessKey(key);
}

QString cbuttonimage::picture() const {
    return image_->picture();
}

void cbuttonimage::setPicture(const QString& file) {
    image_->setPicture(file);
}

void cbuttonimage::applyPicture() {
    if (disabledpicture.isEmpty() || !QFileInfo::exists(disabledpicture))
        return;
    image_->setPicture(isEnabled() ? enabledpicture : disabledpicture);
}

void cbuttonimage::setButtonEnabled(bool enabled) {
    setEnabled(enabled);
    applyPicture();
}

void cbuttonimage::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::EnabledChange && isInitialized())
        applyPicture();
}

bool cbuttonimage::Init() {
    if (isInitialized())
        return true;
    const bool ok = ccontrol::Init();
    label_->Init();
    image_->Init();
    enabledpicture = image_->picture();
    applyPicture();
    if (!TabStop) {
        setFocusProxy(nullptr);
        delete focus_.data();
        setFocusPolicy(Qt::NoFocus);
    } else if (focus_) {
        focus_->setGeometry(rect());
        focus_->lower();
    }
    return ok;
}

bool cbuttonimage::eventFilter(QObject* watched, QEvent* e) {
    if (watched == image_ && isEnabled()) {
        if (e->type() == QEvent::Enter)
            label_->MouseEnter();
        else if (e->type() == QEvent::Leave)
            label_->MouseLeave();
    }
    return QWidget::eventFilter(watched, e);
}

void cbuttonimage::Click() {
    ccontrol::Click();
    emit clicked();
}

void cbuttonimage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (focus_)
        focus_->setGeometry(rect());
}

} // namespace ajustor
