#pragma once
// A SQL Server Browser stand-in on 127.0.0.1: answers each request datagram
// with the scripted replies, on its own thread, and stops by itself after a
// bounded number of requests or when destroyed.
#include <QByteArray>
#include <QList>
#include <atomic>
#include <thread>

namespace ajustor::test {

class BrowserResponder {
public:
    /// Each request gets every datagram of replies, in order.
    explicit BrowserResponder(QList<QByteArray> replies);
    ~BrowserResponder();
    BrowserResponder(const BrowserResponder&) = delete;
    BrowserResponder& operator=(const BrowserResponder&) = delete;

    quint16 port() const { return port_; }
    int requests() const { return requests_; }
    /// A SVR_RESP datagram holding the text.
    static QByteArray reply(const QByteArray& text);

private:
    QList<QByteArray> replies_;
    std::atomic<quint16> port_{0};
    std::atomic<int> requests_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace ajustor::test
