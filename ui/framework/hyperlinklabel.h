#pragma once
// Hyperlink label: hand pointer, underline and highlight colour on hover,
// and a click that opens the lookup of a linked text box.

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

    bool Init() override;
    void MouseEnter() override;
    void MouseLeave() override;
    void Click() override;
    /// The colour ("r, g, b") becomes the label's colour, highlight and default.
    Q_INVOKABLE void changeforecolor(const QString& strRGB);

    QColor foreColor() const;
    void setForeColor(const QColor& c);
    bool isHovered() const { return hovered_; }

private:
    QVariant linked_;
    bool hovered_ = false;
};

} // namespace ajustor
