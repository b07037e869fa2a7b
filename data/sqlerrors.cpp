/*
 * Turns the diagnostic records of an ODBC call into an error list, and that list into message
 * text. errorsFromDiagnostics strips the bracketed prefixes and sorts each record into server,
 * client or informational by the number it assigns. errorLines later relies on that number alone
 * to decide which entries are shown. The functions keep no state between calls.
 */
#include "sqlerrors.h"

#include "core/formattext.h"

#include <cstdlib>

namespace ajustor {

QString stripDriverPrefixes(const QString& message) {
    qsizetype at = 0;
    // Each pass drops one group: "[A][B]text" moves at from 0 to 3 to 6 and leaves "text". A
    // bracket that is never closed stays in the text.
    while (at < message.size() && message.at(at) == QLatin1Char('[')) {
        const qsizetype close = message.indexOf(QLatin1Char(']'), at);
        if (close < 0)
            break;
        at = close + 1;
    }
    return message.mid(at);
}

SqlErrorList errorsFromDiagnostics(const QList<odbc::DiagRecord>& records) {
    SqlErrorList out;
    out.reserve(records.size());
    for (const odbc::DiagRecord& r : records) {
        SqlError e;
        e.sqlState = r.sqlState;
        e.nativeError = r.nativeError;
        e.description = stripDriverPrefixes(r.message);
        // The driver marks what the server itself said with "[SQL Server]";
        // the server numbers its messages, the driver's link errors carry 0.
        const bool fromServer = r.message.contains(QLatin1String("[SQL Server]")) && r.nativeError != 0 &&
                                !odbc::isConnectionLost({r});
        // A lost connection reported with a 01 state still gets kClientErrorNumber, so errorLines
        // does not leave it out.
        const bool informational = r.sqlState.startsWith(QLatin1String("01"));
        if (fromServer)
            e.number = informational ? 0 : kServerErrorNumber;
        else if (informational && !odbc::isConnectionLost({r}))
            e.number = 0;
        else
            e.number = kClientErrorNumber;
        out.append(e);
    }
    return out;
}

QString errorLines(const SqlErrorList& errors) {
    QString out;
    for (const SqlError& e : errors) {
        if (e.number == 0)
            continue;
        // The sign is dropped for display: -2147217900 is shown as 2147217900.
        out += FormatText(QStringLiteral("\\n{0} - {1}"), Value(static_cast<qint64>(std::llabs(e.number))),
                          Value(e.description));
    }
    return out;
}

QString errorMessageLead(const QString& addMessage) {
    if (addMessage.isEmpty())
        return addMessage;
    return addMessage + QLatin1String("\r\r");
}

} // namespace ajustor
