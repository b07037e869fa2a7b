/*
 * Seals text with one random key per object and opens it again, so one object cannot open what
 * another sealed. create() makes the key in sodium's guarded memory, and SaveBuffer and LoadBuffer
 * unlock that page around the cipher call alone. The page state is shared by all calls on an
 * object, so they must not overlap on several threads. The wipe functions clear plain copies.
 */
#include "stringbuffer.h"

#include <sodium.h>

#include <atomic>

namespace ajustor {

namespace {
std::atomic<bool> failCreation{false};
}

void StringBuffer::setFailCreationForTests(bool fail) { failCreation = fail; }

std::unique_ptr<StringBuffer> StringBuffer::create()
{
    // sodium_init gives 1 when the library is already running, so only a negative result is a
    // failure.
    if (failCreation || sodium_init() < 0)
        return nullptr;
    auto* key = static_cast<unsigned char*>(sodium_malloc(crypto_secretbox_KEYBYTES));
    if (!key)
        return nullptr;
    randombytes_buf(key, crypto_secretbox_KEYBYTES);
    // The key page is readable only while a password is sealed or opened.
    sodium_mprotect_noaccess(key);
    std::unique_ptr<StringBuffer> sb(new StringBuffer);
    sb->key_ = key;
    return sb;
}

StringBuffer::~StringBuffer()
{
    if (key_)
        sodium_free(key_); // wipes before releasing
}

QString StringBuffer::SaveBuffer(const Buffer& buffer, const QString& plain) const
{
    if (buffer.owner != this || !key_)
        return QString();
    QByteArray message = plain.toUtf8();
    // The nonce (24 bytes) comes first, then the tag (16) and the cipher text. Five bytes of text
    // make 45 sealed bytes and 60 base64 characters.
    QByteArray sealed(static_cast<qsizetype>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + message.size(),
                      Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    // A new nonce for each call, since one must not repeat under the same key; it goes in front
    // because opening needs it.
    randombytes_buf(out, crypto_secretbox_NONCEBYTES);
    sodium_mprotect_readonly(key_);
    crypto_secretbox_easy(out + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(message.constData()),
                          static_cast<unsigned long long>(message.size()), out, key_);
    sodium_mprotect_noaccess(key_);
    wipe(message);
    return QString::fromLatin1(sealed.toBase64());
}

QString StringBuffer::LoadBuffer(const Buffer& buffer, const QString& protectedText) const
{
    if (buffer.owner != this || !key_)
        return QString();
    const QByteArray sealed = QByteArray::fromBase64(protectedText.toLatin1());
    const auto overhead = static_cast<qsizetype>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES);
    // Exactly 40 bytes is a sealed empty text and still goes on to be opened.
    if (sealed.size() < overhead)
        return QString();
    QByteArray message(sealed.size() - overhead, Qt::Uninitialized);
    const auto* in = reinterpret_cast<const unsigned char*>(sealed.constData());
    sodium_mprotect_readonly(key_);
    const int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(message.data()),
                                              in + crypto_secretbox_NONCEBYTES,
                                              static_cast<unsigned long long>(sealed.size() - crypto_secretbox_NONCEBYTES),
                                              in, key_);
    sodium_mprotect_noaccess(key_);
    if (rc != 0)
        return QString();
    QString plain = QString::fromUtf8(message);
    wipe(message);
    return plain;
}

void wipe(QString& secret)
{
    if (!secret.isEmpty() && !secret.isDetached()) {
        // Another copy still shares the characters; drop ours without touching it.
        secret = QString();
        return;
    }
    // The characters are ours alone here, so data() makes no copy and the zeros reach the
    // original.
    if (!secret.isEmpty())
        sodium_memzero(secret.data(), static_cast<size_t>(secret.size()) * sizeof(QChar));
    secret.clear();
}

void wipeShared(const QString& secret)
{
    // Only characters on the heap: a literal's are read-only.
    if (!secret.isEmpty() && secret.data_ptr().isMutable())
        sodium_memzero(const_cast<QChar*>(secret.constData()), static_cast<size_t>(secret.size()) * sizeof(QChar));
}

void wipe(QByteArray& secret)
{
    if (!secret.isEmpty() && secret.isDetached())
        sodium_memzero(secret.data(), static_cast<size_t>(secret.size()));
    // A shared array is just let go; the other holders keep their bytes.
    secret = QByteArray();
}

} // namespace ajustor
