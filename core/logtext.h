#pragma once
// A long text built by appending, such as the problem log of a run. It is
// kept as UTF-8 in memory while it is small and in a temporary file of the
// user's beyond that, so a log of hundreds of megabytes costs little memory;
// it is read back whole or piece by piece (for writing it out).

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <functional>
#include <memory>

class QTemporaryFile;

namespace ajustor {

class LogText {
public:
    /// Bytes kept in memory before the text moves to a temporary file.
    static constexpr qint64 kMemoryLimit = 4 * 1024 * 1024;

    explicit LogText(qint64 memoryLimit = kMemoryLimit);
    ~LogText();
    LogText(const LogText&) = delete;
    LogText& operator=(const LogText&) = delete;
    /// Replaces the text.
    LogText& operator=(const QString& text);

    /// A surrogate pair split between two appends stays one character.
    void append(QStringView text);
    void clear();
    bool isEmpty() const { return size_ == 0 && pendingHigh_.isNull(); }
    /// The temporary file that holds the text; empty while it is in memory
    /// (where it stays when no file could be written).
    QString filePath() const;

    /// The whole text.
    QString text() const;
    /// Calls fn with the text in consecutive pieces of whole characters, in
    /// order, until fn returns false. False when the temporary file could
    /// not be read back whole, or fn stopped.
    bool forEachPiece(const std::function<bool(QStringView piece)>& fn) const;

private:
    bool moveToFile();

    qint64 limit_;
    qint64 size_ = 0;
    QByteArray memory_;
    std::unique_ptr<QTemporaryFile> file_;
    bool fileFailed_ = false;
    QChar pendingHigh_; // the first half of a pair whose second half is still to come
};

} // namespace ajustor
