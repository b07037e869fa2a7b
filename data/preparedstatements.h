#pragma once
// The row statements of one save that come again, each prepared once: the
// first statement of a shape (text, parameter types and sizes) goes as it
// is, so a save of one row costs one round trip; from the second on, the
// statement of that shape is prepared and then only executed with each
// row's values, which spares the server the text and the client its
// conversion. Released (the driver unprepares each, one round trip apiece)
// when the object goes.

#include "statementrun.h"

#include <QSet>
#include <QString>
#include <memory>
#include <unordered_map>

namespace ajustor {

class PreparedStatements {
public:
    /// capacity: the most statements kept prepared at once; shapes beyond it go as they are.
    explicit PreparedStatements(SqlConnection& connection, int capacity = 16);
    ~PreparedStatements();
    PreparedStatements(const PreparedStatements&) = delete;
    PreparedStatements& operator=(const PreparedStatements&) = delete;

    /// The run that executes the command prepared (StatementRun::executePrepared),
    /// or nullptr when the command is to go as it is: its shape is new,
    /// a value is long text or bytes, or capacity is reached. Text sizes
    /// in the command are rounded up so that values of similar length share
    /// one shape (a parameter is never declared shorter than its value).
    StatementRun* runFor(SqlCommand& command);
    /// Statements prepared so far.
    int count() const { return static_cast<int>(runs_.size()); }

private:
    SqlConnection& connection_;
    int capacity_;
    QSet<QString> seen_;
    std::unordered_map<QString, std::unique_ptr<StatementRun>> runs_;
};

} // namespace ajustor
