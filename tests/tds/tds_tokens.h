#pragma once
// Writers for the reply tokens the server sends.

#include "tests/tds/tds_wire.h"

namespace ajustor::tds::wire {

constexpr quint16 CmdSelect = 0xC1;

void writeDone(Writer& w, quint8 token, quint16 status, quint16 curCmd = 0, quint64 count = 0);
void writeMessage(Writer& w, bool error, const Message& m);
void writeColMetadata(Writer& w, const QList<Column>& columns);
/// A ROW token; missing trailing values are sent as NULL.
void writeRow(Writer& w, const QList<Column>& columns, const Row& row);
void writeReturnStatus(Writer& w, qint32 status);
void writeReturnValue(Writer& w, quint16 ordinal, const QString& name, const SqlType& type,
                      const Value& value);
/// ENVCHANGE with text values (database, language, packet size).
void writeEnvChangeText(Writer& w, quint8 type, const QString& newValue, const QString& oldValue);
/// ENVCHANGE with byte values (collation, transaction descriptors).
void writeEnvChangeBytes(Writer& w, quint8 type, const QByteArray& newValue, const QByteArray& oldValue);
void writeLoginAck(Writer& w);
/// The PRELOGIN answer: server version, no encryption, no MARS.
QByteArray preloginReply();

} // namespace ajustor::tds::wire
