/*
 * Builds a text label whose group, mode and click handling comes from the ccontrol flags.
 */
#include "clabel.h"

namespace ajustor {

clabel::clabel(QWidget* parent, const QString& name, const QString& caption)
    : QLabel(caption, parent), ccontrol(this, Groups | ModeRule | ClickFromMouse) {
    setObjectName(name);
    setProperty("group", QString());
}

} // namespace ajustor
