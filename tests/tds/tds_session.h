#pragma once
// One client connection: reads TDS messages, records them, answers them.

#include "tests/tds/tds_server_state.h"

#include <QByteArray>
#include <QHash>
#include <atomic>
#include <optional>

namespace ajustor::tds {

class Session {
public:
    Session(int fd, int id, ServerState& state, const std::atomic<bool>& stopping);
    /// Serves the connection until the client leaves, a reply drops it, or
    /// the server stops. The caller closes the socket.
    void run();

private:
    struct InMessage {
        quint8 type = 0;
        QByteArray body;
    };
    enum class ReadResult { Ok, Closed, Malformed };

    ReadResult readMessage(InMessage& m);
    bool readExact(char* p, qsizetype n);
    bool sendAll(const char* p, qsizetype n);
    /// Splits a token stream into reply packets; the last one carries EOM.
    bool sendPackets(const QByteArray& tokens, bool last);

    bool handlePrelogin();
    bool handleLogin(const QByteArray& body);
    /// Runs the NTLM exchange of an integrated login. `user` becomes
    /// "DOMAIN\\user", or stays null when the client offered another package.
    /// False when the connection broke.
    bool ntlmLogin(const QByteArray& negotiate, QString& user);
    bool handleBatch(const QByteArray& body);
    bool handleRpc(const QByteArray& body);
    bool handleTransaction(const QByteArray& body);
    bool handleAttention();
    /// Records the request, looks up its reply and sends it; false ends the connection.
    bool answer(Request& request);
    bool sendReply(const Reply& reply, const Request& request);
    /// True when an attention arrived while a reply was being sent.
    bool attentionPending(bool& closed);

    int fd_;
    int id_;
    ServerState& state_;
    const std::atomic<bool>& stopping_;
    int packetSize_ = 4096;
    quint8 packetId_ = 1;
    bool loggedIn_ = false;
    QString database_;
    quint64 transaction_ = 0;
    QHash<qint64, QString> prepared_; // statement handle -> text
    qint64 nextHandle_ = 1;
    std::optional<qint64> handleToReturn_;
    quint64 nextTransaction_ = 1;
};

} // namespace ajustor::tds
