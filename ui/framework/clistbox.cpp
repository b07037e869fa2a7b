/*
 * Reports item clicks through InteractiveChange and gives the current item's text as its value;
 * the viewport is watched because it receives the mouse.
 */
#include "clistbox.h"

namespace ajustor {

clistbox::clistbox(QWidget* parent, const QString& name) : QListWidget(parent), ccontrol(this, BusyGuard) {
    setObjectName(name);
    watch(viewport());
    connect(this, &QListWidget::itemClicked, this, [this] { InteractiveChange(); });
}

Value clistbox::value() const {
    return Value(currentItem() ? currentItem()->text() : QString());
}

} // namespace ajustor
