#pragma once
// A window's named control groups: each name (any letter case) holds its
// controls in registration order; names are listed in order of creation.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

namespace ajustor {

class ControlGroups {
public:
    /// Registers a control under the names of its `group` value: a value
    /// that is not text is ignored (true), an empty text is refused (false),
    /// otherwise a comma-separated list of names (blank names skipped).
    bool add(QObject* control, const QVariant& group);
    /// The members of a group still alive, in registration order; empty
    /// when there is no such group.
    QList<QObject*> members(const QString& name) const;
    bool contains(const QString& name) const { return groups_.contains(name.trimmed().toLower()); }
    const QStringList& names() const { return names_; }
    void clear();

private:
    QHash<QString, QList<QPointer<QObject>>> groups_; // by lower-case name
    QStringList names_;
};

} // namespace ajustor
