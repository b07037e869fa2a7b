/*
 * Measures text with a font's Qt metrics: fractional widths for sums, whole pixels for line height
 * and tab stops. The stop is at least 1, since textWidth divides by it.
 */
#include "textmetrics.h"

#include <algorithm>
#include <cmath>

namespace ajustor {

TextMetrics::~TextMetrics() = default;

FontTextMetrics::FontTextMetrics(const QFont& font)
    : metrics_(font), exact_(font), tabStop_(std::max(1, 8 * metrics_.horizontalAdvance(QLatin1Char(' ')))) {}

int FontTextMetrics::textWidth(const QString& text) const {
    // Rounded up: the area must hold the drawn text, fractions included.
    qreal x = 0;
    qsizetype start = 0;
    while (true) {
        const qsizetype tab = text.indexOf(u'\t', start);
        const qsizetype end = tab < 0 ? text.size() : tab;
        if (end > start)
            x += exact_.horizontalAdvance(text.mid(start, end - start));
        if (tab < 0)
            return static_cast<int>(std::ceil(x - 1e-6));
        // Moves to the next stop, even from exactly on one: with stops of 32, x = 40 and x = 32
        // both go to 64.
        x = (std::floor(x / tabStop_) + 1) * tabStop_;
        start = tab + 1;
    }
}

double FontTextMetrics::charWidth(QStringView character) const {
    const QString key = character.toString();
    auto it = charCache_.constFind(key);
    if (it != charCache_.constEnd())
        return *it;
    // The tab is stored in the cache as a full stop, whatever its position in a line.
    const double w = key == QLatin1String("\t") ? tabStop_ : exact_.horizontalAdvance(key);
    charCache_.insert(key, w);
    return w;
}

int FontTextMetrics::lineHeight() const {
    return metrics_.lineSpacing();
}

} // namespace ajustor
