/*
 * Builds the server's reply tokens byte by byte through a Writer, and the PRELOGIN answer as a
 * finished byte array. Each token starts with its type byte. Where a token carries a length, a
 * zero is written first and patched once the body is complete, counting neither the type byte nor
 * the length field. Rows have no length of their own, so a client can split them only by the
 * columns sent before: writeRow must get the same column list as writeColMetadata.
 */
#include "tests/tds/tds_tokens.h"

namespace ajustor::tds::wire {

void writeDone(Writer& w, quint8 token, quint16 status, quint16 curCmd, quint64 count) {
    w.u8(token);
    w.u16(status);
    w.u16(curCmd);
    w.u64(count);
}

void writeMessage(Writer& w, bool error, const Message& m) {
    w.u8(error ? TokError : TokInfo);
    const qsizetype lenPos = w.size();
    w.u16(0);
    w.u32(quint32(m.number));
    w.u8(quint8(m.state));
    w.u8(quint8(m.severity));
    w.usVarChar(m.message);
    w.bVarChar(m.server);
    w.bVarChar(m.procedure);
    w.u32(quint32(m.line));
    // For a 5-character message with empty server and procedure names this gives 24: 4 + 1 + 1 +
    // 12 + 1 + 1 + 4.
    w.patchU16(lenPos, quint16(w.size() - lenPos - 2));
}

void writeColMetadata(Writer& w, const QList<Column>& columns) {
    w.u8(TokColMetadata);
    w.u16(quint16(columns.size()));
    for (const Column& c : columns) {
        w.u32(0); // user type
        // Flags: nullable, updatable unknown, identity.
        w.u16(quint16((c.nullable ? 0x0001 : 0) | 0x0008 | (c.identity ? 0x0010 : 0)));
        writeTypeInfo(w, c.type);
        w.bVarChar(c.name);
    }
}

void writeRow(Writer& w, const QList<Column>& columns, const Row& row) {
    w.u8(TokRow);
    static const Value null;
    // The columns set the count, so extra values in the row are not sent.
    for (qsizetype i = 0; i < columns.size(); ++i)
        writeValue(w, columns[i].type, i < row.size() ? row[i] : null);
}

void writeReturnStatus(Writer& w, qint32 status) {
    w.u8(TokReturnStatus);
    w.u32(quint32(status));
}

void writeReturnValue(Writer& w, quint16 ordinal, const QString& name, const SqlType& type,
                      const Value& value) {
    w.u8(TokReturnValue);
    w.u16(ordinal);
    w.bVarChar(name);
    w.u8(0x01); // output parameter
    w.u32(0);   // user type
    w.u16(0x0001);
    writeTypeInfo(w, type);
    writeValue(w, type, value);
}

void writeEnvChangeText(Writer& w, quint8 type, const QString& newValue, const QString& oldValue) {
    w.u8(TokEnvChange);
    const qsizetype lenPos = w.size();
    w.u16(0);
    w.u8(type);
    w.bVarChar(newValue);
    w.bVarChar(oldValue);
    w.patchU16(lenPos, quint16(w.size() - lenPos - 2));
}

void writeEnvChangeBytes(Writer& w, quint8 type, const QByteArray& newValue, const QByteArray& oldValue) {
    w.u8(TokEnvChange);
    const qsizetype lenPos = w.size();
    w.u16(0);
    w.u8(type);
    // The size goes into one byte, so each value may have at most 255 bytes.
    w.u8(quint8(newValue.size()));
    w.bytes(newValue);
    w.u8(quint8(oldValue.size()));
    w.bytes(oldValue);
    w.patchU16(lenPos, quint16(w.size() - lenPos - 2));
}

void writeLoginAck(Writer& w) {
    w.u8(TokLoginAck);
    const qsizetype lenPos = w.size();
    w.u16(0);
    w.u8(0x01); // T-SQL interface
    // TDS 7.4, sent most significant byte first.
    w.u8(0x74);
    w.u8(0x00);
    w.u8(0x00);
    w.u8(0x04);
    w.bVarChar(QStringLiteral("Microsoft SQL Server"));
    w.u8(15);
    w.u8(0);
    w.u8(0x07);
    w.u8(0xD0); // 15.0.2000
    w.patchU16(lenPos, quint16(w.size() - lenPos - 2));
}

QByteArray preloginReply() {
    // Options: VERSION, ENCRYPTION, INSTOPT, THREADID, MARS; offsets are
    // big-endian and count from the start of the message.
    struct Opt {
        quint8 token;
        QByteArray data;
    };
    // The sizes are given because the data holds zero bytes, at which a plain C string would end.
    const Opt opts[] = {
        {0x00, QByteArray("\x0F\x00\x07\xD0\x00\x00", 6)},
        {0x01, QByteArray("\x02", 1)}, // encryption not supported
        {0x02, QByteArray("\x00", 1)},
        {0x03, QByteArray()},
        {0x04, QByteArray("\x00", 1)},
    };
    const int count = int(sizeof(opts) / sizeof(opts[0]));
    QByteArray out;
    // Each option takes 5 header bytes and the 0xFF terminator one more, so the data starts at 5 *
    // 5 + 1 = 26. VERSION fills 26 to 31 and the next options start at 32, 33 and 34; THREADID is
    // empty, so MARS starts at 34 too.
    int offset = count * 5 + 1;
    for (const Opt& o : opts) {
        out.append(char(o.token));
        out.append(char(offset >> 8));
        out.append(char(offset & 0xFF));
        out.append(char(o.data.size() >> 8));
        out.append(char(o.data.size() & 0xFF));
        offset += int(o.data.size());
    }
    out.append(char(0xFF));
    for (const Opt& o : opts)
        out.append(o.data);
    return out;
}

} // namespace ajustor::tds::wire
