#pragma once
// A bare ODBC client for the server's own tests: connect, run a statement,
// read results and diagnostics with the plain ODBC calls, nothing more.

#include <QString>
#include <QStringList>
#include <optional>
#include <ostream>
#include <sql.h>
#include <sqlext.h>
#include <vector>

namespace ajustor::tds::testing {

struct Diag {
    QString state;
    int native = 0;
    QString text;
};

class OdbcProbe {
public:
    OdbcProbe();
    ~OdbcProbe();
    OdbcProbe(const OdbcProbe&) = delete;
    OdbcProbe& operator=(const OdbcProbe&) = delete;

    bool connect(const QString& connectionString);
    void disconnect();

    /// Allocates a fresh statement (closing the previous one) and runs it.
    SQLRETURN exec(const QString& sql);
    SQLRETURN prepareAndBind(const QString& sql);
    SQLRETURN fetch() { return SQLFetch(stmt_); }
    SQLRETURN moreResults() { return SQLMoreResults(stmt_); }
    SQLLEN rowCount();
    SQLSMALLINT columnCount();
    /// The column as text (UTF-8 from the driver); nullopt for NULL.
    std::optional<QString> text(int column);
    std::optional<long long> integer(int column);
    std::optional<double> number(int column);
    /// Reads every remaining row of the current result as text cells.
    std::vector<std::vector<std::optional<QString>>> rows();
    /// Closes the cursor (SQLFreeStmt SQL_CLOSE) and returns its result.
    SQLRETURN closeCursor() { return SQLFreeStmt(stmt_, SQL_CLOSE); }

    QList<Diag> stmtDiags() const { return diags(SQL_HANDLE_STMT, stmt_); }
    QList<Diag> connDiags() const { return diags(SQL_HANDLE_DBC, dbc_); }
    SQLHSTMT stmt() const { return stmt_; }
    SQLHDBC dbc() const { return dbc_; }

private:
    static QList<Diag> diags(SQLSMALLINT type, SQLHANDLE h);
    void freeStmt();
    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    SQLHSTMT stmt_ = SQL_NULL_HSTMT;
    bool connected_ = false;
};

inline bool succeeded(SQLRETURN r) {
    return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO;
}

} // namespace ajustor::tds::testing

// Readable QString output in test failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
