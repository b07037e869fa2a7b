/*
 * Runs the scripted server: one accept thread owns the listening socket and starts a thread with a
 * Session for each client. Tests change rules, login checks and drop settings in the shared
 * ServerState, which is guarded by its own mutex; connection bookkeeping in Impl is guarded by
 * connMutex. Requests are logged by record, and replyFor picks the scripted answer. Ended
 * connection threads only report their id, and the accept thread or stop joins them. Calls that
 * close connections or the port wait a limited time for the threads to catch up.
 */
#include "tests/tds/tds_test_server.h"

#include "tests/tds/tds_server_state.h"
#include "tests/tds/tds_session.h"
#include "tests/tds/tds_wire.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace ajustor::tds {

// Only an RPC without statement text is matched by its procedure name. An empty batch keeps its
// empty text.
QString matchSubject(const Request& r) {
    if (r.kind == Request::Kind::Rpc && r.text.isEmpty())
        return r.rpcName;
    return r.text;
}

// Names as sent win over the generated ones. If sp_executesql carries an unnamed third parameter,
// the first loop misses "@p1" and the second finds that parameter as "@P1".
std::optional<Parameter> Request::parameter(const QString& name) const {
    for (const Parameter& p : parameters)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return p;
    for (const Parameter& p : boundParameters())
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return p;
    return std::nullopt;
}

// Skips the leading arguments that belong to the call itself: statement and declaration for
// sp_executesql, handle, declaration and statement for sp_prepexec, the handle for sp_execute.
// sp_prepare binds no values, so all of its parameters are skipped.
QList<Parameter> Request::boundParameters() const {
    const QString name = rpcName.toLower();
    qsizetype skip = 0;
    if (name == QLatin1String("sp_executesql"))
        skip = 2;
    else if (name == QLatin1String("sp_prepexec"))
        skip = 3;
    else if (name == QLatin1String("sp_execute"))
        skip = 1;
    else if (name == QLatin1String("sp_prepare"))
        skip = parameters.size();
    // The bound keeps the start position inside the list when a request carries fewer parameters
    // than expected; the result is then empty. The copy is renamed below, so the recorded
    // parameters stay as sent.
    QList<Parameter> bound = parameters.mid(std::min(skip, parameters.size()));
    // FreeTDS sends the values unnamed, in the order of the declaration.
    if (skip > 0 || name == QLatin1String("sp_execute"))
        for (qsizetype i = 0; i < bound.size(); ++i)
            if (bound[i].name.isEmpty())
                bound[i].name = QStringLiteral("@P%1").arg(i + 1);
    return bound;
}

// The comparison is case-sensitive and includes white space.
Rule Rule::exact(const QString& text, Reply reply) {
    Rule r;
    r.matches = [text](const Request& q) { return matchSubject(q) == text; };
    r.reply = std::move(reply);
    return r;
}

// The pattern is searched, not anchored: "FROM t" also matches inside a longer statement. Use ^
// and $ to match the whole text.
Rule Rule::regex(const QString& pattern, Reply reply) {
    Rule r;
    const QRegularExpression re(pattern);
    r.matches = [re](const Request& q) { return re.match(matchSubject(q)).hasMatch(); };
    r.reply = std::move(reply);
    return r;
}

Rule Rule::when(std::function<bool(const Request&)> predicate, Reply reply) {
    Rule r;
    r.matches = std::move(predicate);
    r.reply = std::move(reply);
    return r;
}

Reply Reply::malformed() {
    // A reply packet whose first token byte is no token at all, followed by
    // a DONE whose length would run past the packet.
    Reply r;
    // The size is passed explicitly because the data contains zero bytes, at the first of which a
    // plain C string would end.
    r.raw = QByteArray("\x04\x01\x00\x0D\x00\x00\x01\x00\x07\xFD\x00\x00\x10", 13);
    return r;
}

// ---------------------------------------------------------------- state

std::optional<Reply> ServerState::replyFor(const Request& request) {
    std::lock_guard lock(mutex);
    // Rules are appended, so walking backwards tries the newest first. A rule with an empty
    // predicate is passed over.
    for (auto it = rules.rbegin(); it != rules.rend(); ++it) {
        if (it->matches && it->matches(request)) {
            // Copied before the erase below, which destroys the rule.
            Reply reply = it->reply;
            // A reverse iterator's base() points one element further on, so it is advanced first.
            // With rules A, B, C and a match on C, it.base() is the end, while next(it).base() is
            // C.
            if (it->once)
                rules.erase(std::next(it).base());
            return reply;
        }
    }
    return std::nullopt;
}

// Logs the request and returns true when dropAtRequest() chose it, in which case the connection
// has to close without an answer.
bool ServerState::record(const Request& request) {
    std::function<void(const Request&)> obs;
    bool drop = false;
    {
        std::lock_guard lock(mutex);
        log.append(request);
        // Copied under the lock and called after its release, so an observer may itself call
        // requests() or addRule(), which take the same mutex.
        obs = observer;
        const bool answerable =
            request.kind != Request::Kind::Attention && request.kind != Request::Kind::Malformed;
        // With dropAtRequest(3, 2) the countdown goes 3, 2, 1, 0 and the third request is dropped.
        // One drop is left, so the countdown is set to 1 and the fourth request is dropped too.
        // After that it stays at 0 and nothing more is chosen. Attentions and malformed messages
        // do not count.
        if (answerable && dropCountdown > 0 && --dropCountdown == 0) {
            drop = true;
            if (--dropCount > 0)
                dropCountdown = 1;
        }
    }
    recorded.notify_all();
    if (obs)
        obs(request);
    return drop;
}

// The database is checked before the credentials, so an unknown database reports 4060 followed by
// 18456 even when the user would fail as well. An empty list of databases, or a login that names
// none, skips that check.
ServerState::LoginCheck ServerState::checkLogin(const LoginInfo& login, const QString& password) const {
    std::lock_guard lock(mutex);
    LoginCheck c;
    auto failed = [&login]() {
        Message m;
        m.number = 18456;
        m.severity = 14;
        m.state = 1;
        m.message = QStringLiteral("Login failed for user '%1'.").arg(login.userName);
        m.procedure.clear();
        return m;
    };
    if (!databases.isEmpty() && !login.database.isEmpty() &&
        !databases.contains(login.database, Qt::CaseInsensitive)) {
        Message m;
        m.number = 4060;
        m.severity = 11;
        m.state = 1;
        m.message = QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed.")
                        .arg(login.database);
        c.accepted = false;
        c.errors = {m, failed()};
        return c;
    }
    // User names are compared without regard to case, passwords exactly. An integrated login
    // brings no password to compare, so the user name alone decides.
    const bool wrongUser =
        credentials && credentials->first.compare(login.userName, Qt::CaseInsensitive) != 0;
    const bool wrongPassword = credentials && !login.integratedSecurity && credentials->second != password;
    if (loginFailure || wrongUser || wrongPassword) {
        c.accepted = false;
        c.errors = {failed()};
    }
    return c;
}

// ---------------------------------------------------------------- server

struct TdsTestServer::Impl {
    ServerState state;
    // Each Session holds a reference to this flag, so Impl must outlive the connection threads.
    std::atomic<bool> stopping{false};
    // A wish set by setDown(); the accept thread acts on it, because it alone touches listenFd
    // while the server runs.
    std::atomic<bool> wantDown{false};
    std::thread acceptThread;
    quint16 port = 0;
    bool running = false;

    // Guards open, threads, finished, nextId and listening.
    std::mutex connMutex;
    std::condition_variable connChanged;
    std::map<int, int> open; // connection id -> socket
    std::map<int, std::thread> threads;
    // A thread cannot join itself, so it leaves its id here for reap().
    std::vector<int> finished; // connections whose thread may be joined
    int nextId = 1;
    int listenFd = -1;
    bool listening = false; // as last seen by the accept thread

    // Returns the socket, or -1 on failure with `bound` left unchanged.
    static int listenOn(quint16 port, quint16& bound) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        // Lets the same port be bound again soon after a close, while old connections still linger
        // in TIME_WAIT; setDown(false) depends on that.
        const int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 64) != 0) {
            ::close(fd);
            return -1;
        }
        // For port 0 the system picks a free port, and only the socket itself can tell which one.
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        bound = ntohs(a.sin_port);
        return fd;
    }

    void serve(int fd, int id) {
        Session(fd, id, state, stopping).run();
        // Removing the entry and closing the socket happen under one lock. Otherwise dropAll()
        // could shut down a descriptor number that had already been reused for another connection.
        std::lock_guard lock(connMutex);
        open.erase(id);
        ::close(fd);
        finished.push_back(id);
        connChanged.notify_all();
    }

    // Joins the threads of connections that ended, so a long run with many
    // short connections does not keep their stacks.
    void reap() {
        // The threads are moved out under the lock and joined after it is released, so other
        // connections are not held up meanwhile.
        std::vector<std::thread> done;
        {
            std::lock_guard lock(connMutex);
            for (int id : finished) {
                // An id may have no thread here: stop() takes the threads away before the last
                // sessions have reported their end.
                auto it = threads.find(id);
                if (it != threads.end()) {
                    done.push_back(std::move(it->second));
                    threads.erase(it);
                }
            }
            finished.clear();
        }
        for (auto& t : done)
            t.join();
    }

    void acceptLoop() {
        while (!stopping) {
            reap();
            // Brings the socket in line with wantDown. Reopening uses the port start() stored, so
            // clients find the server at the same address; a failed attempt is repeated after the
            // 10 ms pause below.
            if (wantDown && listenFd >= 0) {
                ::close(listenFd);
                listenFd = -1;
            } else if (!wantDown && listenFd < 0) {
                quint16 bound = 0;
                listenFd = listenOn(port, bound);
            }
            {
                // listenFd is not locked, so its state is published here for setDown() to wait on.
                std::lock_guard lock(connMutex);
                listening = listenFd >= 0;
            }
            connChanged.notify_all();
            if (listenFd < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            // The 20 ms timeout bounds how long a change of stopping or wantDown goes unnoticed
            // when no client connects.
            pollfd pfd{listenFd, POLLIN, 0};
            if (::poll(&pfd, 1, 20) <= 0)
                continue;
            const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            // setDown(true) may have been called during the poll, so a client accepted since then
            // is turned away.
            if (wantDown) {
                ::close(fd);
                continue;
            }
            // Sends small packets at once instead of holding them back to be merged.
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, 1 /* TCP_NODELAY */, &one, sizeof one);
            // Held until the thread is in the map: serve() needs the same lock to finish, so even
            // a very short connection cannot report its id before its thread is registered.
            std::lock_guard lock(connMutex);
            const int id = nextId++;
            open[id] = fd;
            threads.emplace(id, std::thread([this, fd, id] { serve(fd, id); }));
        }
        if (listenFd >= 0)
            ::close(listenFd);
        listenFd = -1;
    }

    // Shuts the sockets down without closing them. That wakes a session blocked on its socket, and
    // serve() remains the one place that closes the descriptor.
    void dropAll() {
        std::lock_guard lock(connMutex);
        for (const auto& [id, fd] : open)
            ::shutdown(fd, SHUT_RDWR);
    }
};

TdsTestServer::TdsTestServer() : d(std::make_unique<Impl>()) {}

// The threads use Impl, so they must be joined before it is destroyed.
TdsTestServer::~TdsTestServer() {
    stop();
}

// Listening begins on the calling thread, so failure is reported directly and port() is valid on
// return. A second call while running returns true and ignores its argument. Rules, log and
// connection ids carry over from an earlier run.
bool TdsTestServer::start(quint16 port) {
    if (d->running)
        return true;
    quint16 bound = 0;
    const int fd = Impl::listenOn(port, bound);
    if (fd < 0)
        return false;
    d->listenFd = fd;
    d->port = bound;
    d->stopping = false;
    d->wantDown = false;
    d->listening = true;
    // Started after the fields above are set, since the new thread reads them without a lock.
    d->acceptThread = std::thread([this] { d->acceptLoop(); });
    d->running = true;
    return true;
}

void TdsTestServer::stop() {
    if (!d->running)
        return;
    // The accept thread ends first, so no connection can be added after dropAll() has gone through
    // the open ones.
    d->stopping = true;
    if (d->acceptThread.joinable())
        d->acceptThread.join();
    d->dropAll();
    std::map<int, std::thread> threads;
    {
        std::lock_guard lock(d->connMutex);
        // Taken out so the joins run without connMutex. Each ending thread needs that mutex in
        // serve(), and joining while holding it would deadlock.
        threads.swap(d->threads);
        d->finished.clear();
    }
    for (auto& [id, t] : threads)
        t.join();
    d->running = false;
}

bool TdsTestServer::isRunning() const {
    return d->running;
}

quint16 TdsTestServer::port() const {
    return d->port;
}

QString TdsTestServer::connectionString(const QString& database, const QString& user,
                                        const QString& password) const {
    // The port fills %1. The three texts then fill %2 to %4 in one pass, so a user name containing
    // "%3" is not replaced again.
    return QStringLiteral("Driver=FreeTDS;Server=127.0.0.1;Port=%1;TDS_Version=7.4;ClientCharset=UTF-8;"
                          "UID=%2;PWD=%3;Database=%4;APP=Ajustor;WSID=tdstest")
        .arg(d->port)
        .arg(user, password, database);
}

void TdsTestServer::addRule(Rule rule) {
    std::lock_guard lock(d->state.mutex);
    d->state.rules.push_back(std::move(rule));
}

void TdsTestServer::on(const QString& text, Reply reply) {
    addRule(Rule::exact(text, std::move(reply)));
}

// The default reply is kept and from then on answers everything.
void TdsTestServer::clearRules() {
    std::lock_guard lock(d->state.mutex);
    d->state.rules.clear();
}

void TdsTestServer::setDefaultReply(Reply reply) {
    std::lock_guard lock(d->state.mutex);
    d->state.defaultReply = std::move(reply);
}

void TdsTestServer::setLoginFailure(bool fail) {
    std::lock_guard lock(d->state.mutex);
    d->state.loginFailure = fail;
}

void TdsTestServer::setCredentials(const QString& user, const QString& password) {
    std::lock_guard lock(d->state.mutex);
    d->state.credentials = std::make_pair(user, password);
}

void TdsTestServer::setDatabases(const QStringList& names) {
    std::lock_guard lock(d->state.mutex);
    d->state.databases = names;
}

void TdsTestServer::setDown(bool down) {
    // Set before the connections are dropped, so that a client reconnecting at once is refused.
    d->wantDown = down;
    if (down)
        d->dropAll();
    // No accept thread exists to wait for. start() clears the wish, so a call made before it has
    // no lasting effect.
    if (!d->running)
        return;
    // Wait (bounded) until the accept thread has closed or reopened the port.
    std::unique_lock lock(d->connMutex);
    // Going down also waits for the open connections to end; coming up waits only for the port. A
    // timeout after 2 s is not reported.
    d->connChanged.wait_for(lock, std::chrono::seconds(2),
                            [this, down] { return d->listening == !down && (!down || d->open.empty()); });
}

bool TdsTestServer::isDown() const {
    return d->wantDown;
}

void TdsTestServer::dropAllConnections() {
    d->dropAll();
    std::unique_lock lock(d->connMutex);
    // The entries vanish when the connection threads finish, so the wait lets openConnections()
    // reflect the drop.
    d->connChanged.wait_for(lock, std::chrono::seconds(2), [this] { return d->open.empty(); });
}

int TdsTestServer::openConnections() const {
    std::lock_guard lock(d->connMutex);
    return int(d->open.size());
}

// Returns a copy, so the caller can walk it while clients add requests.
QList<Request> TdsTestServer::requests() const {
    std::lock_guard lock(d->state.mutex);
    return d->state.log;
}

QList<Request> TdsTestServer::requests(Request::Kind kind) const {
    QList<Request> out;
    for (const Request& r : requests())
        if (r.kind == kind)
            out.append(r);
    return out;
}

// RPCs without statement text, such as plain procedure calls, are left out.
QStringList TdsTestServer::statements() const {
    QStringList out;
    for (const Request& r : requests())
        if (r.kind == Request::Kind::Batch ||
            (r.kind == Request::Kind::Rpc && !r.text.isEmpty() && r.rpcName != QLatin1String("sp_unprepare")))
            out.append(r.text);
    return out;
}

bool TdsTestServer::attentionSeen() const {
    return !requests(Request::Kind::Attention).isEmpty();
}

void TdsTestServer::dropAtRequest(int n, int count) {
    std::lock_guard lock(d->state.mutex);
    // A negative n counts as 0, and a count of 0 or less switches dropping off. A new call
    // replaces what was left of the previous one.
    d->state.dropCountdown = count > 0 ? std::max(n, 0) : 0;
    d->state.dropCount = count;
}

void TdsTestServer::clearRequests() {
    std::lock_guard lock(d->state.mutex);
    d->state.log.clear();
}

bool TdsTestServer::waitForRequests(int n, int timeoutMs) const {
    std::unique_lock lock(d->state.mutex);
    // Counts whatever is in the log, logins and attentions included, since the last
    // clearRequests(). Returns false on timeout.
    return d->state.recorded.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                      [this, n] { return d->state.log.size() >= n; });
}

// An empty function turns observing off. A connection thread that has already copied the old
// observer may still call it once afterwards.
void TdsTestServer::setRequestObserver(std::function<void(const Request&)> observer) {
    std::lock_guard lock(d->state.mutex);
    d->state.observer = std::move(observer);
}

} // namespace ajustor::tds
