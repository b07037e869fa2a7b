#include "textmetrics.h"

namespace ajustor {

TextMetrics::~TextMetrics() = default;

FontTextMetrics::FontTextMetrics(const QFont& font) : metrics_(font) {}

int FontTextMetrics::textWidth(const QString& text) const { return metrics_.horizontalAdvance(text); }

int FontTextMetrics::charWidth(QStringView character) const
{
    const QString key = character.toString();
    auto it = charCache_.constFind(key);
    if (it != charCache_.constEnd())
        return *it;
    const int w = metrics_.horizontalAdvance(key);
    charCache_.insert(key, w);
    return w;
}

int FontTextMetrics::lineHeight() const { return metrics_.lineSpacing(); }

} // namespace ajustor
