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
    void record(const Request& request);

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
    std::function<void(const Request&)> observer;
};

} // namespace ajustor::tds
