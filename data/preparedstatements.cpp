#include "preparedstatements.h"

#include <bit>

namespace ajustor {

namespace {

constexpr int kMinTextSize = 16;

// The declared size under which a text or byte value of this size is
// prepared: the next power of two, within the type's limit; nullopt for the
// long types, which are not prepared (their buffers would be as large as
// their values). 0 for the other types, whose size does not vary.
std::optional<int> stableSize(int type, int size) {
    int limit = 0;
    switch (type) {
    case adotype::VarChar:
    case adotype::VarBinary:
        limit = 8000;
        break;
    case adotype::VarWChar:
        limit = 4000;
        break;
    case adotype::LongVarChar:
    case adotype::LongVarWChar:
    case adotype::LongVarBinary:
        return std::nullopt;
    default:
        return 0;
    }
    if (size > limit)
        return std::nullopt;
    return qMin(limit, static_cast<int>(std::bit_ceil(static_cast<unsigned>(qMax(kMinTextSize, size)))));
}

} // namespace

PreparedStatements::PreparedStatements(SqlConnection& connection, int capacity)
    : connection_(connection), capacity_(capacity) {}

PreparedStatements::~PreparedStatements() = default;

StatementRun* PreparedStatements::runFor(SqlCommand& command) {
    QList<ClientParameter> stable = command.Parameters;
    // The text, then each parameter's driver type, size and direction.
    QString key;
    key.reserve(2 + command.CommandText.size() + stable.size() * 6);
    const auto unit = [&](qint64 n) { key += QChar(static_cast<char16_t>(n & 0xffff)); };
    unit(command.CommandText.size() >> 16);
    unit(command.CommandText.size());
    key += command.CommandText;
    for (ClientParameter& p : stable) {
        const std::optional<int> size = stableSize(p.type, p.size.value_or(1));
        if (!size)
            return nullptr;
        if (*size > 0)
            p.size = size;
        const OdbcParameterType t = odbcParameterType(p);
        unit(t.sqlType);
        unit(t.cType);
        unit(static_cast<qint64>(t.columnSize) >> 16);
        unit(static_cast<qint64>(t.columnSize));
        unit(t.decimalDigits);
        unit(p.direction);
    }
    if (const auto it = runs_.find(key); it != runs_.end()) {
        command.Parameters = stable;
        return it->second.get();
    }
    if (!seen_.contains(key)) {
        seen_.insert(key);
        return nullptr;
    }
    if (count() >= capacity_)
        return nullptr;
    StatementRun* run = runs_.emplace(key, std::make_unique<StatementRun>(connection_)).first->second.get();
    command.Parameters = stable;
    return run;
}

} // namespace ajustor
