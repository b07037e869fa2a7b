/*
 * Builds a 420 by 172 frameless window with fixed child positions, which two sources then drive.
 * The window title drives the heading: setCaption changes the title, Qt sends WindowTitleChange,
 * and changeEvent copies the text into title_. The counter steps_ drives the bar: showprogress
 * advances it, then copies its range, value and visibility to progress_.
 */
#include "cprogressdialognew.h"

#include "ceditboxcontrol.h"
#include "core/appcontext.h"

#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>

namespace ajustor {

namespace {

QString pictureDir() {
    AppContext* app = Ajustor();
    return (app ? app->SystemDir : QString()) + QStringLiteral("Icos/");
}

QLabel* picture(QWidget* parent, const char* name, const QString& file, const QRect& frame) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(frame);
    l->setScaledContents(true); // stretched to its frame
    l->setPixmap(QPixmap(pictureDir() + file));
    l->setProperty("Picture", file);
    return l;
}

} // namespace

QString cprogressdialognew::defaultCaption() {
    return QStringLiteral("Aguarde o processo");
}

cprogressdialognew::cprogressdialognew(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("cprogressdialognew"));
    // A plain QWidget subclass paints its style sheet background and border only with this
    // attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#cprogressdialognew { background: #ffffff; border: 1px solid #5b6b7c; }"));
    setFixedSize(420, 172);

    image_ = picture(this, "Image", QStringLiteral("riroruveinformation.png"), QRect(14, 16, 48, 48));
    // One pixel in from the left, right and bottom edges, so the strip leaves the window's border
    // visible.
    strip_ = picture(this, "Cimage1", QStringLiteral("trechovantrel.png"), QRect(1, 150, 418, 21));

    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("Title"));
    title_->setWordWrap(true);
    title_->setGeometry(74, 12, 332, 24);
    QFont tf = title_->font();
    tf.setBold(true);
    // pointSizeF is -1 for a font sized in pixels; such a font gets 11 points, while 10 points
    // become 11.5.
    tf.setPointSizeF(tf.pointSizeF() > 0 ? tf.pointSizeF() * 1.15 : 11);
    title_->setFont(tf);

    message_ = new ceditboxcontrol(this);
    message_->setObjectName(QStringLiteral("Message"));
    message_->setGeometry(74, 38, 332, 76);
    message_->setFrameShape(QFrame::NoFrame);
    message_->setFocusPolicy(Qt::NoFocus);
    message_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    message_->viewport()->setAutoFillBackground(false);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("Progress"));
    progress_->setGeometry(74, 120, 332, 16);
    progress_->setTextVisible(false);
    progress_->setRange(0, steps_.maximum());
    progress_->setValue(0);
    progress_->setVisible(false);

    // Must follow the creation of title_, because the title change reaches changeEvent at once.
    setCaption(defaultCaption());
}

cprogressdialognew::~cprogressdialognew() = default;

void cprogressdialognew::showprogress(int maximum) {
    steps_.step(maximum);
    // The range goes first: QProgressBar ignores a value outside its current range.
    progress_->setRange(0, steps_.maximum());
    progress_->setValue(steps_.value());
    progress_->setVisible(steps_.visible());
}

void cprogressdialognew::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowTitleChange)
        title_->setText(windowTitle());
    QWidget::changeEvent(event);
}

} // namespace ajustor
