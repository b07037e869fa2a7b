/*
 * Registers controls under comma-separated group names, matched without regard to case, and lists
 * the members still alive.
 */
#include "controlgroups.h"

#include <QVariant>

namespace ajustor {

// A null control or non-text group is ignored and counts as success; blank text returns false.
// "Edit, edit" registers the control once, and names_ keeps the first spelling.
bool ControlGroups::add(QObject* control, const QVariant& group) {
    if (!control || group.typeId() != QMetaType::QString)
        return true;
    const QString text = group.toString();
    if (text.trimmed().isEmpty())
        return false;
    for (const QString& part : text.split(',')) {
        const QString name = part.trimmed();
        if (name.isEmpty())
            continue;
        const QString key = name.toLower();
        auto it = groups_.find(key);
        if (it == groups_.end()) {
            it = groups_.insert(key, {});
            names_.append(name);
        }
        if (!it->contains(control))
            it->append(control);
    }
    return true;
}

QList<QObject*> ControlGroups::members(const QString& name) const {
    QList<QObject*> out;
    // A deleted control leaves a null QPointer, skipped here.
    for (const QPointer<QObject>& p : groups_.value(name.trimmed().toLower()))
        if (p)
            out.append(p.data());
    return out;
}

void ControlGroups::clear() {
    groups_.clear();
    names_.clear();
}

} // namespace ajustor
