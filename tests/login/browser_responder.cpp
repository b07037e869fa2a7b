/*
 * Answers request datagrams on a loopback UDP socket with replies fixed in advance. The
 * constructor starts a thread that owns the socket, and waits until the port is known, so port()
 * is valid as soon as the object exists. The thread then polls and counts requests until it
 * reaches a bound or the destructor sets the stop flag. The counters and the flag are atomic
 * because both threads use them.
 */
#include "browser_responder.h"

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <condition_variable>
#include <mutex>

namespace ajustor::test {

BrowserResponder::BrowserResponder(QList<QByteArray> replies) : replies_(std::move(replies)) {
    std::mutex m;
    std::condition_variable ready;
    bool bound = false;
    thread_ = std::thread([&, this] {
        QUdpSocket socket;
        // Port 0 lets the system choose a free one, which is read back below.
        socket.bind(QHostAddress(QHostAddress::LocalHost), 0);
        {
            std::lock_guard lock(m);
            port_ = socket.localPort();
            bound = true;
        }
        ready.notify_one();
        // Bounded: 600 polls of 50 ms, and at most 100 requests.
        for (int poll = 0; poll < 600 && !stop_ && requests_ < 100; ++poll) {
            if (!socket.waitForReadyRead(50))
                continue;
            while (socket.hasPendingDatagrams()) {
                const QNetworkDatagram d = socket.receiveDatagram();
                // Anything but a single byte 0x02 is ignored and not counted.
                if (d.data() != QByteArray(1, 0x02))
                    continue;
                ++requests_;
                for (const QByteArray& r : replies_)
                    socket.writeDatagram(r, d.senderAddress(), static_cast<quint16>(d.senderPort()));
            }
        }
    });
    std::unique_lock lock(m);
    ready.wait(lock, [&] { return bound; });
}

BrowserResponder::~BrowserResponder() {
    // The flag is seen after the current poll of at most 50 ms, so the join is short.
    stop_ = true;
    thread_.join();
}

QByteArray BrowserResponder::reply(const QByteArray& text) {
    QByteArray d(1, 0x05);
    // The length is written low byte first: a text of 300 bytes gives 0x2C, then 0x01.
    d.append(static_cast<char>(text.size() & 0xFF));
    d.append(static_cast<char>((text.size() >> 8) & 0xFF));
    return d + text;
}

} // namespace ajustor::test
