/*
 * Turns a message and a dialog type into rectangles without touching a window. In compute each
 * stage feeds the next: unify the line ends, break lines too wide for the main window, size the
 * message area to the widest piece, derive the window's size and the buttons' top from it, then
 * centre the button row. The distances between parts come from the designed geometry, so a change
 * there shifts the whole result.
 */
#include "msgboxlayout.h"

#include "msgboxstyle.h"

#include <algorithm>
#include <cmath>

namespace ajustor {

namespace {

constexpr QChar CR(13);
constexpr QChar LF(10);

// The small allowance absorbs floating-point noise: 120.0000001 stays 120, while 120.2 becomes
// 121.
int roundUp(double w) {
    return static_cast<int>(std::ceil(w - 1e-6));
}

/// Length of the character starting at i (a surrogate pair is one character).
qsizetype charLength(QStringView s, qsizetype i) {
    return (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) ? 2 : 1;
}

} // namespace

// The gaps are derived from these rectangles: right margin 330 - (58 + 254) = 18, bottom margin
// 104 - (66 + 26) = 12, text and icon gap 66 - (14 + 32) = 20, button gap 168 - (78 + 84) = 6.
MsgBoxGeometry MsgBoxGeometry::designed() {
    MsgBoxGeometry g;
    g.window = QSize(330, 104);
    g.icon = QRect(14, 14, 32, 32);
    g.message = QRect(58, 14, 254, 32);
    g.firstButton = QRect(78, 66, 84, 26);
    g.secondButtonLeft = 168;
    g.margin = 2;
    g.minimumWidth = 240;
    return g;
}

QString MsgBoxLayout::normalise(const QString& message) {
    QString out;
    out.reserve(message.size());
    for (qsizetype i = 0; i < message.size(); ++i) {
        const QChar c = message[i];
        if (c == LF) {
            // LF CR -> CR (the CR is copied on the next turn); lone LF -> CR.
            if (i + 1 < message.size() && message[i + 1] == CR)
                continue;
            out += CR;
        } else {
            out += c;
        }
    }
    return out;
}

MsgBoxLayoutResult MsgBoxLayout::compute(const MsgBoxLayoutInput& in, const TextMetrics& metrics) const {
    MsgBoxLayoutResult r;
    const int R = rightMargin();
    const int innerMargins = 6 * g_.margin;

    // Without an icon the message takes the icon's place.
    const int messageLeft = in.hasIcon ? g_.message.left() : g_.icon.left();
    if (in.hasIcon)
        r.icon = g_.icon;
    // With a main window 1000 wide and an icon, 900 - (58 + 18) = 824; without one, 900 - (14 +
    // 18) = 868.
    const int wmax = static_cast<int>(std::lround(0.9 * in.mainWindowWidth)) - (messageLeft + R);
    r.maxLineWidth = wmax;

    QString text = normalise(in.message);
    // The closing carriage return makes even an empty message count as one line, and it shields
    // spaces at the end of the text from the trim below.
    if (!trimSpaces(text).endsWith(CR))
        text += CR;
    const QString body = trimSpaces(text);

    int greatest = 0;
    int len = 0;
    int lines = 0;
    QString shown;
    shown.reserve(body.size() + 16);

    qsizetype start = 0;
    while (start < body.size()) {
        qsizetype end = body.indexOf(CR, start);
        if (end < 0)
            end = body.size();
        const QStringView line = QStringView(body).mid(start, end - start);
        start = end + 1;

        if (lines > 0)
            shown += CR;
        const int w = metrics.textWidth(line.toString()) + innerMargins;
        // A line no wider than the area so far already fits, so it is copied without breaking.
        if (w > greatest) {
            if (w > wmax) {
                // Walk the characters; one that would bring the segment to
                // Wmax (margins included) starts the next segment. Every
                // segment keeps at least one character.
                qsizetype segStart = 0;
                double run = 0;
                for (qsizetype i = 0; i < line.size();) {
                    const qsizetype n = charLength(line, i);
                    const double cw = metrics.charWidth(line.mid(i, n));
                    // With 8-pixel characters, margins of 12 and wmax 824, the 102nd character
                    // gives 816 + 12 = 828 and breaks; the segment keeps 101 characters.
                    if (i > segStart && run + cw + innerMargins >= wmax) {
                        const QStringView seg = line.mid(segStart, i - segStart);
                        shown += seg;
                        shown += CR;
                        ++lines;
                        // The area takes the segment's drawn width: the sum of
                        // rounded character widths can fall short of it.
                        greatest =
                            std::max(greatest, std::max(roundUp(run), metrics.textWidth(seg.toString())) +
                                                   innerMargins);
                        len = std::max(len, static_cast<int>(i - segStart));
                        segStart = i;
                        run = 0;
                    }
                    run += cw;
                    i += n;
                }
                // The last piece must fit the area as well, or it would be cut.
                const QStringView tail = line.mid(segStart);
                greatest = std::max(greatest, std::max(roundUp(run), metrics.textWidth(tail.toString())) +
                                                  innerMargins);
                shown += tail;
            } else {
                greatest = w;
                len = std::max(len, static_cast<int>(line.size()));
                shown += line;
            }
        } else {
            shown += line;
        }
        ++lines;
    }

    r.displayText = shown;
    r.lineCount = lines;
    r.greatestWidth = greatest;

    const QRect msg(messageLeft, g_.message.top(), greatest, metrics.lineHeight() * lines + innerMargins);
    r.message = msg;

    const int needed = messageLeft + greatest + R;
    int width = needed > g_.window.width() ? needed : g_.window.width() - (in.hasIcon ? 0 : g_.icon.width());
    width = std::max(width, g_.minimumWidth);

    int top;
    if (msg.height() + textGap() > g_.icon.height() || !in.hasIcon)
        top = msg.top() + msg.height() + textGap();
    else
        top = g_.icon.top() + g_.icon.height() + iconGap();
    r.window = QSize(width, top + g_.firstButton.height() + bottomMargin());

    const int n = static_cast<int>(msgBoxButtons(in.dialogType).size());
    const int bw = g_.firstButton.width();
    // Three buttons take 3 * 84 + 2 * 6 = 264, so in a window 330 wide the row starts at 33.
    const int row = n * bw + (n - 1) * buttonGap();
    int left = (width - row) / 2;
    for (int i = 0; i < n; ++i) {
        r.buttons.append(QRect(left, top, bw, g_.firstButton.height()));
        left += bw + buttonGap();
    }

    const int captionLength = static_cast<int>(trimSpaces(in.caption).size());
    // A longest line of 40 beats a caption of 30 and gives 40; a line of 5 with a caption of 8
    // gives the floor of 25.
    r.lenMessage = len > captionLength ? len : std::max(captionLength, 25);
    return r;
}

} // namespace ajustor
