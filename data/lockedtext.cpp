/*
 * Keeps UTF-16 text in a single libsodium allocation and rewrites the closing zero after each
 * append.
 */
#include "lockedtext.h"

#include <sodium.h>

#include <cstring>

namespace ajustor {

LockedText::LockedText(qsizetype capacity) {
    // sodium_init returns 1 when the library is already set up; only a negative result is a
    // failure.
    if (capacity < 0 || sodium_init() < 0)
        return;
    // One extra unit holds the terminator: capacity 14 allocates 15 units, 30 bytes.
    data_ = static_cast<char16_t*>(sodium_malloc(static_cast<size_t>(capacity + 1) * sizeof(char16_t)));
    if (data_) {
        capacity_ = capacity;
        data_[0] = u'\0';
    }
}

LockedText::~LockedText() {
    sodium_free(data_); // wipes before releasing
}

bool LockedText::append(QChar c) {
    return append(QStringView(&c, 1));
}

bool LockedText::append(QStringView text) {
    if (!data_ || text.size() > capacity_ - size_)
        return false;
    std::memcpy(data_ + size_, text.utf16(), static_cast<size_t>(text.size()) * sizeof(char16_t));
    size_ += text.size();
    data_[size_] = u'\0';
    return true;
}

} // namespace ajustor
