#pragma once
// Image button: a borderless container with a picture (Image), a caption
// (HyperLinkLabel) and a button behind them that takes the focus (cmdFocus).
// Clicking the picture or the caption, Enter/Space on the focus button, or
// the caption's access key runs the container's Click (and emits clicked())
// after the focused control committed its input (ccontrol::runCommand). The
// focus button draws a focus mark around the button while it has the focus.

#include "ccontrol.h"

#include <QPointer>
#include <QPushButton>

namespace ajustor {

class cimage;
class hyperlinklabel;

class cbuttonimage : public QWidget, public ccontrol {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(QString picture READ picture WRITE setPicture)
    Q_PROPERTY(QString enabledpicture MEMBER enabledpicture)
    Q_PROPERTY(QString disabledpicture MEMBER disabledpicture)
    Q_PROPERTY(bool TabStop MEMBER TabStop)
public:
    explicit cbuttonimage(QWidget* parent = nullptr, const QString& name = QString());

    QString enabledpicture;
    QString disabledpicture;
    /// Without a tab stop the focus button is removed at start-up.
    bool TabStop = true;

    /// The caption as written, without the access-key marker.
    QString caption() const;
    void setCaption(const QString& text);
    /// Alt with this letter of the caption clicks the button.
    void setAccessKey(QChar key);
    QString picture() const;
    void setPicture(const QString& file);
    /// Enables or disables the button and shows the matching picture.
    void setButtonEnabled(bool enabled);

    cimage* image() const { return image_; }
    hyperlinklabel* label() const { return label_; }
    QPushButton* focusButton() const { return focus_; }

    bool Init() override;
    void Click() override;

signals:
    void clicked();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void applyPicture();

    cimage* image_;
    hyperlinklabel* label_;
    QPointer<QPushButton> focus_;
};

} // namespace ajustor
