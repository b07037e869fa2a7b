#pragma once
// The WinProp table in the logged-in database: the statements that make sure
// of it at start-up and the ones the property store sends.

#include <QString>

namespace ajustor::winprop {

inline const QString existsQuery =
    QStringLiteral("Select Name From SysObjects Where Type = 'U' And Name = 'WinProp'");
inline const QString createStatement = QStringLiteral(
    "Create Table WinProp (Name char(25) Not Null, Property VarChar(30) Not Null, Value VarChar(250) Null, "
    "Type Char(1) Not Null, PRIMARY KEY NONCLUSTERED (Name ASC, Property ASC))");
inline const QString existsMessage = QStringLiteral("Erro verificando a tabela \"WinProp\".");
inline const QString createMessage = QStringLiteral("Erro criando a tabela \"WinProp\".");

/// Changes the row's value, or inserts the row when there is none. Written as
/// one IF so that the statement's first result is the update's or the
/// insert's own: a refused insert must fail the save, not hide behind the
/// update's count of 0. An existing row keeps its type letter.
inline const QString saveStatement = QStringLiteral(
    "IF EXISTS (SELECT 1 FROM WinProp WHERE Name = ?strWinPropName AND Property = ?strWinPropProperty) "
    "UPDATE WinProp SET Value = ?strWinPropValue WHERE Name = ?strWinPropName AND Property = "
    "?strWinPropProperty "
    "ELSE INSERT INTO WinProp (Name, Property, Type, Value) "
    "VALUES (?strWinPropName, ?strWinPropProperty, ?strWinPropType, ?strWinPropValue)");
inline const QString retrieveQuery = QStringLiteral(
    "SELECT Value, Type FROM WinProp WHERE Name = ?strWinPropName AND Property = ?strWinPropProperty");
inline const QString retrieveCursor = QStringLiteral("curtmpProperties");

} // namespace ajustor::winprop
