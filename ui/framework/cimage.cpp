/*
 * Loads a picture and paints it centred in the widget, at the largest size that keeps its
 * proportions; without a loaded picture nothing is painted.
 */
#include "cimage.h"

#include <QPainter>

namespace ajustor {

cimage::cimage(QWidget* parent, const QString& name)
    : QWidget(parent), ccontrol(this, Groups | ClickFromMouse) {
    setObjectName(name);
    setProperty("group", QString());
}

void cimage::setPicture(const QString& file) {
    picture_ = file;
    pixmap_ = file.isEmpty() ? QPixmap() : QPixmap(file);
    update();
}

QRect cimage::pictureRect() const {
    if (pixmap_.isNull())
        return {};
    // A 200 x 100 picture in a 100 x 100 frame becomes 100 x 50, drawn from y = 25.
    const QSize scaled = pixmap_.size().scaled(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
}

void cimage::paintEvent(QPaintEvent*) {
    if (pixmap_.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(pictureRect(), pixmap_);
}

} // namespace ajustor
