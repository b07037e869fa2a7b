#pragma once
// The values the main window's Login takes from the login dialog, found by
// object path on the dialog's page pgfLogin.pgPrincipal.

#include <QString>
#include <optional>

class QObject;

namespace ajustor {

struct LoginValues {
    QString server;       ///< displayed text of cmbServer, trimmed
    bool trusted = false; ///< cmbAuthentication's value is "2"
    QString userName;     ///< value of txtUserName, trimmed
    QString password;     ///< PasswordValue of txtPassword, trimmed; wipe after use
    QString database;     ///< displayed text of cmbDatabase, trimmed
};

/// Reads the five values; nullopt (with the missing path in missing) when a
/// control is not there.
///
/// How a control is read, in this order:
///  - displayed text: the property "DisplayValue", else a combo box's
///    current text, else the property "text";
///  - value: the property "Value", else the framework control's value(),
///    else the property "text";
///  - the password: the property "PasswordValue".
std::optional<LoginValues> readLoginValues(const QObject* dialog, QString* missing = nullptr);

} // namespace ajustor
