/*
 * A per-thread stack of scopes linked through outer_: a constructor pushes, a destructor pops, and
 * lookups walk outwards from the newest, so an inner name hides the same name further out.
 */
#include "published.h"

namespace ajustor {

namespace {
thread_local PublishScope* innermost = nullptr;
}

PublishScope::PublishScope(std::initializer_list<std::pair<QString, Value>> values) : values_(values), outer_(innermost)
{
    innermost = this;
}

// Scopes must end in the reverse order of their creation and on the same thread, or innermost
// would point to a dead scope.
PublishScope::~PublishScope() { innermost = outer_; }

void PublishScope::set(const QString& name, const Value& v)
{
    for (auto& p : values_) {
        if (p.first.compare(name, Qt::CaseInsensitive) == 0) {
            p.second = v;
            return;
        }
    }
    values_.append({name, v});
}

std::optional<Value> findPublished(const QString& name)
{
    for (PublishScope* s = innermost; s; s = s->outer_)
        for (const auto& p : s->values_)
            if (p.first.compare(name, Qt::CaseInsensitive) == 0)
                return p.second;
    return std::nullopt;
}

bool setPublished(const QString& name, const Value& v)
{
    for (PublishScope* s = innermost; s; s = s->outer_)
        for (auto& p : s->values_)
            if (p.first.compare(name, Qt::CaseInsensitive) == 0) {
                p.second = v;
                return true;
            }
    return false;
}

} // namespace ajustor
