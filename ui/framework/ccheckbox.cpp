/*
 * Check box whose user clicks feed ccontrol's change handling, with a baseline value taken at
 * Init().
 */
#include "ccheckbox.h"

namespace ajustor {

ccheckbox::ccheckbox(QWidget* parent, const QString& name, const QString& caption)
    : QCheckBox(caption, parent),
      ccontrol(this, BusyGuard | Groups | ChangeDetection | ModeRule | AdvanceOnEnter) {
    setObjectName(name);
    setProperty("group", QString());
    // clicked() stays silent on setChecked(), so setValue() does not count as a user change.
    connect(this, &QCheckBox::clicked, this, [this] { InteractiveChange(); });
}

bool ccheckbox::Init() {
    if (isInitialized())
        return true;
    const bool ok = ccontrol::Init();
    OldValue = value();
    return ok;
}

} // namespace ajustor
