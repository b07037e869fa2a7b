#pragma once
// Renders a widget to PNG without a screen (offscreen platform). Screenshot
// tests write into $AJUSTOR_SCREENSHOT_DIR when it is set and skip otherwise.
#include <QString>

class QWidget;

namespace ajustor::test {

/// Grabs the widget (shown first if needed) into a PNG file; true on success.
bool grabToPng(QWidget* widget, const QString& path);
/// The folder for screenshots, or empty when none was asked for.
QString screenshotDir();

} // namespace ajustor::test
