#pragma once
// A text that holds a secret for the length of one call: UTF-16 in memory of
// its own, locked so that it is never swapped out, guarded against overruns,
// and wiped when the object goes. Its capacity is fixed when it is made, so
// the characters are never copied to a larger buffer behind its back.

#include <QString>
#include <QStringView>

namespace ajustor {

class LockedText {
public:
    /// Room for `capacity` characters; isValid() is false when that memory
    /// could not be had.
    explicit LockedText(qsizetype capacity);
    ~LockedText();
    LockedText(const LockedText&) = delete;
    LockedText& operator=(const LockedText&) = delete;

    bool isValid() const { return data_ != nullptr; }
    /// False, and nothing appended, when the text would not fit.
    bool append(QChar c);
    bool append(QStringView text);

    const char16_t* data() const { return data_; }
    qsizetype size() const { return size_; }
    QStringView view() const { return QStringView(data_, size_); }

private:
    char16_t* data_ = nullptr;
    qsizetype capacity_ = 0;
    qsizetype size_ = 0;
};

} // namespace ajustor
