/*
 * Keeps the values in a list searched from the front without regard to letter case, so a name has
 * one entry, which keeps its first position and spelling.
 */
#include "namedvalues.h"

namespace ajustor {

void NamedValues::set(const QString& name, const Value& v) {
    for (auto& item : items_)
        if (item.first.compare(name, Qt::CaseInsensitive) == 0) {
            item.second = v;
            return;
        }
    items_.append({name, v});
}

std::optional<Value> NamedValues::get(const QString& name) const {
    for (const auto& item : items_)
        if (item.first.compare(name, Qt::CaseInsensitive) == 0)
            return item.second;
    return std::nullopt;
}

} // namespace ajustor
