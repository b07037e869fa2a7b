#pragma once
// The error list of a connection: what the server and the client reported
// for the last failed call, and the message text built from it.

#include "odbc.h"

#include <QList>
#include <QString>

namespace ajustor {

/// The result code that the server's own errors carry (DB_E_ERRORSINCOMMAND).
inline constexpr qint64 kServerErrorNumber = -2147217900LL;
/// The result code of an error of the client or of the link (E_FAIL).
inline constexpr qint64 kClientErrorNumber = -2147467259LL;

/// One entry of the error list.
struct SqlError {
    /// 0 for an informational message, kServerErrorNumber for a server
    /// error, kClientErrorNumber for an error of the client or the link.
    qint64 number = 0;
    QString description; ///< without the driver's bracketed prefixes
    QString sqlState;
    int nativeError = 0; ///< the server's message number, or the driver's
    bool operator==(const SqlError&) const = default;
};
using SqlErrorList = QList<SqlError>;

/// Removes the leading "[Vendor][Component]" groups of a driver message.
QString stripDriverPrefixes(const QString& message);

/// Turns diagnostic records into error-list entries.
SqlErrorList errorsFromDiagnostics(const QList<odbc::DiagRecord>& records);

/// The lines that the error message shows: "\n{number} - {description}"
/// through FormatText for each entry with a number, informational ones left
/// out. Empty when no entry has a number.
QString errorLines(const SqlErrorList& errors);

/// The first value of the message: the caller's text and two line breaks,
/// or nothing for an empty text.
QString errorMessageLead(const QString& addMessage);

} // namespace ajustor
