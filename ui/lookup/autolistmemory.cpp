/*
 * Decides whether an edit is worth a query and sizes the list. Each text is kept with whether it
 * found rows; edited() opens an entry and queried() completes it, so a true answer must be
 * followed by queried() before the next edit.
 */
#include "autolistmemory.h"

#include "statementbuilder.h"

#include <algorithm>

namespace ajustor {

namespace {
QString withoutTrailingBlanks(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}
} // namespace

bool AutoListMemory::edited(const QString& text, QChar beforeCaret) {
    const bool previousFound = found_;
    found_ = false;
    const QString current = withoutTrailingBlanks(text);
    const QString before = beforeCaret.isSpace() ? current : current.left(current.size() - 1);
    const QString previous = last_;
    last_ = current;
    pending_ = -1;

    const auto known = std::find_if(values_.cbegin(), values_.cend(),
                                    [&current](const QPair<QString, bool>& v) { return v.first == current; });
    if (known != values_.cend() && !known->second)
        return false; // known to find nothing
    // A new text starts as finding nothing and stays so unless queried() reports rows.
    if (known == values_.cend()) {
        values_.append({current, false});
        pending_ = values_.size() - 1;
    }
    // After "ab" found nothing, "abc" gives before "ab", so it is skipped.
    if (!before.isEmpty() && before == previous && !previousFound)
        return false; // extends a text that found nothing
    return true;
}

void AutoListMemory::queried(bool foundRows) {
    found_ = foundRows;
    if (foundRows && pending_ >= 0)
        values_[pending_].second = true;
    pending_ = -1;
}

int autoListHeight(int rows, int maxRecords) {
    const int limit = autoListRowLimit(maxRecords);
    // With a limit of 4, 3 rows give 49 pixels, while 1 row gives 17, raised to 20.
    return std::max(20, 16 * std::min(rows, limit) + 1);
}

} // namespace ajustor
