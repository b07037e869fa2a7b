#pragma once
// The standalone scripted server (tds_test_server) as a child process, for
// tests that must not hold the server's state in their own memory (a scan
// of the test's memory for a password would find the server's copy).

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <string_view>

namespace ajustor::tds {

/// A JSON string literal with every character written as \uXXXX, so that a
/// scenario holding a password puts no copy of it in the writer's memory.
QByteArray jsonString(std::u16string_view text);

class ServerProcess {
public:
    ServerProcess() = default;
    ~ServerProcess(); ///< ends the server (end of its input), killing it if it hangs
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    /// Writes the scenario (the JSON format of tests/tds/README.md) into the
    /// folder and starts the server from the tests' runtime folder; false
    /// when it did not start listening.
    bool start(const QByteArray& scenario, const QString& folder);
    int port() const { return port_; }

private:
    QProcess process_;
    int port_ = 0;
};

} // namespace ajustor::tds
