/*
 * Converts colours to a packed number and parses them from comma-separated text, ignoring spaces
 * around the parts.
 */
#include "colors.h"

#include <QStringList>

namespace ajustor {

// Red 1, green 2, blue 3 give 1 + 512 + 196608 = 197121; alpha is dropped.
qint64 colorNumber(const QColor& c) {
    return c.red() + (static_cast<qint64>(c.green()) << 8) + (static_cast<qint64>(c.blue()) << 16);
}

std::optional<QColor> colorFromRGBText(const QString& text) {
    const QStringList parts = text.split(',');
    if (parts.size() != 3)
        return std::nullopt;
    int rgb[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        rgb[i] = parts[i].trimmed().toInt(&ok);
        if (!ok || rgb[i] < 0 || rgb[i] > 255)
            return std::nullopt;
    }
    return QColor(rgb[0], rgb[1], rgb[2]);
}

} // namespace ajustor
