/*
 * Keeps the server names sorted as they are added and finds the one to select again. An index is
 * good only until the next change to the list, because addTyped sorts even when it appends
 * nothing.
 */
#include "serverlist.h"

#include <algorithm>

namespace ajustor {

void ServerList::addTyped(const QString& text) {
    if (!text.isEmpty() && !source_.contains(text, Qt::CaseInsensitive))
        source_.append(text.trimmed());
    // Plain character-code order, as the list is shown.
    std::sort(source_.begin(), source_.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseSensitive) < 0; });
}

int ServerList::refreshSelection(const QString& remembered) const {
    if (source_.isEmpty())
        return -1;
    const QString wanted = remembered.trimmed();
    for (qsizetype i = 0; i < source_.size(); ++i)
        if (source_[i].trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    // No match falls back to the first entry: with "Alpha" and "Beta", " BETA " gives 1 and
    // "Gamma" gives 0.
    return 0;
}

} // namespace ajustor
