/*
 * Feeds messages, dialog types and main window widths through the layout computation and checks
 * the geometry that comes back. FakeMetrics gives fixed character sizes, so the expected pixel
 * values can be worked out by hand. layOut() fills the input and calls compute(), and linesOf()
 * splits the display text at its carriage returns. The tests go from the designed distances
 * through line breaking and trimming to the window size and the button row.
 */
#include "ui/messages/msgboxlayout.h"

#include <gtest/gtest.h>

using namespace ajustor;

namespace {

constexpr QChar CR(13);
constexpr QChar LF(10);

/// 7 px a character, 'W' 12 px and 'i' 3 px; lines 15 px high.
class FakeMetrics : public TextMetrics {
public:
    // Summing single characters keeps textWidth in exact agreement with charWidth, with no kerning
    // to upset the expected sums.
    int textWidth(const QString& text) const override {
        int w = 0;
        for (qsizetype i = 0; i < text.size(); ++i)
            w += static_cast<int>(charWidth(QStringView(text).mid(i, 1)));
        return w;
    }
    double charWidth(QStringView c) const override { return c == u"W" ? 12 : c == u"i" ? 3 : 7; }
    int lineHeight() const override { return lh; }
    int lh = 15;
};

// Designed layout: R = 18, B = 12, Gt = Gi = 20, Gb = 6, 6 x margin = 12.
MsgBoxLayoutResult layOut(const QString& message, int type, int mainWidth = 1000,
                          const MsgBoxGeometry& g = MsgBoxGeometry::designed()) {
    MsgBoxLayoutInput in;
    in.message = message;
    in.dialogType = type;
    in.caption = QStringLiteral("Atenção");
    // The sign is dropped first, so -16 counts as having an icon just as 16 does; the mask 0x70
    // covers 16, 32 and 64.
    in.hasIcon = (std::abs(type) & 0x70) != 0;
    in.mainWindowWidth = mainWidth;
    return MsgBoxLayout(g).compute(in, FakeMetrics());
}

QStringList linesOf(const MsgBoxLayoutResult& r) {
    return r.displayText.split(CR);
}

} // namespace

TEST(MsgBoxLayout, MeasuresTheDesignedDistances) {
    const MsgBoxLayout l(MsgBoxGeometry::designed());
    EXPECT_EQ(l.rightMargin(), 18);
    EXPECT_EQ(l.bottomMargin(), 12);
    EXPECT_EQ(l.textGap(), 20);
    EXPECT_EQ(l.iconGap(), 20);
    EXPECT_EQ(l.buttonGap(), 6);
}

TEST(MsgBoxLayout, NormalisationFoldsLineFeedsIntoCarriageReturns) {
    // "\r\n" escapes give LF CR (one break); "\n\r" give CR LF (two breaks).
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QString("a") + LF + CR + "b", QString("a") + CR + "b"},
        {QString("a") + CR + LF + "b", QString("a") + CR + CR + "b"},
        {QString("a") + LF + "b", QString("a") + CR + "b"},
        {QString(LF) + LF + CR, QString(CR) + CR},
    };
    // In the last case the first LF is a break of its own and the LF CR pair after it is one more,
    // which leaves two carriage returns.
    for (const auto& c : cases)
        EXPECT_EQ(MsgBoxLayout::normalise(c.in), c.out);

    EXPECT_EQ(layOut(QString("um") + LF + CR + "dois", 0).lineCount, 2);
    const auto r = layOut(QString("um") + CR + LF + "dois", 0);
    EXPECT_EQ(linesOf(r), QStringList({"um", "", "dois"}));
}

TEST(MsgBoxLayout, EmptyMessageKeepsTheDesignedWidthLessTheMissingIcon) {
    const auto noIcon = layOut(QString(), 0);
    EXPECT_EQ(noIcon.lineCount, 1);
    EXPECT_EQ(noIcon.displayText, QString());
    // The window loses just the icon's 32 px, while the text moves 44 px to the left, from 58 to
    // 14.
    EXPECT_EQ(noIcon.window.width(), 330 - 32);
    EXPECT_EQ(noIcon.message.left(), 14); // moved into the icon's place
    EXPECT_EQ(noIcon.message.height(), 15 + 12);
    // Top 14, text 15 + 12 = 27, gap 20, button 26 and bottom margin 12 add up to 99.
    EXPECT_EQ(noIcon.window.height(), 14 + 27 + 20 + 26 + 12);
    EXPECT_EQ(noIcon.lenMessage, 25);
    EXPECT_TRUE(noIcon.icon.isNull());

    const auto withIcon = layOut(QString(), 64);
    EXPECT_EQ(withIcon.window.width(), 330);
    EXPECT_EQ(withIcon.message.left(), 58);
}

// A message longer than the trimmed caption gives its own length; otherwise the result is the
// caption's length, but at least 25. Against the 7 characters of "Atenção", 8 give 8 and 7 give
// 25; 26 against a caption of 30 give 30.
TEST(MsgBoxLayout, LenMessageAgainstTheCaption) {
    const struct {
        int chars;
        QString caption;
        int expected;
    } cases[] = {
        {35, QStringLiteral("Atenção"), 35}, {10, QStringLiteral("Atenção"), 10},
        {5, QStringLiteral("Atenção"), 25},  {0, QStringLiteral("Atenção"), 25},
        {7, QStringLiteral("Atenção"), 25},  {8, QStringLiteral("Atenção"), 8},
        {26, QString(30, u'T'), 30},         {31, QString(30, u'T'), 31},
        {3, QStringLiteral("  ab  "), 3},    {2, QStringLiteral("  ab  "), 25},
    };
    for (const auto& c : cases) {
        MsgBoxLayoutInput in;
        in.message = QString(c.chars, u'x');
        in.caption = c.caption;
        in.hasIcon = true;
        in.dialogType = 64;
        in.mainWindowWidth = 1000;
        EXPECT_EQ(MsgBoxLayout(MsgBoxGeometry::designed()).compute(in, FakeMetrics()).lenMessage, c.expected)
            << c.chars << " chars under " << c.caption.toStdString();
    }
}

TEST(MsgBoxLayout, OnlyLinesWiderThanTheWidestSoFarCountForLenMessage) {
    // "iiiiiiiiiiiiiiiiiiiiiiiiiiiiii" (30 x 3 px) is narrower than "xxxxxxxxxxxxxxxxxxxxxxxxxx"
    // (26 x 7 px) that comes first, so its 30 characters do not count.
    const auto r = layOut(QString(26, u'x') + CR + QString(30, u'i'), 64);
    EXPECT_EQ(r.lenMessage, 26);
    EXPECT_EQ(r.greatestWidth, 26 * 7 + 12);
    // Here both lines set a new greatest width (90 px, then 182 px), but the second has fewer
    // characters, so the larger count of 30 stays.
    const auto r2 = layOut(QString(30, u'i') + CR + QString(26, u'x'), 64);
    EXPECT_EQ(r2.lenMessage, 30);
}

TEST(MsgBoxLayout, SpacesAreTrimmedAndATrailingBreakEndsTheLastLine) {
    // The break is appended before trimming, so trailing spaces of the last line stay.
    EXPECT_EQ(linesOf(layOut(QStringLiteral("   abc   "), 0)), QStringList({"abc   "}));
    // Spaces alone after the final break make no line of their own, whereas a second break, as in
    // the next case, leaves an empty one.
    EXPECT_EQ(linesOf(layOut(QString("abc") + CR + "   ", 0)), QStringList({"abc"}));
    EXPECT_EQ(linesOf(layOut(QString("abc") + CR + CR, 0)), QStringList({"abc", ""}));
    // Trimming works on the message as a whole, not line by line: the second line keeps its
    // leading space.
    EXPECT_EQ(layOut(QString(" a ") + CR + " b ", 0).displayText, QString("a ") + CR + " b ");
}

TEST(MsgBoxLayout, LongLinesBreakIntoSegmentsThatFitWmax) {
    // Main window 500 px: Wmax = 450 - (58 + 18) = 374 with an icon.
    const struct {
        QString line;
        int mainWidth;
    } cases[] = {
        {QString(200, u'x'), 500},
        {QString(60, u'W') + QString(90, u'i') + QString(40, u'x'), 500},
        {QString(90, u'i') + QString(60, u'W'), 500},
        {QString(3000, u'x'), 1000},
        {QString(5, u'W'), 10}, // Wmax below one character: one character a segment
    };
    for (const auto& c : cases) {
        const auto r = layOut(c.line, 64, c.mainWidth);
        const QStringList segs = linesOf(r);
        // Joining the segments must give back the input, so breaking a line may neither drop nor
        // repeat a character.
        EXPECT_EQ(segs.join(QString()), c.line);
        EXPECT_EQ(r.lineCount, segs.size());
        int widest = 0;
        for (const QString& s : segs) {
            ASSERT_FALSE(s.isEmpty());
            const int w = FakeMetrics().textWidth(s) + 12;
            // A single character is exempt because a segment cannot be shorter, even when Wmax is
            // smaller than that character. Longer segments must stay strictly below Wmax.
            if (s.size() > 1) {
                EXPECT_LT(w, r.maxLineWidth) << s.toStdString();
            }
            widest = std::max(widest, w);
        }
        // The area is as wide as the widest segment: no piece is cut, none is wider than needed.
        EXPECT_EQ(r.message.width(), widest);
        // 58 px left of the text and 18 px right of it surround the widest segment, and the
        // designed 330 px is the lower limit.
        EXPECT_EQ(r.window.width(), std::max(330, 58 + widest + 18));
        EXPECT_EQ(r.message.height(), 15 * r.lineCount + 12);
    }

    const auto r = layOut(QString(200, u'x'), 64, 500);
    EXPECT_EQ(r.maxLineWidth, 374);
    // 51 x 7 + 12 = 369 fits; a 52nd character would bring it to 376.
    EXPECT_EQ(linesOf(r),
              QStringList({QString(51, u'x'), QString(51, u'x'), QString(51, u'x'), QString(47, u'x')}));
    // The count comes from the longest segment after breaking, not from the 200 characters of the
    // unbroken line.
    EXPECT_EQ(r.lenMessage, 51);
    EXPECT_EQ(r.window.width(), 58 + 369 + 18);
}

// Buttons are 84 px wide and 6 px apart, so a row of two takes 174 px and starts at (330 - 174) /
// 2 = 78, with the second at 78 + 90 = 168. Three take 264 px and start at 33.
TEST(MsgBoxLayout, ButtonRowIsCentred) {
    const struct {
        int type;
        QList<int> lefts;
    } cases[] = {
        {64, {123}}, {64 + 1, {78, 168}}, {64 + 3, {33, 123, 213}}, {0, {107}}, // 298 px without icon
    };
    for (const auto& c : cases) {
        const auto r = layOut(QStringLiteral("abc"), c.type);
        ASSERT_EQ(r.buttons.size(), c.lefts.size()) << c.type;
        for (int i = 0; i < c.lefts.size(); ++i) {
            EXPECT_EQ(r.buttons[i].left(), c.lefts[i]) << c.type << " button " << i;
            EXPECT_EQ(r.buttons[i].top(), 14 + 27 + 20);
            EXPECT_EQ(r.buttons[i].size(), QSize(84, 26));
        }
    }
}

TEST(MsgBoxLayout, ButtonRowStaysBelowATallIcon) {
    MsgBoxGeometry g = MsgBoxGeometry::designed();
    g.icon = QRect(14, 14, 48, 48); // Gi = 4
    const auto oneLine = layOut(QStringLiteral("abc"), 64, 1000, g);
    EXPECT_EQ(oneLine.buttons[0].top(), 14 + 48 + 4); // 27 + 20 does not pass 48
    EXPECT_EQ(oneLine.window.height(), 66 + 26 + 12);
    // Two lines are 2 x 15 + 12 = 42 px high, and 42 + 20 = 62 passes the icon's 48, so the text
    // sets the row's position instead of the icon.
    const auto twoLines = layOut(QString("a") + CR + "b", 64, 1000, g);
    EXPECT_EQ(twoLines.buttons[0].top(), 14 + 42 + 20);
    const auto noIcon = layOut(QStringLiteral("abc"), 0, 1000, g);
    EXPECT_EQ(noIcon.buttons[0].top(), 14 + 27 + 20);
}

TEST(MsgBoxLayout, HugeMessagesLayOutCompletely) {
    // Wmax 824: 115 x 7 + 12 = 817 fits, the 116th character would reach 824.
    const auto oneLine = layOut(QString(100000, u'x'), 64);
    // Adding 114 before dividing rounds up, so the partly filled last segment counts too: 870
    // lines.
    EXPECT_EQ(oneLine.lineCount, (100000 + 114) / 115);
    EXPECT_EQ(oneLine.lenMessage, 115);

    QString many;
    for (int i = 0; i < 5000; ++i)
        many += QStringLiteral("linha %1").arg(i) + CR;
    const auto lines = layOut(many, 64);
    EXPECT_EQ(lines.lineCount, 5000);
    EXPECT_EQ(lines.message.height(), 5000 * 15 + 12);
}
