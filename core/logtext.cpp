#include "logtext.h"

#include <QDir>
#include <QTemporaryFile>

namespace ajustor {

namespace {

// Pieces read back from the file; a piece ends on a whole character.
constexpr qint64 kPieceBytes = 1024 * 1024;

// The length of the longest start of bytes that ends on a whole UTF-8
// sequence.
qsizetype wholeCharacters(const QByteArray& bytes) {
    qsizetype end = bytes.size();
    qsizetype lead = end;
    // Back over at most three continuation bytes to the sequence's lead.
    while (lead > 0 && end - lead < 4 && (static_cast<uchar>(bytes[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead == 0)
        return end;
    const auto first = static_cast<uchar>(bytes[lead - 1]);
    const qsizetype length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    return (end - (lead - 1) >= length) ? end : lead - 1;
}

} // namespace

LogText::LogText(qint64 memoryLimit) : limit_(memoryLimit) {}

LogText::~LogText() = default;

LogText& LogText::operator=(const QString& text) {
    clear();
    append(text);
    return *this;
}

QString LogText::filePath() const {
    return file_ ? file_->fileName() : QString();
}

void LogText::clear() {
    file_.reset();
    memory_ = QByteArray();
    size_ = 0;
    fileFailed_ = false;
    pendingHigh_ = QChar();
}

bool LogText::moveToFile() {
    auto file = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("ajustor-log-XXXXXX")));
    if (!file->open() || file->write(memory_) != memory_.size())
        return false;
    file_ = std::move(file);
    memory_ = QByteArray();
    return true;
}

void LogText::append(QStringView text) {
    QString joined;
    if (!pendingHigh_.isNull() && !text.isEmpty()) {
        joined = QString(pendingHigh_);
        joined += text;
        text = joined;
        pendingHigh_ = QChar();
    }
    if (!text.isEmpty() && text.back().isHighSurrogate()) {
        pendingHigh_ = text.back();
        text.chop(1);
    }
    if (text.isEmpty())
        return;
    const QByteArray bytes = text.toUtf8();
    if (!file_ && !fileFailed_ && memory_.size() + bytes.size() > limit_)
        fileFailed_ = !moveToFile();
    if (file_) {
        if (file_->write(bytes) == bytes.size()) {
            size_ += bytes.size();
            return;
        }
        // A full disk: the text goes on in memory, as far as it could be read back.
        file_->flush();
        file_->seek(0);
        memory_ = file_->read(size_);
        size_ = memory_.size();
        file_.reset();
        fileFailed_ = true;
    }
    memory_ += bytes;
    size_ += bytes.size();
}

QString LogText::text() const {
    QString out;
    out.reserve(static_cast<qsizetype>(size_));
    forEachPiece([&](QStringView piece) {
        out += piece;
        return true;
    });
    return out;
}

bool LogText::forEachPiece(const std::function<bool(QStringView)>& fn) const {
    // A half pair at the end is read as it is.
    const auto pending = [&] { return pendingHigh_.isNull() || fn(QStringView(&pendingHigh_, 1)); };
    if (!file_)
        return (memory_.isEmpty() || fn(QString::fromUtf8(memory_))) && pending();
    if (!file_->flush() || !file_->seek(0))
        return false;
    bool whole = true;
    QByteArray carry;
    qint64 done = 0;
    while (done < size_) {
        QByteArray piece = carry + file_->read(std::min(kPieceBytes, size_ - done));
        if (piece.size() == carry.size()) {
            whole = false; // the file ends early
            break;
        }
        done += piece.size() - carry.size();
        const qsizetype end = done < size_ ? wholeCharacters(piece) : piece.size();
        carry = piece.mid(end);
        piece.truncate(end);
        if (!fn(QString::fromUtf8(piece))) {
            whole = false;
            break;
        }
    }
    // Appending goes on at the end.
    file_->seek(size_);
    return whole && pending();
}

} // namespace ajustor
