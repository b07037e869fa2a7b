#pragma once
// Image: the picture scaled to the frame, keeping its proportions.

#include "ccontrol.h"

#include <QPixmap>

namespace ajustor {

class cimage : public QWidget, public ccontrol {
    Q_OBJECT
    Q_PROPERTY(QString picture READ picture WRITE setPicture)
public:
    explicit cimage(QWidget* parent = nullptr, const QString& name = QString());
    QString picture() const { return picture_; }
    /// Loads a picture file; a missing file shows nothing.
    void setPicture(const QString& file);
    const QPixmap& pixmap() const { return pixmap_; }
    /// Where the picture is drawn inside the frame.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString picture_;
    QPixmap pixmap_;
};

} // namespace ajustor
