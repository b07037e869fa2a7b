/*
 * Tests the calculations behind WaitWindow without opening a window. resolveWaitWindow turns the
 * loosely typed arguments into a request with text, colours, font and waiting mode;
 * waitWindowLines splits a text into lines; layoutWaitWindow sizes the box and the window from
 * such lines. Fixed text metrics stand in for a real font, so the expected sizes can be worked out
 * by hand on any machine.
 */
#include "ui/messages/waitwindow.h"
#include "ui/messages/waitwindowlayout.h"
#include "waitwindow_args.h"

#include <gtest/gtest.h>

using namespace ajustor;
using ajustor::test::waitArgs;

namespace {

// 6 px a character; lines 13 px high.
class FakeMetrics : public TextMetrics {
public:
    // Width depends on the number of characters alone: "abc" is 18 px wide whatever the letters.
    int textWidth(const QString& text) const override { return 6 * static_cast<int>(text.size()); }
    double charWidth(QStringView) const override { return 6; }
    int lineHeight() const override { return 13; }
};

QStringList lines(int n, const QString& each = QStringLiteral("abc")) {
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << each;
    return out;
}

} // namespace

TEST(WaitWindowLayout, SizesFollowTheLinesUntilTheCap) {
    // The box is the widest line plus 10 px wide and 13 * (lines + 1) - 3 px high: "Aguarde..."
    // gives 10 * 6 + 10 = 70 by 23. 53 lines give 699, still below the cap of 700; 60 would give
    // 790, so the height stops at 700 and the width grows by 15 for the scroll bar. With 400 px
    // available the cap is 390, which leaves 10 for the window's border. An available height of 0
    // sets no limit of its own.
    struct Case {
        const char* what;
        QStringList lines;
        int available;
        QSize box;
        bool scrolls;
    } cases[] = {
        {"one line", {QStringLiteral("Aguarde...")}, 1000, {70, 23}, false},
        {"widest line counts",
         {QStringLiteral("ab"), QStringLiteral("abcdef"), QStringLiteral("a")},
         1000,
         {46, 49},
         false},
        {"exactly 700 px stays", lines(53), 1000, {28, 13 * 54 - 3}, false},
        {"above 700 px scrolls", lines(60), 1000, {28 + 15, 700}, true},
        {"a short screen caps lower", lines(40), 400, {28 + 15, 390}, true},
        {"unknown screen: 700 only", lines(40), 0, {28, 13 * 41 - 3}, false},
    };
    for (const Case& c : cases) {
        // The last argument is the scroll bar's width; it enters the result just when the text
        // scrolls.
        const WaitWindowLayout l = layoutWaitWindow(c.lines, FakeMetrics(), c.available, 15);
        EXPECT_EQ(l.box, c.box) << c.what;
        EXPECT_EQ(l.scrolls, c.scrolls) << c.what;
        EXPECT_EQ(l.window, l.box + QSize(10, 10)) << c.what;
    }
}

TEST(WaitWindowLayout, LinesBreakAtEveryKindOfLineEnd) {
    // CR LF has to count as one end, or an empty line would appear between b and c.
    EXPECT_EQ(waitWindowLines(QString("a\rb\r\nc\nd")), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(waitWindowLines(QString("só")), QStringList{"só"});
}

TEST(WaitWindowArguments, ResolvedAsTheCallerMeant) {
    struct Case {
        const char* what;
        WaitWindowArgs args;
        // Without a value the wait is for a key. Zero becomes 0.001 together with leaveOpen, so it
        // stays distinct from a missing time-out.
        std::optional<double> seconds;
        // A true in the time-out's place is taken as the highlight argument and sets no time, so
        // the wait is for a key. The text "5" is not converted to a number.
        bool leaveOpen, highlight, timer;
    } cases[] = {
        {"no time-out waits for a key", waitArgs(Value("x")), std::nullopt, false, false, false},
        {"text time-out waits for a key", waitArgs(Value("x"), Value("5")), std::nullopt, false, false,
         false},
        {"seconds", waitArgs(Value("x"), Value(2.5)), 2.5, false, false, false},
        {"zero leaves it open", waitArgs(Value("x"), Value(0)), 0.001, true, false, false},
        {"negative waits for a key", waitArgs(Value("x"), Value(-1)), std::nullopt, false, false, false},
        {"true in the time-out highlights", waitArgs(Value("x"), Value(true)), std::nullopt, false, true,
         false},
        {"highlight and timer", waitArgs(Value("x"), Value(1), Value(true), Value(true)), 1.0, false, true,
         true},
    };
    for (const Case& c : cases) {
        const WaitWindowRequest r = resolveWaitWindow(c.args);
        EXPECT_EQ(r.seconds, c.seconds) << c.what;
        EXPECT_EQ(r.leaveOpen, c.leaveOpen) << c.what;
        EXPECT_EQ(r.highlight, c.highlight) << c.what;
        EXPECT_EQ(r.timer, c.timer) << c.what;
    }
}

TEST(WaitWindowArguments, MessageFontAndColour) {
    // The text holds a backslash and an n, two characters, which the request turns into one CR.
    WaitWindowArgs a = waitArgs(Value("Linha 1\\nLinha 2"));
    // Red is the low byte and green the next: 255 + 128 * 256 has nothing left for blue, hence
    // (255, 128, 0).
    a.backColour = Value(255 + 128 * 256);
    a.fontName = Value("  DejaVu Sans ");
    const WaitWindowRequest r = resolveWaitWindow(a);
    EXPECT_EQ(r.text, QString("Linha 1\rLinha 2"));
    EXPECT_EQ(r.background, QColor(255, 128, 0));
    EXPECT_EQ(r.font, QString("DejaVu Sans"));
    EXPECT_EQ(resolveWaitWindow(waitArgs(Value(3))).text, QString()); // not a text: no message
    // Tahoma is the font when the caller names none.
    EXPECT_EQ(resolveWaitWindow(waitArgs(Value("x"))).font, QString("Tahoma"));
}
