#pragma once
// The server names that the login's server field offers: the servers of the
// last discovery in the order found, plus names the user typed or the saved
// settings brought, the whole list sorted at each addition.

#include <QStringList>

namespace ajustor {

class ServerList {
public:
    const QStringList& Source() const { return source_; }
    /// A discovery replaces the list by what it found.
    void replaceByDiscovery(const QStringList& names) { source_ = names; }
    /// Adds a non-empty text (trimmed) that the list does not hold in any
    /// letter case, then sorts the whole list by character codes.
    void addTyped(const QString& text);
    /// The entry a refresh selects: the first equal to the remembered text
    /// (letter case and surrounding blanks ignored), else the first; -1 for
    /// an empty list.
    int refreshSelection(const QString& remembered) const;

private:
    QStringList source_;
};

} // namespace ajustor
