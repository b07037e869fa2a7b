#pragma once
// How the property store turns values into stored text and back, which store
// a property-type code names, and the texts of its messages.

#include "core/value.h"

namespace ajustor {

/// The property-type code that applies: 1, 2, 11, 12, 21, 22, 31, 32 or 3;
/// any other number, a fraction, and a missing or non-numeric code give 2.
int settlePropertyType(const Value& code);
/// True for the codes kept in an initialization file.
inline bool isIniPropertyType(int code) {
    return code % 10 == 1;
}

/// The type letter stored with a value: N for every kind of number except
/// currency (Y), D, T, L, C, Q for bytes, X for null.
QChar propertyTypeLetter(const Value& value);
/// Numbers rounded to a whole number, dates dd/mm/yyyy, date-times
/// dd/mm/yyyy hh:mm:ss, yes/no "Yes"/"No", text unchanged.
QString propertyStoredText(const Value& value);
/// Turns stored text into the kind of `incoming`: numbers read the leading
/// decimal number of the trimmed text (0 when there is none), dates and
/// date-times read dd/mm/yyyy (the empty date when that fails), yes/no is
/// true only for exactly "Yes"; any other kind receives the text.
Value propertyFromStoredText(const QString& text, const Value& incoming);

/// Lead text, property and window in double quotes joined by " da tela ",
/// end text.
QString propertyMessage(const QString& lead, const QString& property, const QString& window,
                        const QString& end = QString());

namespace propertymsg {
inline const QString folderLead = QStringLiteral("Problema ao definir diretório.\\nPropriedade ");
inline const QString saveLead = QStringLiteral("Erro alterando propriedade ");
inline const QString cursorLead = QStringLiteral("Erro criando cursor de propriedades para a propriedade ");
inline const QString retrieveLead = QStringLiteral("Erro recuperando propriedade ");
inline const QString fileLead = QStringLiteral("Problema ao abrir o arquivo ");
} // namespace propertymsg

} // namespace ajustor
