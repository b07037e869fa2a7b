#pragma once
// One run of a client command on a connection: its parameters bound to the
// driver, the execution, and the end of the run, which reads every result
// still pending before the statement is closed and then fetches the values
// of input-output parameters.

#include "odbc.h"
#include "parameters.h"
#include "sqlconnection.h"

#include <QList>
#include <QString>
#include <memory>
#include <vector>

namespace ajustor {

/// A client command: text, typed parameters, time-out (0: none) and type.
struct SqlCommand {
    QString CommandText;
    QList<ClientParameter> Parameters;
    int CommandTimeout = 0;
    int CommandType = 1; // text
};

/// The ODBC SQL type, C type, column size and decimal digits for a
/// parameter type code.
struct OdbcParameterType {
    SQLSMALLINT sqlType = SQL_VARCHAR;
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLULEN columnSize = 1;
    SQLSMALLINT decimalDigits = 0;
};
OdbcParameterType odbcParameterType(const ClientParameter& p);

class StatementRun {
public:
    explicit StatementRun(SqlConnection& connection);
    ~StatementRun();
    StatementRun(const StatementRun&) = delete;
    StatementRun& operator=(const StatementRun&) = delete;

    /// Binds the parameters and executes the text. False when the driver
    /// raised an error up to the first result; records() then holds the
    /// diagnostic records of that failure.
    bool execute(const SqlCommand& command);
    /// The same, prepared: the first call prepares the text and binds the
    /// parameters with room for any value of their declared sizes; later
    /// calls (after finish) run it again with the command's values, written
    /// into the buffers bound the first time. Every call must give the same
    /// text and parameter types and sizes (another number of parameters
    /// fails the call, with no records); a value longer than its buffer is
    /// bound again, which makes the driver prepare the text again.
    bool executePrepared(const SqlCommand& command);
    /// True when the current result is a row set.
    bool hasRowSet();
    odbc::Statement& statement() { return *stmt_; }
    const QList<odbc::DiagRecord>& records() const { return records_; }
    void setRecords(QList<odbc::DiagRecord> r) { records_ = std::move(r); }

    /// Reads and discards every pending result (their errors ignored), so
    /// that nothing is cancelled, then copies the values of input-output
    /// parameters back into the command and closes the statement.
    void finish(SqlCommand& command);

private:
    struct Bound;
    bool start(const SqlCommand& command);
    bool bindParameters(const SqlCommand& command, bool withRoom);
    /// SQLBindParameter of one parameter to its buffer; records on failure.
    bool bind(SQLUSMALLINT number, Bound& b);
    bool executed(SQLRETURN rc);
    SqlConnection& connection_;
    std::unique_ptr<odbc::Statement> stmt_;
    std::vector<std::unique_ptr<Bound>> bound_;
    QList<odbc::DiagRecord> records_;
    bool finished_ = false;
    bool prepared_ = false;
    int timeout_ = -1; ///< the query time-out set on the statement, -1 before the first
};

} // namespace ajustor
