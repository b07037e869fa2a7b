#pragma once
// The data services of a store's point-of-sale terminal, carried by the
// connection manager: the upgrade check, the terminal's cash period, the
// sequence numbers, and the scheduled maintenance procedures on the server.
// Store values come from a StoreContext. Every statement goes through the
// statement command of the manager with markers for its values; a failure
// shows its message and returns false (or the empty result named below).

#include "core/value.h"

#include <QDate>
#include <QString>
#include <optional>

namespace ajustor {

class cdata;
class StoreContext;

/// Status codes of VerifyTerminalStatus.
namespace terminalstatus {
inline constexpr int Closed = 0;
inline constexpr int Started = 1;
inline constexpr int Suspended = 2;
inline constexpr int StartedYesterday = 4;
} // namespace terminalstatus

/// The limit date of the clean-up rule: "D#" and a day/month/year date not
/// after the business date, or "I#" and a whole number of days of at least
/// 1 before it. nullopt for any other rule.
std::optional<QDate> clearDataLimit(const QString& rule, const QDate& businessDate);

class TerminalServices {
public:
    TerminalServices(cdata& data, StoreContext& store) : data_(data), store_(store) {}

    /// False stops the program's start: the database is older than the
    /// program and was not upgraded, a question was answered No where that
    /// stops, or a catalogue could not be read.
    bool CheckUpgrade(bool verifyAndExecute);
    bool OpenTerminal(const QString& terminal = {}, const QString& period = {}, const QString& cashier = {});
    /// True when the terminal was closed.
    bool CloseTerminal(const QString& terminal = {}, const QString& period = {}, const QString& cashier = {});
    int VerifyTerminalStatus(bool showMessages, const QDate& date = {}, const QString& terminal = {});
    /// The new value, or null.
    Value GetNewSequence(const QString& tableAndColumn);
    /// The new customer code ("0000124/000001"), or empty. Reads, skips the
    /// codes in use and writes the sequence in one transaction that locks
    /// the branch's row, so two terminals never draw the same code.
    QString GetNextCustomer();
    QString GetNextPaymentSequence(const QDate& date = {}, const QString& terminal = {});
    bool UpdateLogPrices();
    bool ExecuteQueuedCommands();
    bool AutoClearData();
    bool ClearEvents();
    bool CheckStore();

    /// The limit of customer sequence numbers (seven digits).
    static constexpr int kMaxCustomerSequence = 9999999;

private:
    bool runScheduled(const QString& status, const QString& statement, const QString& message);

    cdata& data_;
    StoreContext& store_;
};

} // namespace ajustor
