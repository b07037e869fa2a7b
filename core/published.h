#pragma once
// Published values: names that calling code makes visible to the statements it
// issues (statement markers ?name). Looked up innermost scope first.

#include "value.h"

#include <optional>
#include <utility>

namespace ajustor {

class PublishScope {
public:
    PublishScope(std::initializer_list<std::pair<QString, Value>> values);
    ~PublishScope();
    PublishScope(const PublishScope&) = delete;
    PublishScope& operator=(const PublishScope&) = delete;
    void set(const QString& name, const Value& v);

private:
    friend std::optional<Value> findPublished(const QString& name);
    friend bool setPublished(const QString& name, const Value& v);
    QList<std::pair<QString, Value>> values_;
    PublishScope* outer_;
};

/// The value of a published name (any letter case), innermost first.
std::optional<Value> findPublished(const QString& name);
/// Changes a published value in the innermost scope that has it.
bool setPublished(const QString& name, const Value& v);

} // namespace ajustor
