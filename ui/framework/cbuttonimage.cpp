#include "cbuttonimage.h"

#include "cimage.h"
#include "hyperlinklabel.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>

namespace ajustor {

namespace {
// The focus button: takes the focus and presses on Enter or Space, draws nothing.
class FocusButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent*) override {}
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
    : QWidget(parent), ccontrol(this, BusyGuard | Groups) {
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

    image_->on.Click = [this] { partClicked(); };
    label_->on.Click = [this] { partClicked(); };
    // The picture hovers the caption too.
    image_->installEventFilter(this);
    connect(focus_, &QPushButton::clicked, this, [this] {
        if (!isBusy() && isEnabled())
            Click();
    });
    setFocusProxy(focus_);
    watch(focus_);
}

QString cbuttonimage::caption() const {
    return label_->text();
}

void cbuttonimage::setCaption(const QString& text) {
    label_->setText(text);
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

void cbuttonimage::partClicked() {
    if (isBusy() || !isEnabled())
        return;
    Click();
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
