/*
 * Sends a press by mouse, Space or unmodified Return through the clicked signal to runCommand(),
 * which decides whether Click() runs.
 */
#include "ccommandbutton.h"

#include <QKeyEvent>

namespace ajustor {

ccommandbutton::ccommandbutton(QWidget* parent, const QString& name, const QString& caption)
    : QPushButton(caption, parent), ccontrol(this, BusyGuard | Groups | Command) {
    setObjectName(name);
    setProperty("group", QString());
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { runCommand(); });
}

void ccommandbutton::keyPressEvent(QKeyEvent* e) {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        // click() emits clicked only while the button is enabled.
        click();
        return;
    }
    QPushButton::keyPressEvent(e);
}

} // namespace ajustor
