#pragma once
// State shared by the server object and its connection threads: the rules,
// the login settings and the request log, behind one mutex.

#include "tests/tds/tds_test_server.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace ajustor::tds {

class ServerState {
public:
    /// The reply of the newest rule that matches (a one-shot rule is used
    /// up); nullopt when none does.
    std::optional<Reply> replyFor(const Request& request);
    /// Records a request; true when it is the one dropAtRequest chose, whose
    /// connection then closes instead of answering.
    bool record(const Request& request);

    struct LoginCheck {
        bool accepted = true;
        QList<Message> errors;
    };
    LoginCheck checkLogin(const LoginInfo& login, const QString& password) const;

    mutable std::mutex mutex;
    mutable std::condition_variable recorded;
    std::vector<Rule> rules;
    Reply defaultReply;
    bool loginFailure = false;
    std::optional<std::pair<QString, QString>> credentials;
    QStringList databases;
    QList<Request> log;
    int dropCountdown = 0; ///< requests to go until the first chosen one; 0: none
    int dropCount = 0;     ///< how many requests from there on are dropped
    std::function<void(const Request&)> observer;
};

} // namespace ajustor::tds
