/*
 * Saves and reads a property as one row of a database table, identified by window and property
 * name. Both methods publish their values under the names that the statement texts mention after a
 * question mark, then send the statement while those names are still published. Reading goes
 * through a temporary cursor that is closed again before returning.
 */
#include "winproptable.h"

#include "core/cursor.h"
#include "core/helpers.h"
#include "core/published.h"
#include "data/sqlexec.h"
#include "propertytext.h"
#include "winprop.h"

namespace ajustor {

bool WinPropTable::save(const QString& window, const QString& property, const QString& text, QChar type) {
    const QString message = propertyMessage(propertymsg::saveLead, property, window, QStringLiteral("."));
    // A lone surrogate has no form in the statement's encoding: it would
    // reach the server as another character.
    if (!window.isValidUtf16() || !property.isValidUtf16() || !text.isValidUtf16()) {
        ErrorRecord record;
        record.message = QStringLiteral("text with an invalid character");
        record.procedure = QStringLiteral("SaveProperty");
        ErrorDetails(record, message);
        return false;
    }
    // The scope has to outlive the SQLExecute call below, and its names must match the ones in
    // saveStatement letter for letter.
    PublishScope scope{{QStringLiteral("strWinPropName"), Value(window)},
                       {QStringLiteral("strWinPropProperty"), Value(property)},
                       {QStringLiteral("strWinPropValue"), Value(text)},
                       {QStringLiteral("strWinPropType"), Value(QString(type))}};
    return SQLExecute(winprop::saveStatement, message);
}

bool WinPropTable::retrieve(const QString& window, const QString& property, QString& text, bool& notFound) {
    PublishScope scope{{QStringLiteral("strWinPropName"), Value(window)},
                       {QStringLiteral("strWinPropProperty"), Value(property)}};
    if (!SQLSelect(winprop::retrieveQuery, winprop::retrieveCursor,
                   propertyMessage(propertymsg::retrieveLead, property, window, QStringLiteral("."))))
        return false;
    DataSession& session = DataSession::active();
    Cursor* cursor = session.find(winprop::retrieveCursor);
    // Set only after the query succeeded, so a caller may rely on it only when the method returns
    // true.
    notFound = cursor == nullptr || cursor->rowCount() == 0;
    text.clear();
    if (!notFound) {
        cursor->goTop();
        const Value v = cursor->field(QStringLiteral("Value"));
        // A null value in an existing row reads as empty text, with notFound left false.
        text = v.isNull() ? QString() : v.toText();
    }
    // The text was taken out above, and neither the cursor nor its pointer is used after this.
    session.close(winprop::retrieveCursor);
    return true;
}

} // namespace ajustor
