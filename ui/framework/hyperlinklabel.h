#pragma once
// Hyperlink label: hand pointer, underline and highlight colour on hover,
// and a click that opens the lookup of a linked text box. An access key
// (Alt and a letter of the caption) clicks it as the mouse does.

#include "ccontrol.h"

#include <QColor>
#include <QLabel>
#include <QPointer>

namespace ajustor {

class hyperlinklabel : public QLabel, public ccontrol {
    Q_OBJECT
    Q_PROPERTY(QString HighlightColor MEMBER HighlightColor)
    Q_PROPERTY(QColor DefaultForeColor MEMBER DefaultForeColor)
    Q_PROPERTY(QVariant TextboxLookupLinked READ TextboxLookupLinked WRITE setTextboxLookupLinked)
public:
    explicit hyperlinklabel(QWidget* parent = nullptr, const QString& name = QString(),
                            const QString& caption = QString());

    /// "r, g, b"; empty until start-up, which gives it the label's colour.
    QString HighlightColor;
    QColor DefaultForeColor;

    /// The object path of a lookup text box before start-up, the object after.
    QVariant TextboxLookupLinked() const { return linked_; }
    void setTextboxLookupLinked(const QVariant& v) { linked_ = v; }
    QObject* linkedTextBox() const { return linked_.value<QObject*>(); }

    /// The caption as written (the access-key marker is for display only).
    QString caption() const;
    void setCaption(const QString& text);
    QChar accessKey() const { return accessKey_; }
    /// The letter underlined in the caption; Alt with it runs the click.
    /// Without it in the caption the label has no access key.
    void setAccessKey(QChar key);

    bool Init() override;
    void MouseEnter() override;
    void MouseLeave() override;
    void Click() override;
    /// The colour ("r, g, b") becomes the label's colour, highlight and default.
    Q_INVOKABLE void changeforecolor(const QString& strRGB);

    QColor foreColor() const;
    void setForeColor(const QColor& c);
    bool isHovered() const { return hovered_; }

protected:
    bool event(QEvent* e) override;

private:
    QVariant linked_;
    QChar accessKey_;
    bool hovered_ = false;
};

} // namespace ajustor
