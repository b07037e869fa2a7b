#pragma once
// Byte-level TDS encoding and decoding: little-endian writers and a bounds
// checked reader, TYPE_INFO and values for each supported type, the code page
// of the server's single-byte collation.

#include "tests/tds/tds_test_server.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstring>

namespace ajustor::tds::wire {

// Packet types
constexpr quint8 PktSqlBatch = 0x01;
constexpr quint8 PktRpc = 0x03;
constexpr quint8 PktReply = 0x04;
constexpr quint8 PktAttention = 0x06;
constexpr quint8 PktTransaction = 0x0E;
constexpr quint8 PktLogin7 = 0x10;
constexpr quint8 PktPrelogin = 0x12;
constexpr quint8 StatusEom = 0x01;
constexpr int HeaderSize = 8;

// Tokens
constexpr quint8 TokReturnStatus = 0x79;
constexpr quint8 TokColMetadata = 0x81;
constexpr quint8 TokError = 0xAA;
constexpr quint8 TokInfo = 0xAB;
constexpr quint8 TokReturnValue = 0xAC;
constexpr quint8 TokLoginAck = 0xAD;
constexpr quint8 TokRow = 0xD1;
constexpr quint8 TokEnvChange = 0xE3;
constexpr quint8 TokDone = 0xFD;
constexpr quint8 TokDoneProc = 0xFE;
constexpr quint8 TokDoneInProc = 0xFF;

// DONE status bits
constexpr quint16 DoneMore = 0x0001;
constexpr quint16 DoneError = 0x0002;
constexpr quint16 DoneCount = 0x0010;
constexpr quint16 DoneAttn = 0x0020;

/// The collation every character column and parameter is described with
/// (Latin-1 general, code page 1252).
extern const quint8 Collation[5];

/// Appends little-endian values to a byte buffer.
class Writer {
public:
    explicit Writer(QByteArray& out) : out_(out) {}
    void u8(quint8 v) { out_.append(static_cast<char>(v)); }
    void u16(quint16 v) {
        char b[2] = {char(v & 0xFF), char(v >> 8)};
        out_.append(b, 2);
    }
    void u32(quint32 v) {
        char b[4];
        for (int i = 0; i < 4; ++i)
            b[i] = char((v >> (8 * i)) & 0xFF);
        out_.append(b, 4);
    }
    void u64(quint64 v) {
        char b[8];
        for (int i = 0; i < 8; ++i)
            b[i] = char((v >> (8 * i)) & 0xFF);
        out_.append(b, 8);
    }
    void bytes(const char* p, qsizetype n) { out_.append(p, n); }
    void bytes(const QByteArray& b) { out_.append(b); }
    /// UTF-16LE code units, no length.
    void utf16(const QString& s);
    /// B_VARCHAR: one byte of character count, then UTF-16LE (cut at 255).
    void bVarChar(const QString& s);
    /// US_VARCHAR: two bytes of character count, then UTF-16LE.
    void usVarChar(const QString& s);
    qsizetype size() const { return out_.size(); }
    /// Overwrites two bytes at pos (for token lengths known afterwards).
    void patchU16(qsizetype pos, quint16 v) {
        out_[pos] = char(v & 0xFF);
        out_[pos + 1] = char(v >> 8);
    }
    QByteArray& buffer() { return out_; }

private:
    QByteArray& out_;
};

/// Reads little-endian values; any read past the end clears ok() and yields zeros.
class Reader {
public:
    Reader(const QByteArray& data, qsizetype pos = 0) : p_(data.constData()), n_(data.size()), pos_(pos) {}
    /// The reader keeps a pointer into the bytes: a temporary would be gone
    /// before the first read.
    Reader(QByteArray&&, qsizetype = 0) = delete;
    bool ok() const { return ok_; }
    bool atEnd() const { return pos_ >= n_; }
    qsizetype pos() const { return pos_; }
    qsizetype remaining() const { return n_ - pos_; }
    void seek(qsizetype pos) {
        if (pos < 0 || pos > n_)
            ok_ = false;
        else
            pos_ = pos;
    }
    bool skip(qsizetype n) {
        if (!need(n))
            return false;
        pos_ += n;
        return true;
    }
    quint8 u8() {
        if (!need(1))
            return 0;
        return static_cast<quint8>(p_[pos_++]);
    }
    quint16 u16() {
        if (!need(2))
            return 0;
        quint16 v = quint16(uchar(p_[pos_]) | (uchar(p_[pos_ + 1]) << 8));
        pos_ += 2;
        return v;
    }
    quint32 u32() {
        if (!need(4))
            return 0;
        quint32 v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | uchar(p_[pos_ + i]);
        pos_ += 4;
        return v;
    }
    quint64 u64() {
        if (!need(8))
            return 0;
        quint64 v = 0;
        for (int i = 7; i >= 0; --i)
            v = (v << 8) | uchar(p_[pos_ + i]);
        pos_ += 8;
        return v;
    }
    QByteArray bytes(qsizetype n) {
        if (n < 0 || !need(n))
            return {};
        QByteArray b(p_ + pos_, n);
        pos_ += n;
        return b;
    }
    /// n UTF-16 code units.
    QString utf16(qsizetype chars);
    QString bVarChar() { return utf16(u8()); }
    QString usVarChar() { return utf16(u16()); }

private:
    bool need(qsizetype n) {
        if (!ok_ || n > n_ - pos_) {
            ok_ = false;
            return false;
        }
        return true;
    }
    const char* p_;
    qsizetype n_;
    qsizetype pos_;
    bool ok_ = true;
};

QByteArray toCp1252(const QString& s);
QString fromCp1252(const QByteArray& b);

/// TYPE_INFO of a column or returned parameter.
void writeTypeInfo(Writer& w, const SqlType& t);
/// A value in the wire form that follows writeTypeInfo(t). Values are
/// converted to the type as a server would (text parsed for numbers, dates).
void writeValue(Writer& w, const SqlType& t, const Value& v);

/// Reads one TYPE_INFO and the value after it (an RPC parameter's type and
/// value). False when the type is not supported or the data is short.
bool readTypedValue(Reader& r, SqlType& type, QString& typeText, Value& value);

/// Days from 1900-01-01 and 1/300 s ticks of a datetime.
void dateTimeParts(const QDateTime& dt, qint32& days, quint32& ticks);

} // namespace ajustor::tds::wire
