#pragma once
// The message box's own layout: measured distances of the designed window,
// text normalisation, line breaking against the widest line allowed, the
// window's size and the centred button row. Pure arithmetic over a
// TextMetrics; the window applies the result.

#include "textmetrics.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

namespace ajustor {

/// The designed layout of the window, as drawn before any text is known.
struct MsgBoxGeometry {
    QSize window;
    QRect icon;
    QRect message;
    QRect firstButton; // every button is as wide and high as this one
    int secondButtonLeft = 0;
    int margin = 0; // the message area's inner margin
    int minimumWidth = 0;

    /// The layout that the program's message window is drawn with.
    static MsgBoxGeometry designed();
};

struct MsgBoxLayoutInput {
    QString message;
    int dialogType = 0;
    QString caption; // the caption the window ends up with
    bool hasIcon = true;
    int mainWindowWidth = 0; // the program's main window
};

struct MsgBoxLayoutResult {
    QString displayText; // lines joined by carriage returns
    int lineCount = 0;
    int greatestWidth = 0;
    int maxLineWidth = 0; // Wmax
    int lenMessage = 0;   // dashes of the copy text
    QRect message;
    QRect icon; // empty when there is no icon
    QSize window;
    QList<QRect> buttons; // one per visible button, in order
};

class MsgBoxLayout {
public:
    explicit MsgBoxLayout(const MsgBoxGeometry& geometry) : g_(geometry) {}

    /// Line feeds before a carriage return fold into it; other line feeds
    /// become carriage returns.
    static QString normalise(const QString& message);

    MsgBoxLayoutResult compute(const MsgBoxLayoutInput& input, const TextMetrics& metrics) const;

    int rightMargin() const { return g_.window.width() - (g_.message.left() + g_.message.width()); }
    int bottomMargin() const { return g_.window.height() - (g_.firstButton.top() + g_.firstButton.height()); }
    int textGap() const { return g_.firstButton.top() - (g_.message.top() + g_.message.height()); }
    int iconGap() const { return g_.firstButton.top() - (g_.icon.top() + g_.icon.height()); }
    int buttonGap() const { return g_.secondButtonLeft - (g_.firstButton.left() + g_.firstButton.width()); }

private:
    MsgBoxGeometry g_;
};

} // namespace ajustor
