/*
 * Saves what a widget paints as a PNG file, creating missing folders on the way.
 */
#include "grab.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace ajustor::test {

bool grabToPng(QWidget* widget, const QString& path)
{
    if (!widget)
        return false;
    if (!widget->isVisible())
        widget->show();
    // Pending show and layout events run first, so the grab sees the settled widget.
    QApplication::processEvents();
    const QPixmap pix = widget->grab();
    QDir().mkpath(QFileInfo(path).absolutePath());
    return !pix.isNull() && pix.save(path, "PNG");
}

QString screenshotDir() { return qEnvironmentVariable("AJUSTOR_SCREENSHOT_DIR"); }

} // namespace ajustor::test
