#pragma once
// Statement parameters: the descriptions that the marker scan makes, and the
// typed client parameters (ADO-style type, size and direction codes) that
// are bound to the driver.

#include "core/value.h"

#include <QList>
#include <QString>
#include <optional>

namespace ajustor {

/// Parameter type codes (ADO's DataTypeEnum values).
namespace adotype {
inline constexpr int Integer = 3;
inline constexpr int Double = 5;
inline constexpr int Currency = 6;
inline constexpr int Date = 7;
inline constexpr int Decimal = 14; ///< exact, with precision and numericScale
inline constexpr int Boolean = 11;
inline constexpr int BigInt = 20;
inline constexpr int VarChar = 200;
inline constexpr int LongVarChar = 201;
inline constexpr int VarWChar = 202;
inline constexpr int LongVarWChar = 203;
inline constexpr int VarBinary = 204;
inline constexpr int LongVarBinary = 205;
} // namespace adotype

/// Parameter directions (ADO's ParameterDirectionEnum values).
namespace adodir {
inline constexpr int Input = 1;
inline constexpr int Output = 2;
inline constexpr int InputOutput = 3;
} // namespace adodir

/// One marker's description, before it becomes a client parameter.
struct ParameterDescription {
    Value value;
    std::optional<QString> name;
    std::optional<int> type;
    std::optional<int> size;
    std::optional<int> precision;
    QString direction = QStringLiteral("IN");
};

/// Descriptions in marker order, each under a unique key.
class ParameterList {
public:
    void add(const QString& key, const ParameterDescription& d);
    int size() const { return static_cast<int>(items_.size()); }
    bool isEmpty() const { return items_.isEmpty(); }
    bool containsKey(const QString& key) const;
    const ParameterDescription& at(int i) const { return items_.at(i).second; }
    const QString& keyAt(int i) const { return items_.at(i).first; }

private:
    QList<std::pair<QString, ParameterDescription>> items_;
    int serial_ = 0;
    friend void AddParameter(ParameterList&, const Value&, const QString&, const QString&, std::optional<int>,
                             std::optional<int>, std::optional<int>);
};

/// Appends a description: text loses its trailing blanks, an empty name
/// becomes null, the direction defaults to "IN"; a name already used as a
/// key is stored under the name with a unique suffix.
void AddParameter(ParameterList& list, const Value& value, const QString& name = {},
                  const QString& direction = {}, std::optional<int> type = std::nullopt,
                  std::optional<int> size = std::nullopt, std::optional<int> precision = std::nullopt);

/// A typed parameter of a client command.
struct ClientParameter {
    QString name;
    int type = adotype::VarChar;
    std::optional<int> size;
    std::optional<int> precision;
    int numericScale = 0;
    int direction = adodir::Input;
    Value value;
    bool operator==(const ClientParameter&) const = default;
};

/// Type and size inferred from a value. codePage 65001 selects the wide
/// text types (limit 4000), any other the narrow ones (limit 8000).
struct InferredType {
    int type = adotype::VarChar;
    std::optional<int> size;
    std::optional<int> precision; ///< of an exact decimal
    int numericScale = 0;
};
InferredType inferParameterType(const Value& value, bool output, int codePage);

/// The text limit of a code page: 4000 for 65001, else 8000.
int textLimit(int codePage);

} // namespace ajustor
