/*
 * Serves one client connection of the scripted server, from joining packets into messages to
 * writing the reply tokens. run() reads one message at a time and passes it to the handler for its
 * packet type; a handler that returns false ends the session. Batches, RPCs and transaction
 * requests need a completed login, which also fixes the packet size for later replies. They are
 * recorded in the ServerState shared with the other sessions and then answered by a matching rule
 * or, failing that, by built-in behaviour or the default reply. Socket waits are cut into short
 * slices so that the stopping flag is noticed.
 */
#include "tests/tds/tds_session.h"

#include "tests/tds/tds_tokens.h"

#include <QRegularExpression>

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace ajustor::tds {

using namespace wire;

namespace {

// Limit for the joined body of one message; readMessage reports anything longer as malformed
// instead of growing its buffer further.
constexpr qsizetype MaxRequestBytes = 64 * 1024 * 1024;
// Longest single wait in poll, and so roughly the delay before a waiting session notices that the
// server is stopping.
constexpr int PollSliceMs = 50;

// The index is the procedure id, hence the null entry for 0. Id 10 gives sp_executesql; an id past
// the table, such as 16, gives "proc#16".
QString procName(int id) {
    static const char* names[] = {nullptr,
                                  "sp_cursor",
                                  "sp_cursoropen",
                                  "sp_cursorprepare",
                                  "sp_cursorexecute",
                                  "sp_cursorprepexec",
                                  "sp_cursorunprepare",
                                  "sp_cursorfetch",
                                  "sp_cursoroption",
                                  "sp_cursorclose",
                                  "sp_executesql",
                                  "sp_prepare",
                                  "sp_execute",
                                  "sp_prepexec",
                                  "sp_prepexecrpc",
                                  "sp_unprepare"};
    if (id > 0 && id < int(sizeof(names) / sizeof(names[0])))
        return QString::fromLatin1(names[id]);
    return QStringLiteral("proc#%1").arg(id);
}

// The text after the ALL_HEADERS block that starts batches, RPCs and
// transaction requests; -1 when the block is inconsistent.
qsizetype skipAllHeaders(const QByteArray& body) {
    Reader r(body);
    const quint32 total = r.u32();
    // The total includes its own four bytes, so 4 is the smallest valid value and means a block
    // without headers.
    if (!r.ok() || total < 4 || qsizetype(total) > body.size())
        return -1;
    return qsizetype(total);
}

// Returns 0 when there is no such header, which the callers take as no transaction. With a total
// of 22 and one header of length 18, the header starts at 4 and the descriptor is read at 10.
quint64 readTransactionDescriptor(const QByteArray& body) {
    // ALL_HEADERS: total length, then headers of (length, type, data); type 2
    // carries the transaction descriptor.
    Reader r(body);
    const quint32 total = r.u32();
    while (r.ok() && r.pos() + 6 <= qsizetype(total)) {
        const qsizetype start = r.pos();
        const quint32 len = r.u32();
        const quint16 type = r.u16();
        // The length covers its own four bytes and the two of the type. A smaller value is
        // invalid, and a length of 0 would keep the loop on the same header.
        if (len < 6)
            break;
        if (type == 2)
            return r.u64();
        r.seek(start + len);
    }
    return 0;
}

QByteArray descriptorBytes(quint64 d) {
    QByteArray b;
    Writer w(b);
    w.u64(d);
    return b;
}

} // namespace

Session::Session(int fd, int id, ServerState& state, const std::atomic<bool>& stopping)
    : fd_(fd), id_(id), state_(state), stopping_(stopping) {}

// Fills the whole buffer or returns false, when the client closed, the socket failed or the server
// is stopping. The callers treat all three as the end of the connection.
bool Session::readExact(char* p, qsizetype n) {
    qsizetype got = 0;
    while (got < n) {
        if (stopping_)
            return false;
        pollfd pfd{fd_, POLLIN, 0};
        const int pr = ::poll(&pfd, 1, PollSliceMs);
        if (pr < 0 && errno != EINTR)
            return false;
        // A time-out or an interrupted poll goes back to the top of the loop, where the stopping
        // flag is tested again.
        if (pr <= 0)
            continue;
        const ssize_t r = ::recv(fd_, p + got, size_t(n - got), 0);
        // Zero bytes from recv means that the client has closed its sending side.
        if (r == 0)
            return false;
        if (r < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return false;
        }
        got += r;
    }
    return true;
}

bool Session::sendAll(const char* p, qsizetype n) {
    qsizetype sent = 0;
    while (sent < n) {
        if (stopping_)
            return false;
        pollfd pfd{fd_, POLLOUT, 0};
        const int pr = ::poll(&pfd, 1, PollSliceMs);
        if (pr < 0 && errno != EINTR)
            return false;
        if (pr <= 0)
            continue;
        if (pfd.revents & (POLLERR | POLLHUP | POLLNVAL))
            return false;
        // MSG_DONTWAIT keeps a large send from blocking past the stopping check when the socket
        // has room for only part of it. MSG_NOSIGNAL turns a write to a closed connection into an
        // error instead of a signal that would end the process.
        const ssize_t r = ::send(fd_, p + sent, size_t(n - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (r < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return false;
        }
        sent += r;
    }
    return true;
}

// Joins packets until one carries the end-of-message bit. The type left in m is that of the
// packets, which have to agree within one message.
Session::ReadResult Session::readMessage(InMessage& m) {
    m.body.clear();
    for (;;) {
        char h[HeaderSize];
        if (!readExact(h, HeaderSize))
            return ReadResult::Closed;
        const quint8 type = quint8(h[0]);
        const quint8 status = quint8(h[1]);
        // The length is big-endian and includes the header: bytes 0x01 0x08 give 264, so 256 bytes
        // of body follow an 8-byte header.
        const int len = (uchar(h[2]) << 8) | uchar(h[3]);
        if (len < HeaderSize || (m.type != 0 && !m.body.isEmpty() && type != m.type))
            return ReadResult::Malformed;
        m.type = type;
        const qsizetype bodyLen = len - HeaderSize;
        // Tested before the resize, so an oversized message is refused before memory is taken for
        // it.
        if (m.body.size() + bodyLen > MaxRequestBytes)
            return ReadResult::Malformed;
        const qsizetype at = m.body.size();
        m.body.resize(at + bodyLen);
        if (bodyLen > 0 && !readExact(m.body.data() + at, bodyLen))
            return ReadResult::Closed;
        if (status & StatusEom)
            return ReadResult::Ok;
    }
}

// Cuts tokens into packets of the negotiated size. With last false no packet ends the message, and
// the caller must send more or close. At 4096 bytes a packet carries 4088, so 10000 bytes go out
// as 4088, 4088 and 1824.
bool Session::sendPackets(const QByteArray& tokens, bool last) {
    const qsizetype bodySize = packetSize_ - HeaderSize;
    QByteArray out;
    out.reserve(tokens.size() + (tokens.size() / bodySize + 1) * HeaderSize);
    qsizetype at = 0;
    // The body runs at least once, so empty tokens still produce one packet with only a header,
    // which can carry the end-of-message bit.
    do {
        const qsizetype n = std::min(bodySize, tokens.size() - at);
        const bool eom = last && at + n >= tokens.size();
        const int len = int(n) + HeaderSize;
        const char header[HeaderSize] = {
            char(PktReply),          char(eom ? StatusEom : 0), char(len >> 8),  char(len & 0xFF),
            char((id_ >> 8) & 0xFF), char(id_ & 0xFF),          char(packetId_), 0};
        // The packet number runs on across messages and wraps from 255 to 0.
        packetId_ = quint8(packetId_ + 1);
        out.append(header, HeaderSize);
        out.append(tokens.constData() + at, n);
        at += n;
    } while (at < tokens.size());
    return sendAll(out.constData(), out.size());
}

void Session::run() {
    for (;;) {
        InMessage m;
        const ReadResult rr = readMessage(m);
        if (rr == ReadResult::Closed)
            return;
        // After a bad header the packet boundaries are lost, so the session records the event and
        // ends instead of looking for the next message.
        if (rr == ReadResult::Malformed) {
            Request req;
            req.kind = Request::Kind::Malformed;
            req.connection = id_;
            state_.record(req);
            return;
        }
        bool keep = false;
        const bool needsLogin = m.type == PktSqlBatch || m.type == PktRpc || m.type == PktTransaction;
        // Type 0 has no case below, so the request ends in the default branch: recorded as
        // malformed, then the connection closes.
        if (needsLogin && !loggedIn_)
            m.type = 0; // a request before the login is not served
        switch (m.type) {
        case PktPrelogin:
            keep = handlePrelogin();
            break;
        case PktLogin7:
            keep = handleLogin(m.body);
            break;
        case PktSqlBatch:
            keep = handleBatch(m.body);
            break;
        case PktRpc:
            keep = handleRpc(m.body);
            break;
        case PktTransaction:
            keep = handleTransaction(m.body);
            break;
        case PktAttention:
            keep = handleAttention();
            break;
        default: {
            Request req;
            req.kind = Request::Kind::Malformed;
            req.connection = id_;
            state_.record(req);
            break;
        }
        }
        if (!keep)
            return;
    }
}

// The client's options are not examined and nothing is recorded, so the first log entry of an
// ordinary connection is its login.
bool Session::handlePrelogin() {
    return sendPackets(preloginReply(), true);
}

// Reads the login record, logs it, checks it and sends either the errors or the whole login
// answer. False ends the connection, which is also the outcome of a refused login.
bool Session::handleLogin(const QByteArray& body) {
    Reader r(body);
    r.u32(); // length
    const quint32 tdsVersion = r.u32();
    const quint32 packetSize = r.u32();
    if (!r.ok())
        return false;
    // The fixed part of the record holds pairs of offset and length at known positions. The length
    // counts UTF-16 units, hence the doubling: 5 characters take 10 bytes. An offset beyond the
    // body gives an empty field, because mid() stays within the array.
    auto field = [&body](qsizetype offsetPos) {
        Reader f(body, offsetPos);
        const quint16 off = f.u16();
        const quint16 chars = f.u16();
        if (!f.ok())
            return QByteArray();
        return body.mid(off, qsizetype(chars) * 2);
    };
    auto text = [&field](qsizetype offsetPos) {
        const QByteArray b = field(offsetPos);
        Reader t(b);
        return t.utf16(b.size() / 2);
    };
    LoginInfo info;
    info.tdsVersion = tdsVersion;
    info.packetSize = packetSize;
    info.hostName = text(36);
    info.userName = text(40);
    info.appName = text(48);
    info.serverName = text(52);
    info.language = text(64);
    info.database = text(68);
    QByteArray pw = field(44);
    // Undoes the client's scrambling, which swaps the two halves of each byte and then XORs it
    // with 0xA5. The letter a, 0x61, arrives as 0xB3; the XOR gives 0x16 and the swap 0x61 again.
    for (char& c : pw) {
        const quint8 b = quint8(c) ^ 0xA5;
        c = char(quint8((b << 4) | (b >> 4)));
    }
    Reader pr(pw);
    QString password = pr.utf16(pw.size() / 2);
    info.passwordGiven = !password.isEmpty();

    // Integrated authentication: answer an NTLM negotiation with a challenge
    // and take the user from the client's answer; the response itself is not
    // verified. Other security packages are refused as from an untrusted domain.
    const QByteArray sspi = [&body]() {
        // This length is in bytes, not characters, so the field helper with its doubling cannot be
        // used.
        Reader f(body, 78);
        const quint16 off = f.u16();
        const quint16 len = f.u16();
        return f.ok() ? body.mid(off, len) : QByteArray();
    }();
    bool untrusted = false;
    if (!sspi.isEmpty()) {
        info.integratedSecurity = true;
        QString user;
        // This call exchanges a further pair of messages with the client. A null user afterwards
        // means that the token was not NTLM, while an empty one is a valid answer without a name.
        if (!ntlmLogin(sspi, user))
            return false;
        untrusted = user.isNull();
        info.userName = user;
    }

    Request req;
    req.kind = Request::Kind::Login;
    req.connection = id_;
    req.login = info;
    // Recorded before the check, so refused logins appear in the log too. True means that this
    // request was chosen to be dropped, and the client gets no answer.
    if (state_.record(req))
        return false;

    ServerState::LoginCheck check = state_.checkLogin(info, password);
    // Overrides whatever checkLogin decided, so an unsupported security package is refused even
    // where the login settings would accept the user.
    if (untrusted) {
        tds::Message m;
        m.number = 18452;
        m.severity = 14;
        m.message = QStringLiteral("Login failed. The login is from an untrusted domain and cannot be used "
                                   "with Integrated authentication.");
        check.accepted = false;
        check.errors = {m};
    }
    // The decoded password has no use after the check, so both buffers are overwritten before the
    // reply is built.
    password.fill(QChar(0));
    pw.fill(0);

    QByteArray tokens;
    Writer w(tokens);
    if (!check.accepted) {
        for (const auto& e : check.errors)
            writeMessage(w, true, e);
        writeDone(w, TokDone, DoneError);
        sendPackets(tokens, true);
        return false;
    }
    // A request of 0 selects 4096; other sizes are forced into the range, so 100 becomes 512 and
    // 65535 becomes 32767. sendPackets relies on a size larger than the header.
    packetSize_ = packetSize == 0 ? 4096 : int(std::clamp<quint32>(packetSize, 512, 32767));
    database_ = info.database.isEmpty() ? QStringLiteral("master") : info.database;
    writeEnvChangeText(w, 1, database_, QStringLiteral("master"));
    tds::Message ctx;
    ctx.number = 5701;
    ctx.severity = 0;
    ctx.state = 2;
    ctx.message = QStringLiteral("Changed database context to '%1'.").arg(database_);
    writeMessage(w, false, ctx);
    writeEnvChangeBytes(w, 7, QByteArray(reinterpret_cast<const char*>(Collation), 5), {});
    writeEnvChangeText(w, 2, QStringLiteral("us_english"), {});
    writeLoginAck(w);
    writeEnvChangeText(w, 4, QString::number(packetSize_), QStringLiteral("4096"));
    writeDone(w, TokDone, 0);
    // The login answer is still cut at the size the client started with.
    const int negotiated = packetSize_;
    packetSize_ = 4096;
    const bool ok = sendPackets(tokens, true);
    // From the next reply on, the size just announced to the client applies.
    packetSize_ = negotiated;
    // Requests are accepted only once the login answer has been sent completely.
    loggedIn_ = ok;
    return ok;
}

// Returns false when the exchange breaks off and the connection must end. True with a null user
// means that the token was not an NTLM negotiation; true with a non-null user means that the
// client answered the challenge.
bool Session::ntlmLogin(const QByteArray& negotiate, QString& user) {
    user = QString();
    static const QByteArray signature("NTLMSSP\0", 8);
    if (!negotiate.startsWith(signature) || Reader(negotiate, 8).u32() != 1)
        return true; // not NTLM: the caller refuses the login

    // CHALLENGE: no target name, an empty target information list.
    QByteArray challenge;
    Writer c(challenge);
    constexpr quint32 flags = 0x00000001 /* unicode */ | 0x00000004 /* request target */ |
                              0x00000200                                  /* NTLM */
                              | 0x00008000 /* always sign */ | 0x00010000 /* target type domain */
                              | 0x00080000 /* extended session security */ | 0x00800000 /* target info */;
    // Size of the fixed part: 8 signature, 4 type, 8 target name fields, 4 flags, 8 challenge, 8
    // reserved and 8 target information fields make 48. Both offsets point there, and the four
    // bytes of the information list follow directly. Adding a field means changing this number.
    constexpr quint32 headerSize = 48;
    c.bytes(signature);
    c.u32(2);
    c.u16(0);
    c.u16(0);
    c.u32(headerSize); // target name
    c.u32(flags);
    c.bytes("\x11\x22\x33\x44\x55\x66\x77\x88", 8); // server challenge
    c.u64(0);                                       // reserved
    c.u16(4);
    c.u16(4);
    c.u32(headerSize); // target info
    c.u16(0);
    c.u16(0); // MsvAvEOL
    QByteArray tokens;
    Writer w(tokens);
    w.u8(0xED);
    w.u16(quint16(challenge.size()));
    w.bytes(challenge);
    if (!sendPackets(tokens, true))
        return false;

    InMessage m;
    // The client's answer is read here and not in run(), because it belongs to the login still in
    // progress. Any other message type ends the connection.
    if (readMessage(m) != ReadResult::Ok || m.type != 0x11)
        return false;
    if (!m.body.startsWith(signature) || Reader(m.body, 8).u32() != 3)
        return false;
    // These fields are laid out as length, allocated length and offset, unlike those of the login
    // record, and the length is in bytes.
    auto field = [&m](qsizetype at) {
        Reader f(m.body, at);
        const quint16 len = f.u16();
        f.u16();
        const quint32 off = f.u32();
        return f.ok() ? m.body.mid(off, len) : QByteArray();
    };
    const quint32 clientFlags = Reader(m.body, 60).u32();
    auto text = [clientFlags](const QByteArray& b) {
        // The client's flags tell whether its names are UTF-16 or single-byte text; without the
        // Unicode bit they are read as Latin-1.
        if (clientFlags & 0x1) {
            Reader t(b);
            return t.utf16(b.size() / 2);
        }
        return QString::fromLatin1(b);
    };
    const QString domain = text(field(28));
    const QString name = text(field(36));
    user = domain.isEmpty() ? name : domain + QLatin1Char('\\') + name;
    // The caller reads a null user as not NTLM, so an answer without a name has to become an empty
    // but non-null string.
    if (user.isNull())
        user = QStringLiteral("");
    return true;
}

bool Session::handleBatch(const QByteArray& body) {
    const qsizetype start = skipAllHeaders(body);
    if (start < 0) {
        Request bad;
        bad.kind = Request::Kind::Malformed;
        bad.connection = id_;
        state_.record(bad);
        return false;
    }
    Reader r(body, start);
    Request req;
    req.kind = Request::Kind::Batch;
    req.connection = id_;
    req.transaction = readTransactionDescriptor(body);
    // Two bytes make one UTF-16 unit; an odd byte at the end is left out.
    req.text = r.utf16(r.remaining() / 2);
    return answer(req);
}

// Decodes the first procedure call of the request, works out the statement text behind the system
// procedures so that rules can match on it, and passes the result to answer().
bool Session::handleRpc(const QByteArray& body) {
    const qsizetype start = skipAllHeaders(body);
    if (start < 0)
        return false;
    Reader r(body, start);
    Request req;
    req.kind = Request::Kind::Rpc;
    req.connection = id_;
    req.transaction = readTransactionDescriptor(body);
    const quint16 nameLen = r.u16();
    // 0xFFFF in place of a name length announces a numbered procedure. Its id is turned into a
    // name, so the comparisons below work for both forms.
    if (nameLen == 0xFFFF) {
        req.procId = r.u16();
        req.rpcName = procName(req.procId);
    } else {
        req.rpcName = r.utf16(nameLen);
    }
    r.u16(); // option flags
    while (r.ok() && !r.atEnd()) {
        // Looks one byte ahead: it is either a separator between calls or the length of the next
        // parameter's name. In the second case the reader goes back, since bVarChar needs that
        // byte.
        const qsizetype at = r.pos();
        const quint8 next = r.u8();
        if (next == 0x80 || next == 0xFF)
            break; // a further RPC in the same request is not served
        r.seek(at);
        Parameter p;
        p.name = r.bVarChar();
        const quint8 status = r.u8();
        p.output = (status & 0x01) != 0;
        // When a value cannot be read, the start of the next parameter is unknown, so parsing
        // stops here. The parameter is still recorded and the request is still answered.
        if (!readTypedValue(r, p.type, p.typeText, p.value)) {
            if (p.typeText.isEmpty())
                p.typeText = QStringLiteral("unsupported");
            req.parameters.append(p);
            break;
        }
        req.parameters.append(p);
    }
    // The statement text of the system procedures that carry one; a prepared
    // statement's handle comes back as the first (output) parameter.
    const QString name = req.rpcName.toLower();
    // Cleared for each RPC so that the handle of an earlier prepare does not slip into the reply
    // to another procedure.
    handleToReturn_.reset();
    if (name == QLatin1String("sp_executesql") && !req.parameters.isEmpty()) {
        req.text = req.parameters.first().value.toText();
    } else if ((name == QLatin1String("sp_prepexec") || name == QLatin1String("sp_prepare")) &&
               req.parameters.size() >= 3) {
        // The statement is the third parameter, after the handle and the parameter definitions.
        req.text = req.parameters[2].value.toText();
        const qint64 handle = nextHandle_++;
        prepared_.insert(handle, req.text);
        handleToReturn_ = handle;
    } else if (name == QLatin1String("sp_execute") && !req.parameters.isEmpty()) {
        // An unknown handle gives empty text, and the request is still answered.
        req.text = prepared_.value(req.parameters.first().value.toInt());
    } else if (name == QLatin1String("sp_unprepare") && !req.parameters.isEmpty()) {
        // take() also forgets the handle, so a later sp_execute with it finds no text.
        req.text = prepared_.take(req.parameters.first().value.toInt());
    }
    return answer(req);
}

// Answers transaction requests sent outside SQL text. A rule that matches the text made up below
// replaces the built-in answer completely, and transaction_ then stays as it was.
bool Session::handleTransaction(const QByteArray& body) {
    const qsizetype start = skipAllHeaders(body);
    if (start < 0)
        return false;
    const quint64 current = readTransactionDescriptor(body);
    Reader r(body, start);
    const quint16 type = r.u16();
    Request req;
    req.kind = Request::Kind::Transaction;
    req.connection = id_;
    req.transaction = current;
    switch (type) {
    case 5:
        req.text = QStringLiteral("BEGIN TRANSACTION");
        break;
    case 7:
        req.text = QStringLiteral("COMMIT TRANSACTION");
        break;
    case 8:
        req.text = QStringLiteral("ROLLBACK TRANSACTION");
        break;
    case 9:
        req.text = QStringLiteral("SAVE TRANSACTION");
        break;
    default:
        req.text = QStringLiteral("TRANSACTION REQUEST %1").arg(type);
        break;
    }
    if (state_.record(req))
        return false;
    if (auto scripted = state_.replyFor(req))
        return sendReply(*scripted, req);

    QByteArray tokens;
    Writer w(tokens);
    // The descriptor sent by the client takes precedence; the session's own is used when the
    // client sent 0.
    const quint64 active = current ? current : transaction_;
    if (type == 5) {
        transaction_ = nextTransaction_++;
        writeEnvChangeBytes(w, 8, descriptorBytes(transaction_), {});
    } else if (type == 7 || type == 8) {
        // An ending transaction puts its descriptor in the old value and leaves the new one empty,
        // the reverse of a beginning one.
        writeEnvChangeBytes(w, type == 7 ? 9 : 10, {}, descriptorBytes(active));
        transaction_ = 0;
        // A commit or rollback may ask to begin the next transaction at once.
        Reader rest(body, r.pos());
        // The flags come after a name, which has to be read to get past it. If the body ends
        // earlier, ok() is false and no new transaction begins.
        rest.bVarChar();
        const quint8 flags = rest.u8();
        if (rest.ok() && (flags & 0x01)) {
            transaction_ = nextTransaction_++;
            writeEnvChangeBytes(w, 8, descriptorBytes(transaction_), {});
        }
    }
    // Savepoints and unknown request types change no state here and get just this DONE.
    writeDone(w, TokDone, 0);
    return sendPackets(tokens, true);
}

// Handles a cancel that arrives between replies; one that arrives during a reply is picked up by
// attentionPending. In both cases the client waits for a DONE with the attention bit.
bool Session::handleAttention() {
    Request req;
    req.kind = Request::Kind::Attention;
    req.connection = id_;
    state_.record(req);
    QByteArray tokens;
    Writer w(tokens);
    writeDone(w, TokDone, DoneAttn);
    return sendPackets(tokens, true);
}

// Common end of batches and RPCs. The order is fixed: record the request, try the rules, then the
// built-in USE, then the default reply. A rule can therefore override USE.
bool Session::answer(Request& req) {
    if (state_.record(req))
        return false;
    if (auto scripted = state_.replyFor(req))
        return sendReply(*scripted, req);

    // Unscripted USE statements switch the database as a server would.
    static const QRegularExpression useRe(QStringLiteral(R"(^\s*use\s+\[?([^\]\s;]+)\]?\s*;?\s*$)"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Only batches are matched. "use [Loja];" captures Loja, while a bracketed name containing a
    // space does not match and gets the default reply.
    const auto m = req.kind == Request::Kind::Batch ? useRe.match(req.text) : QRegularExpressionMatch();
    if (m.hasMatch()) {
        QByteArray tokens;
        Writer w(tokens);
        const QString old = database_;
        database_ = m.captured(1);
        writeEnvChangeText(w, 1, database_, old);
        tds::Message ctx;
        ctx.number = 5701;
        ctx.severity = 0;
        ctx.message = QStringLiteral("Changed database context to '%1'.").arg(database_);
        writeMessage(w, false, ctx);
        writeDone(w, TokDone, 0);
        return sendPackets(tokens, true);
    }
    Reply fallback;
    {
        // The reply is copied under the lock and sent after its release, so a slow client does not
        // hold up the other sessions.
        std::lock_guard lock(state_.mutex);
        fallback = state_.defaultReply;
    }
    return sendReply(fallback, req);
}

// Looks for a cancel without waiting when nothing has arrived. If data is there, a whole message
// is read; anything but an attention, including a closed socket, sets closed, and the caller must
// then end the session.
bool Session::attentionPending(bool& closed) {
    closed = false;
    pollfd pfd{fd_, POLLIN, 0};
    if (::poll(&pfd, 1, 0) <= 0)
        return false;
    InMessage m;
    if (readMessage(m) != ReadResult::Ok || m.type != PktAttention) {
        closed = true;
        return false;
    }
    Request req;
    req.kind = Request::Kind::Attention;
    req.connection = id_;
    state_.record(req);
    return true;
}

// Sends a scripted or default reply, with its delay and its scripted drop. False tells the session
// to close the connection, which may be what the script asked for.
bool Session::sendReply(const Reply& reply, const Request& request) {
    // A slow answer; a cancel (the client's query time-out) ends the wait.
    const int delay = std::clamp(reply.delayMs, 0, 10000);
    // Sleeps in steps of at most 10 ms to notice a cancel or a stop early; a delay of 25 ms
    // becomes 10, 10 and 5.
    for (int waited = 0; waited < delay && !stopping_; waited += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(10, delay - waited)));
        bool closed = false;
        if (attentionPending(closed)) {
            QByteArray tokens;
            Writer w(tokens);
            writeDone(w, TokDone, DoneAttn);
            return sendPackets(tokens, true);
        }
        if (closed)
            return false;
    }
    if (reply.drop == Reply::Drop::BeforeReply || stopping_)
        return false;
    // Raw bytes bypass the packet writer, so they need their own packet headers, and the items of
    // the reply are ignored.
    if (!reply.raw.isEmpty()) {
        if (!sendAll(reply.raw.constData(), reply.raw.size()))
            return false;
        return reply.drop == Reply::Drop::None;
    }

    const bool isRpc = request.kind == Request::Kind::Rpc;
    const bool mid = reply.drop == Reply::Drop::MidReply;
    // Inside an RPC each result closes with DONEINPROC, because the single DONEPROC at the end
    // closes the call.
    const quint8 doneTok = isRpc ? TokDoneInProc : TokDone;
    const qsizetype bodySize = packetSize_ - HeaderSize;
    // Sixteen packets' worth or 64 KiB, whichever is larger. At a packet size of 4096 that is
    // 65536, since 16 times 4088 is only 65408.
    const qsizetype flushAt = std::max<qsizetype>(bodySize * 16, 64 * 1024);

    QByteArray buf;
    buf.reserve(flushAt + 64 * 1024);
    Writer w(buf);

    // Sends the complete packets gathered so far. Returns false when the
    // reply must stop: the client left, the scripted drop happened, or an
    // attention arrived (then `attention` is set and the rest is skipped).
    bool attention = false;
    bool dropped = false;
    auto flushFull = [&]() -> bool {
        // Only full packets leave; the remainder waits for more tokens. With 65600 bytes and a
        // body size of 4088, 65408 go out and 192 stay.
        const qsizetype full = (buf.size() / bodySize) * bodySize;
        if (full == 0)
            return true;
        // For a drop in the middle, one full packet without the end-of-message bit is enough: the
        // client has begun reading an answer that will not finish.
        if (mid) {
            sendPackets(buf.left(bodySize), false);
            dropped = true;
            return false;
        }
        if (!sendPackets(buf.left(full), false)) {
            dropped = true;
            return false;
        }
        buf.remove(0, full);
        bool closed = false;
        // Checking after each flush lets the client cancel a long result set before all its rows
        // are sent.
        if (attentionPending(closed)) {
            attention = true;
            return false;
        }
        if (closed) {
            dropped = true;
            return false;
        }
        return true;
    };

    // pendingError marks an error that no DONE has reported yet, anyError lasts until the closing
    // DONEPROC, and endedWithDone tells whether a batch still needs a closing DONE.
    bool pendingError = false;
    bool anyError = false;
    bool endedWithDone = false;
    std::optional<qint32> status;
    // For an RPC the return values are held back, because they follow the return status at the
    // end. The pointers refer to the caller's reply, which outlives this call.
    QList<const ReturnValue*> returns;
    const qsizetype n = reply.items.size();
    bool go = true;

    auto closePendingErrors = [&]() {
        if (pendingError) {
            // Gives an error its own DONE before the next result begins, so the error is not
            // attributed to that result.
            writeDone(w, doneTok, DoneError | DoneMore);
            pendingError = false;
        }
    };

    for (qsizetype i = 0; i < n && go; ++i) {
        // An RPC always has its DONEPROC still to come. In a batch the last item has nothing after
        // it: of two row counts, the first says more and the second does not.
        const bool more = isRpc || i < n - 1;
        const ReplyItem& item = reply.items[i];
        if (const auto* rs = std::get_if<ResultSet>(&item)) {
            closePendingErrors();
            writeColMetadata(w, rs->columns);
            for (const Row& row : rs->rows) {
                writeRow(w, rs->columns, row);
                if (buf.size() >= flushAt && !(go = flushFull()))
                    break;
            }
            if (!go)
                break;
            writeDone(w, doneTok, quint16(DoneCount | (more ? DoneMore : 0)), CmdSelect,
                      quint64(rs->rows.size()));
            endedWithDone = true;
        } else if (const auto* rc = std::get_if<RowCount>(&item)) {
            closePendingErrors();
            writeDone(w, doneTok, quint16(DoneCount | (more ? DoneMore : 0)), 0xC3, quint64(rc->count));
            endedWithDone = true;
        } else if (const auto* e = std::get_if<Error>(&item)) {
            writeMessage(w, true, *e);
            pendingError = anyError = true;
            endedWithDone = false;
        } else if (const auto* info = std::get_if<Info>(&item)) {
            writeMessage(w, false, *info);
            endedWithDone = false;
        } else if (const auto* st = std::get_if<ReturnStatus>(&item)) {
            if (isRpc) {
                status = st->status;
            } else {
                writeReturnStatus(w, st->status);
                endedWithDone = false;
            }
        } else if (const auto* rv = std::get_if<ReturnValue>(&item)) {
            if (isRpc) {
                returns.append(rv);
            } else {
                writeReturnValue(w, 0, rv->name, rv->type, rv->value);
                endedWithDone = false;
            }
        }
    }

    if (dropped)
        return false;
    // The buffer may still hold the rest of a row whose start has been sent. It goes out first, so
    // that the attention's DONE begins at a token boundary.
    if (attention) {
        writeDone(w, TokDone, DoneAttn);
        return sendPackets(buf, true);
    }

    if (isRpc) {
        closePendingErrors();
        // A call without a scripted status reports 0.
        writeReturnStatus(w, status.value_or(0));
        QList<int> outputs;
        for (int i = 0; i < request.parameters.size(); ++i)
            if (request.parameters[i].output)
                outputs.append(i);
        for (int k = 0; k < returns.size(); ++k) {
            const ReturnValue& rv = *returns[k];
            // Unnamed values pair up in order with the output parameters. If only the second of
            // two parameters is an output, the first value gets ordinal 1 and that parameter's
            // name.
            int ordinal = k < outputs.size() ? outputs[k] : k;
            QString name = rv.name;
            if (name.isEmpty()) {
                if (k < outputs.size())
                    name = request.parameters[outputs[k]].name;
            } else {
                // A named value takes the position of the parameter with that name, ignoring case;
                // without a match it keeps the position from above.
                for (int i = 0; i < request.parameters.size(); ++i)
                    if (request.parameters[i].name.compare(name, Qt::CaseInsensitive) == 0)
                        ordinal = i;
            }
            writeReturnValue(w, quint16(ordinal), name, rv.type, rv.value);
        }
        // The handle made by handleRpc is sent only if the script has no return values, so a
        // scenario can supply its own handle.
        if (returns.isEmpty() && handleToReturn_ && !request.parameters.isEmpty())
            writeReturnValue(w, 0, request.parameters[0].name, SqlType{SqlType::Kind::Int},
                             Value(*handleToReturn_));
        writeDone(w, TokDoneProc, anyError ? DoneError : 0);
    } else if (!endedWithDone) {
        // Without a closing DONE the client would not see the end of the answer. This also covers
        // a reply without items, which becomes a single DONE.
        writeDone(w, TokDone, pendingError ? DoneError : 0);
    }

    if (mid) {
        // Cut the answer short: never its last packet, so the client waits for more.
        const qsizetype part = std::min(bodySize, std::max<qsizetype>(1, buf.size() / 2));
        sendPackets(buf.left(part), false);
        return false;
    }
    if (!sendPackets(buf, true))
        return false;
    // A scripted drop that gets this far closes the connection after a complete answer.
    return reply.drop == Reply::Drop::None;
}

} // namespace ajustor::tds
