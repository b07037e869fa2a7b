#pragma once
// An object with named values (any letter case), such as the output values
// of the last statement.

#include "core/value.h"

#include <QList>
#include <QString>
#include <optional>

namespace ajustor {

class NamedValues {
public:
    /// Adds the value, or replaces the one of the same name.
    void set(const QString& name, const Value& v);
    std::optional<Value> get(const QString& name) const;
    bool contains(const QString& name) const { return get(name).has_value(); }
    int size() const { return static_cast<int>(items_.size()); }
    bool isEmpty() const { return items_.isEmpty(); }
    const QList<std::pair<QString, Value>>& items() const { return items_; }
    void clear() { items_.clear(); }

private:
    QList<std::pair<QString, Value>> items_;
};

} // namespace ajustor
