#pragma once
// A scripted SQL Server stand-in that speaks TDS 7.4 on 127.0.0.1, so tests
// exercise the real ODBC + FreeTDS stack. It has no SQL engine: every answer
// comes from a rule that matches the incoming request, or the default reply.
// Every request is recorded so a test can assert what the client sent.

#include "core/value.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace ajustor::tds {

/// A server-side data type, as written in T-SQL: "int", "bigint", "smallint",
/// "tinyint", "bit", "float", "real", "money", "smallmoney", "datetime",
/// "smalldatetime", "date", "datetime2(s)", "numeric(p,s)", "decimal(p,s)",
/// "varchar(n)", "varchar(max)", "nvarchar(n)", "nvarchar(max)", "char(n)",
/// "nchar(n)", "sysname", "varbinary(n)", "varbinary(max)".
struct SqlType {
    enum class Kind {
        Int,
        BigInt,
        SmallInt,
        TinyInt,
        Bit,
        Float,
        Real,
        Money,
        SmallMoney,
        DateTime,
        SmallDateTime,
        Date,
        DateTime2,
        Time,
        Numeric,
        Decimal,
        VarChar,
        NVarChar,
        Char,
        NChar,
        VarBinary,
        Binary,
        Text,
        NText,
        Image,
        UniqueIdentifier,
        Unknown
    };
    Kind kind = Kind::Int;
    int length = 0; ///< characters (or bytes for binary); -1 means max
    int precision = 0;
    int scale = 0;

    /// Parses a T-SQL type text (case-insensitive); nullopt when not supported.
    static std::optional<SqlType> parse(const QString& text);
    /// The T-SQL text of the type, e.g. "nvarchar(max)", "numeric(18,2)".
    QString text() const;
    bool isMax() const { return length < 0; }
    bool operator==(const SqlType&) const = default;
};

struct Column {
    QString name;
    SqlType type;
    bool nullable = true;
    bool identity = false; ///< sent with the identity flag
    Column() = default;
    Column(QString n, SqlType t, bool isNullable = true)
        : name(std::move(n)), type(t), nullable(isNullable) {}
    /// Convenience: the type as T-SQL text; an unsupported text throws std::invalid_argument.
    Column(QString n, const QString& typeText, bool isNullable = true);
    Column(QString n, const char* typeText, bool isNullable = true)
        : Column(std::move(n), QString::fromUtf8(typeText), isNullable) {}
};

using Row = QList<Value>;

/// A row set: COLMETADATA, ROW tokens, then a DONE with the row count.
struct ResultSet {
    QList<Column> columns;
    QList<Row> rows;
};

/// A statement that affected n rows: a DONE with the count flag.
struct RowCount {
    qint64 count = 0;
};

/// A server message. As an Error item it is an ERROR token (and the DONE that
/// closes it carries the error flag); as an Info item an INFO token.
/// Written in order: Error{{number, severity, state, "message", "procedure", line}}.
struct Message {
    int number = 50000;
    int severity = 16; ///< the message class
    int state = 1;
    QString message;
    QString procedure;
    int line = 1;
    QString server = QStringLiteral("TDSTEST");
};
struct Error : Message {};
struct Info : Message {};

/// An output parameter coming back from a procedure call. An empty name takes
/// the name of the request's parameter at the same position among the
/// OUTPUT parameters (the ordinal is worked out the same way).
struct ReturnValue {
    QString name;
    Value value;
    SqlType type;
};

/// The return status of a procedure call.
struct ReturnStatus {
    int status = 0;
};

using ReplyItem = std::variant<ResultSet, RowCount, Error, Info, ReturnValue, ReturnStatus>;

struct Reply {
    enum class Drop {
        None,
        BeforeReply, ///< close the connection instead of answering
        AfterReply,  ///< answer, then close the connection
        MidReply     ///< send the first packet of the answer (not its end), then close
    };

    QList<ReplyItem> items;
    Drop drop = Drop::None;
    /// When not empty, these bytes are sent verbatim instead of the items.
    QByteArray raw;
    /// Pause before answering, in milliseconds (capped at 10 s).
    int delayMs = 0;

    Reply() = default;
    Reply(std::initializer_list<ReplyItem> list) : items(list) {}

    /// A packet of the tabular-result type whose token stream is garbage.
    static Reply malformed();
    static Reply dropConnection() {
        Reply r;
        r.drop = Drop::BeforeReply;
        return r;
    }
};

/// One parameter of an RPC request.
struct Parameter {
    QString name;     ///< as sent; FreeTDS sends bound values unnamed (see boundParameters())
    QString typeText; ///< the declared type, e.g. "int", "nvarchar(4000)", "varchar(max)"
    SqlType type;
    bool output = false; ///< the by-reference (OUTPUT) status flag
    Value value;         ///< null for NULL
};

struct LoginInfo {
    QString userName;
    QString database;
    QString appName;
    QString hostName;
    QString serverName;
    QString language;
    quint32 tdsVersion = 0;
    quint32 packetSize = 0;
    bool passwordGiven = false; ///< the password itself is never recorded
    /// Integrated (NTLM) login: userName is "DOMAIN\\user" from the client's
    /// NTLM answer, which is not verified.
    bool integratedSecurity = false;
};

struct Request {
    enum class Kind { Login, Batch, Rpc, Attention, Transaction, Malformed };
    Kind kind = Kind::Batch;
    int connection = 0; ///< 1, 2, ... in the order the connections were accepted
    /// Batch: its text. Rpc: the statement of sp_executesql, sp_prepexec and
    /// sp_prepare, and of the prepared statement sp_execute runs; else empty.
    /// Transaction: "BEGIN TRANSACTION", "COMMIT TRANSACTION", "ROLLBACK TRANSACTION"...
    QString text;
    QString rpcName; ///< "sp_executesql" also when sent as procedure id 10
    int procId = 0;  ///< the procedure id when sent by id, else 0
    /// All parameters as sent: for sp_executesql [0] is the statement and [1]
    /// its declaration ("@P1 INT,..."), then come the bound values.
    QList<Parameter> parameters;
    LoginInfo login; ///< Login only
    /// The transaction descriptor the request carried; 0 outside a transaction.
    quint64 transaction = 0;

    /// The parameter of that name (case-insensitive), also among the names
    /// boundParameters() gives; nullopt when absent.
    std::optional<Parameter> parameter(const QString& name) const;
    /// The parameters the client bound: those after the statement, its
    /// declaration and the handle of sp_executesql, sp_prepexec, sp_prepare
    /// and sp_execute, an unnamed one named "@P1", "@P2"... as the statement
    /// declares them; all parameters of any other procedure.
    QList<Parameter> boundParameters() const;
};

/// What a rule is matched against: the text for batches and sp_executesql,
/// the procedure name for other RPCs.
QString matchSubject(const Request& r);

struct Rule {
    std::function<bool(const Request&)> matches;
    Reply reply;
    bool once = false; ///< a one-shot rule is removed after its first use

    /// Exact text (or procedure name) of a batch or RPC.
    static Rule exact(const QString& text, Reply reply);
    /// Regular expression searched in the text (or procedure name) of a batch or RPC.
    static Rule regex(const QString& pattern, Reply reply);
    /// Any predicate over the request (login and attention requests never reach rules).
    static Rule when(std::function<bool(const Request&)> predicate, Reply reply);
    Rule& oneShot() {
        once = true;
        return *this;
    }
};

/// The scripted server. Rules are tried newest first, so a rule added later
/// overrides an older one; a request no rule matches gets defaultReply().
/// Thread-safe: rules may be changed and requests read while clients talk.
class TdsTestServer {
public:
    TdsTestServer();
    ~TdsTestServer(); ///< stops the server
    TdsTestServer(const TdsTestServer&) = delete;
    TdsTestServer& operator=(const TdsTestServer&) = delete;

    /// Listens on 127.0.0.1 at an ephemeral port (or `port` when given).
    bool start(quint16 port = 0);
    void stop();
    bool isRunning() const;
    quint16 port() const;
    /// A connection string for the FreeTDS ODBC driver that reaches this server.
    QString connectionString(const QString& database = QStringLiteral("db"),
                             const QString& user = QStringLiteral("u"),
                             const QString& password = QStringLiteral("p")) const;

    void addRule(Rule rule);
    /// Shorthand for addRule(Rule::exact(text, reply)).
    void on(const QString& text, Reply reply);
    void clearRules();
    void setDefaultReply(Reply reply);

    /// Every login fails with error 18456 while set.
    void setLoginFailure(bool fail);
    /// When set, only this user with this password may log in (error 18456
    /// otherwise); an integrated login is checked by its user name only.
    void setCredentials(const QString& user, const QString& password);
    /// When not empty, a login naming another database fails with error 4060.
    void setDatabases(const QStringList& names);

    /// While down, the port refuses new connections and open ones are closed.
    void setDown(bool down);
    bool isDown() const;
    /// Closes every open connection at once (the port keeps listening).
    void dropAllConnections();
    /// The n-th request from now on and the count-1 after it (1-based;
    /// logins, batches, RPCs and transaction requests count, on any
    /// connection) are recorded and not answered: their connection closes
    /// instead. 0 chooses none.
    void dropAtRequest(int n, int count = 1);
    int openConnections() const;

    QList<Request> requests() const;
    /// Requests of one kind only, in order.
    QList<Request> requests(Request::Kind kind) const;
    /// Texts of the statements run (batches, sp_executesql, prepared ones),
    /// in order; releasing a prepared statement runs none.
    QStringList statements() const;
    bool attentionSeen() const;
    void clearRequests();
    /// Waits (at most timeoutMs) until at least n requests were recorded.
    bool waitForRequests(int n, int timeoutMs = 5000) const;

    /// Called, on a connection thread, after each request was recorded.
    void setRequestObserver(std::function<void(const Request&)> observer);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ajustor::tds
