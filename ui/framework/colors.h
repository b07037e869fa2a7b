#pragma once
// Colours as the program writes them: a colour number (red in the lowest
// byte) and the text "r, g, b".

#include <QColor>
#include <QString>
#include <optional>

namespace ajustor {

qint64 colorNumber(const QColor& c);
/// Parses "r, g, b"; nullopt when the text is not three numbers 0-255.
std::optional<QColor> colorFromRGBText(const QString& text);

} // namespace ajustor
