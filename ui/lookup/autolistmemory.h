#pragma once
// What the auto-completion list remembers during one visit of its text box,
// so that typing does not cost a query per keystroke: a text known to find
// nothing is not queried again, and a text that only extends a text that
// found nothing is not queried at all.

#include <QList>
#include <QPair>
#include <QString>

namespace ajustor {

class AutoListMemory {
public:
    /// Called at each edit with the box's text and the character just before
    /// the caret; true when the text is to be queried (then report the
    /// outcome with queried()).
    bool edited(const QString& text, QChar beforeCaret);
    /// Whether the query decided last found rows.
    void queried(bool foundRows);

private:
    QList<QPair<QString, bool>> values_{{QString(), false}}; // text, found rows
    QString last_;
    bool found_ = false;
    qsizetype pending_ = -1; // entry of the text being queried
};

/// Height of the list: 16 pixels a row for the rows shown (all of them when
/// fewer than the limit, else the limit of 1 to 10), plus 1, at least 20.
int autoListHeight(int rows, int maxRecords);

} // namespace ajustor
