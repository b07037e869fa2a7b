#pragma once
// Credential protection: passwords are held in memory only in protected form.
// The key lives in guarded, locked memory of this process and never leaves it.

#include <QByteArray>
#include <QString>
#include <memory>

namespace ajustor {

class StringBuffer {
public:
    /// Opaque value that every call site builds right before SaveBuffer or LoadBuffer.
    struct Buffer {
        const StringBuffer* owner = nullptr;
    };

    /// Creates the component; nullptr when the crypto library cannot start
    /// (or when creation was made to fail for a test).
    static std::unique_ptr<StringBuffer> create();
    /// Test hook: the next create() calls fail while set.
    static void setFailCreationForTests(bool fail);

    ~StringBuffer();
    StringBuffer(const StringBuffer&) = delete;
    StringBuffer& operator=(const StringBuffer&) = delete;

    Buffer BuildBuffer() const { return Buffer{this}; }
    /// Protected text of plain (base64 of nonce + sealed bytes).
    QString SaveBuffer(const Buffer& buffer, const QString& plain) const;
    /// Plain text of a protected text made by this process; empty when it
    /// cannot be opened.
    QString LoadBuffer(const Buffer& buffer, const QString& protectedText) const;

private:
    StringBuffer() = default;
    unsigned char* key_ = nullptr;
};

/// Overwrites the characters of a string that held a secret and clears it.
void wipe(QString& secret);
void wipe(QByteArray& secret);
/// Overwrites the characters in place even when other strings share them:
/// for a widget's own buffer, which its text() shares, so that neither the
/// widget's text nor anything sharing it outlives the secret. Those sharers
/// then read NULs. Characters that are not on the heap (a literal) are left.
void wipeShared(const QString& secret);

} // namespace ajustor
