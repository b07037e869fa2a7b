#pragma once
// Looking up the names that statement markers carry: published values,
// member paths from the application context ("Ajustor.Data.SQLServer") or a
// published window, array elements ("name[1,2]") and current-window paths
// ("thisform.txtCode.Value"). Names are not case-sensitive.

#include "core/value.h"
#include "core/valuevariant.h"

#include <QObject>
#include <functional>
#include <optional>

namespace ajustor {

/// The word that starts a current-window path (any letter case).
inline constexpr char kCurrentWindowWord[] = "thisform";

/// The window that current-window paths start at when the caller passes
/// none; the form library installs one. Without it such paths name nothing.
using ActiveWindowProvider = std::function<QObject*()>;
void setActiveWindowProvider(ActiveWindowProvider provider);

/// The value a name refers to; nullopt when it names nothing.
std::optional<Value> lookupName(const QString& name, QObject* window = nullptr);


/// Publishes an array for the statements issued inside a scope, the way
/// PublishScope publishes single values. Elements are 1-based: name[i] is
/// the i-th element in row order, name[r,c] the element of row r, column c.
class PublishArrayScope {
public:
    PublishArrayScope(const QString& name, const ValueList& elements, int columns = 1);
    ~PublishArrayScope();
    PublishArrayScope(const PublishArrayScope&) = delete;
    PublishArrayScope& operator=(const PublishArrayScope&) = delete;

private:
    friend std::optional<Value> lookupName(const QString&, QObject*);
    QString name_;
    ValueList elements_;
    int columns_;
    PublishArrayScope* outer_;
};

} // namespace ajustor
