/*
 * Turns JSON scenarios into rules and replies for the test server, and recorded requests back into
 * JSON. Parsing descends from the scenario to rules, replies, reply items and single values, and a
 * helper that meets bad input throws. The two public parsing functions catch that and hand back a
 * reason, so Failure does not leave this code. loadScenario touches the server only after the
 * whole document has been parsed.
 */
#include "tests/tds/tds_scenario.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace ajustor::tds {

namespace {

// Not derived from std::exception, so each entry point needs a catch clause of its own for it.
struct Failure {
    QString why;
};

// Marked noreturn so that functions with a result may end in a call to it without a return
// statement.
[[noreturn]] void fail(const QString& why) {
    throw Failure{why};
}

// A missing key arrives here as an undefined value, which is no object, so it fails with the same
// message as a wrong type. what names the part in that message.
QJsonObject object(const QJsonValue& v, const QString& what) {
    if (!v.isObject())
        fail(QStringLiteral("%1 must be an object").arg(what));
    return v.toObject();
}

SqlType typeOf(const QJsonValue& v, const QString& what) {
    const auto t = SqlType::parse(v.toString());
    if (!t)
        fail(QStringLiteral("%1: unsupported type \"%2\"").arg(what, v.toString()));
    return *t;
}

// Maps a JSON value to the closest Value. A missing key counts as NULL, and bytes need the form
// {"hex": "CAFE"}, since JSON has no binary type.
Value valueOf(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return Value();
    case QJsonValue::Bool:
        return Value(v.toBool());
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // JSON has one number type, so whole numbers become integers: 3 and 3.0 both give integer
        // 3, and 1.25 stays a double. The limit lies just below 2^53, up to which a double holds
        // every integer exactly; 1e16 therefore stays a double.
        if (std::floor(d) == d && std::abs(d) < 9.0e15)
            return Value(qint64(d));
        return Value(d);
    }
    case QJsonValue::String:
        return Value(v.toString());
    case QJsonValue::Object: {
        const QJsonObject o = v.toObject();
        if (o.contains(QLatin1String("hex")))
            return Value(QByteArray::fromHex(o.value(QLatin1String("hex")).toString().toLatin1()));
        fail(QStringLiteral("a value object needs \"hex\""));
    }
    case QJsonValue::Array:
        break;
    }
    fail(QStringLiteral("a value cannot be an array"));
}

// Shared by errors and infos, which differ in their defaults: an error with only a text gets
// number 50000 and severity 16, an info gets 0 for both. State and line default to 1.
Message messageOf(const QJsonValue& v, bool error) {
    const QJsonObject o = object(v, error ? QStringLiteral("error") : QStringLiteral("info"));
    Message m;
    m.number = o.value(QLatin1String("number")).toInt(error ? 50000 : 0);
    m.severity = o.value(QLatin1String("severity")).toInt(error ? 16 : 0);
    m.state = o.value(QLatin1String("state")).toInt(1);
    m.message = o.value(QLatin1String("message")).toString();
    m.procedure = o.value(QLatin1String("procedure")).toString();
    m.line = o.value(QLatin1String("line")).toInt(1);
    // Set only when given, so that otherwise the name a new Message starts with is kept.
    if (o.contains(QLatin1String("server")))
        m.server = o.value(QLatin1String("server")).toString();
    return m;
}

// Reads one step of a reply, such as {"rowcount": 5}. The key selects the kind and its value is
// the content.
ReplyItem itemOf(const QJsonValue& v) {
    const QJsonObject o = object(v, QStringLiteral("a reply item"));
    // The code below looks only at the first key. Without this check an empty object would have
    // none to read, and a second key would be ignored silently.
    if (o.size() != 1)
        fail(QStringLiteral("a reply item has exactly one key"));
    const QString key = o.begin().key();
    const QJsonValue body = o.begin().value();
    if (key == QLatin1String("resultset")) {
        const QJsonObject rs = object(body, key);
        ResultSet out;
        for (const QJsonValue& c : rs.value(QLatin1String("columns")).toArray()) {
            const QJsonObject co = object(c, QStringLiteral("a column"));
            out.columns.append(Column(co.value(QLatin1String("name")).toString(),
                                      typeOf(co.value(QLatin1String("type")), QStringLiteral("column")),
                                      co.value(QLatin1String("nullable")).toBool(true)));
        }
        // A missing or non-array "columns" reads as an empty list, so this catches those cases as
        // well.
        if (out.columns.isEmpty())
            fail(QStringLiteral("a resultset needs columns"));
        for (const QJsonValue& r : rs.value(QLatin1String("rows")).toArray()) {
            if (!r.isArray())
                fail(QStringLiteral("a row must be an array"));
            Row row;
            for (const QJsonValue& cell : r.toArray())
                row.append(valueOf(cell));
            // A row may be shorter than the column list and is stored as it is; only extra values
            // are refused.
            if (row.size() > out.columns.size())
                fail(QStringLiteral("a row has more values than columns"));
            out.rows.append(row);
        }
        return out;
    }
    // Read through a double because toInt covers only the int range, while a row count is 64 bits
    // wide. A body that is not a number gives 0.
    if (key == QLatin1String("rowcount"))
        return RowCount{qint64(body.toDouble())};
    if (key == QLatin1String("error"))
        return Error{messageOf(body, true)};
    if (key == QLatin1String("info"))
        return Info{messageOf(body, false)};
    if (key == QLatin1String("returnstatus"))
        return ReturnStatus{body.toInt()};
    if (key == QLatin1String("returnvalue")) {
        const QJsonObject rv = object(body, key);
        return ReturnValue{rv.value(QLatin1String("name")).toString(),
                           valueOf(rv.value(QLatin1String("value"))),
                           typeOf(rv.value(QLatin1String("type")), QStringLiteral("returnvalue"))};
    }
    fail(QStringLiteral("unknown reply item \"%1\"").arg(key));
}

// Accepts two forms: a plain array of items, or an object that can also set drop, delayMs, rawHex
// and malformed.
Reply replyOf(const QJsonValue& v) {
    Reply reply;
    if (v.isArray()) {
        for (const QJsonValue& i : v.toArray())
            reply.items.append(itemOf(i));
        return reply;
    }
    const QJsonObject o = object(v, QStringLiteral("a reply"));
    // Has to come first, because it replaces the whole reply; items and options read before it
    // would be lost.
    if (o.value(QLatin1String("malformed")).toBool())
        reply = Reply::malformed();
    for (const QJsonValue& i : o.value(QLatin1String("items")).toArray())
        reply.items.append(itemOf(i));
    // A missing key means no drop. Unknown words are refused, so a misspelt one does not pass as a
    // normal reply.
    const QString drop = o.value(QLatin1String("drop")).toString(QStringLiteral("none"));
    if (drop == QLatin1String("none"))
        reply.drop = Reply::Drop::None;
    else if (drop == QLatin1String("before"))
        reply.drop = Reply::Drop::BeforeReply;
    else if (drop == QLatin1String("after"))
        reply.drop = Reply::Drop::AfterReply;
    else if (drop == QLatin1String("mid"))
        reply.drop = Reply::Drop::MidReply;
    else
        fail(QStringLiteral("unknown drop \"%1\"").arg(drop));
    reply.delayMs = o.value(QLatin1String("delayMs")).toInt(0);
    if (o.contains(QLatin1String("rawHex")))
        reply.raw = QByteArray::fromHex(o.value(QLatin1String("rawHex")).toString().toLatin1());
    return reply;
}

// Looks for the matcher in the order exact, regex, rpc, and uses the first one present if a rule
// has several.
Rule ruleOf(const QJsonValue& v) {
    const QJsonObject o = object(v, QStringLiteral("a rule"));
    // Parsed before the matcher, so a rule with both a bad reply and no matcher reports the reply.
    // A missing reply fails here too.
    const Reply reply = replyOf(o.value(QLatin1String("reply")));
    Rule rule;
    if (o.contains(QLatin1String("exact"))) {
        rule = Rule::exact(o.value(QLatin1String("exact")).toString(), reply);
    } else if (o.contains(QLatin1String("regex"))) {
        const QString pattern = o.value(QLatin1String("regex")).toString();
        // Checked while loading, so that a bad pattern is reported with its text instead of
        // turning up later as a rule that does not match.
        if (!QRegularExpression(pattern).isValid())
            fail(QStringLiteral("invalid regex \"%1\"").arg(pattern));
        rule = Rule::regex(pattern, reply);
    } else if (o.contains(QLatin1String("rpc"))) {
        const QString name = o.value(QLatin1String("rpc")).toString();
        // The name is captured by value because the rule outlives this function. The whole name
        // must match, ignoring case: "DBO.P" matches dbo.p but not p.
        rule = Rule::when(
            [name](const Request& r) {
                return r.kind == Request::Kind::Rpc && r.rpcName.compare(name, Qt::CaseInsensitive) == 0;
            },
            reply);
    } else {
        fail(QStringLiteral("a rule needs \"exact\", \"regex\" or \"rpc\""));
    }
    // Set after the branches, since each of them assigns a whole new rule and would overwrite it.
    rule.once = o.value(QLatin1String("once")).toBool(false);
    return rule;
}

// Roughly the reverse of valueOf: bytes use the same hex object, while dates, times and decimals
// become strings and would be read back as text.
QJsonValue valueToJson(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Null:
        return QJsonValue::Null;
    case Value::Kind::Logical:
        return v.toBool();
    case Value::Kind::Integer:
        // JSON numbers are doubles, so integers are exact up to 2^53.
        return double(v.toInt());
    case Value::Kind::Number:
        return v.toDouble();
    case Value::Kind::Currency:
        return v.toDouble();
    case Value::Kind::Decimal:
        return v.toDecimal().toText(); // every digit, as the scenario writes it
    case Value::Kind::Date:
        return v.toDate().toString(Qt::ISODate);
    case Value::Kind::DateTime:
        // Milliseconds are always written, so a whole second still ends in .000.
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    case Value::Kind::Bytes:
        return QJsonObject{{QStringLiteral("hex"), QString::fromLatin1(v.toBytes().toHex())}};
    case Value::Kind::Text:
        break;
    }
    return v.toText();
}

// There is no default label, so compilers that check enum switches can warn when a new kind lacks
// a name. The empty string is left for values outside the enum.
QString kindName(Request::Kind k) {
    switch (k) {
    case Request::Kind::Login:
        return QStringLiteral("login");
    case Request::Kind::Batch:
        return QStringLiteral("batch");
    case Request::Kind::Rpc:
        return QStringLiteral("rpc");
    case Request::Kind::Attention:
        return QStringLiteral("attention");
    case Request::Kind::Transaction:
        return QStringLiteral("transaction");
    case Request::Kind::Malformed:
        return QStringLiteral("malformed");
    }
    return {};
}

} // namespace

// Returns nothing on bad input and puts the reason in *error. error may be null, and on success it
// is left unchanged.
std::optional<Reply> replyFromJson(const QJsonValue& v, QString* error) {
    try {
        return replyOf(v);
    } catch (const Failure& f) {
        if (error)
            *error = f.why;
    } catch (const std::invalid_argument& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
    }
    return std::nullopt;
}

// Works in two phases: everything is parsed into locals first, then applied. A fault in the last
// rule therefore leaves the server as it was. Loading adds rules to those the server already has.
bool loadScenario(const QByteArray& json, TdsTestServer& server, QString* error) {
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (doc.isNull()) {
        if (error)
            *error = pe.errorString();
        return false;
    }
    try {
        if (!doc.isObject())
            fail(QStringLiteral("the scenario must be an object"));
        const QJsonObject root = doc.object();
        // Collected in file order and added in reverse at the end. For rules A and B, B is added
        // first and A last, so A is tried first.
        std::vector<Rule> rules;
        for (const QJsonValue& r : root.value(QLatin1String("rules")).toArray())
            rules.push_back(ruleOf(r));
        // Stays empty when the key is absent, in which case the server keeps its current default
        // reply.
        std::optional<Reply> fallback;
        if (root.contains(QLatin1String("default")))
            fallback = replyOf(root.value(QLatin1String("default")));
        // A missing login, or one that is not an object, reads as an empty object and is not an
        // error.
        const QJsonObject login = root.value(QLatin1String("login")).toObject();

        // Everything parsed: apply.
        if (fallback)
            server.setDefaultReply(*fallback);
        // Called even without a login section, so loading such a scenario switches off a login
        // failure set earlier. Credentials, in contrast, change only when a user is given.
        server.setLoginFailure(login.value(QLatin1String("fail")).toBool(false));
        if (login.contains(QLatin1String("user")))
            server.setCredentials(login.value(QLatin1String("user")).toString(),
                                  login.value(QLatin1String("password")).toString());
        QStringList dbs;
        for (const QJsonValue& d : login.value(QLatin1String("databases")).toArray())
            dbs << d.toString();
        // Also called with an empty list, so a scenario that names no databases replaces an
        // earlier list.
        server.setDatabases(dbs);
        // Rules are tried newest first; the file lists them by priority.
        for (auto it = rules.rbegin(); it != rules.rend(); ++it)
            server.addRule(*it);
        return true;
    } catch (const Failure& f) {
        if (error)
            *error = f.why;
    } catch (const std::invalid_argument& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
    }
    return false;
}

// Kind and connection are present for each request, and text only when it is not empty. The
// remaining keys depend on the kind.
QJsonObject requestToJson(const Request& r) {
    QJsonObject o{{QStringLiteral("kind"), kindName(r.kind)}, {QStringLiteral("connection"), r.connection}};
    if (!r.text.isEmpty())
        o.insert(QStringLiteral("text"), r.text);
    if (r.kind == Request::Kind::Rpc) {
        o.insert(QStringLiteral("rpc"), r.rpcName);
        // Inserted even when empty, so a reader can rely on "parameters" being there for each rpc
        // request. The list is the raw one, so for sp_executesql it also holds the statement and
        // the declarations.
        QJsonArray params;
        for (const Parameter& p : r.parameters)
            params.append(QJsonObject{{QStringLiteral("name"), p.name},
                                      {QStringLiteral("type"), p.typeText},
                                      {QStringLiteral("output"), p.output},
                                      {QStringLiteral("value"), valueToJson(p.value)}});
        o.insert(QStringLiteral("parameters"), params);
    }
    // Reports whether a password was given, not the password itself.
    if (r.kind == Request::Kind::Login) {
        o.insert(QStringLiteral("login"),
                 QJsonObject{{QStringLiteral("user"), r.login.userName},
                             {QStringLiteral("database"), r.login.database},
                             {QStringLiteral("app"), r.login.appName},
                             {QStringLiteral("host"), r.login.hostName},
                             {QStringLiteral("passwordGiven"), r.login.passwordGiven},
                             {QStringLiteral("integrated"), r.login.integratedSecurity}});
    }
    return o;
}

} // namespace ajustor::tds
