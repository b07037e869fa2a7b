#pragma once
// The real main window (which is the application context) against the
// scripted server, with a recording message box, a system stand-in whose
// pause returns at once, and a login dialog stand-in built from the same
// object names as the real one.
#include "compat/mainwindow.h"
#include "data/cdata.h"
#include "platform/systeminfo.h"
#include "tests/support/msgbox_recorder.h"
#include "tests/tds/tds_test_server.h"

#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace ajustor::test {

/// The failure-table query exactly as the command must send it: its GROUP BY
/// removes repeated rows and its ORDER BY sorts them, on the server.
inline const QString kFailureQuery =
    "select Erros.sch_name , Erros.obj_name , Erros.stmt, Erros.msg from dbo.CompProcErrSql2012 Erros group "
    "by "
    "Erros.sch_name , Erros.obj_name , Erros.stmt, Erros.msg order by Erros.obj_name";

/// The rehearsal's answer as the batch returns it, with these rows.
tds::ResultSet rehearsalAnswer(const QList<tds::Row>& rows);

/// Folders in a temporary directory; pauses are recorded, not slept.
class FakeSystem : public platform::SystemInfo {
public:
    explicit FakeSystem(const QString& root) : root_(root) {}
    QString windowsDirectory() override { return root_ + "/windows"; }
    std::optional<QString> tempPath() override {
        return noTemp ? std::nullopt : std::optional(root_ + "/temp/");
    }
    std::optional<QString> appDataPath() override {
        return noAppData ? std::nullopt : std::optional(root_ + (appDataMissing ? "/missing" : "/appdata"));
    }
    bool isRemoteSession() override { return false; }
    QString computerName() override { return "estacao"; }
    QString userName() override { return "operador"; }
    void sleepMs(int ms) override {
        sleeps.push_back(ms);
        if (onSleep)
            onSleep();
    }

    bool noTemp = false;
    bool noAppData = false;
    bool appDataMissing = false;
    std::vector<int> sleeps;
    std::function<void()> onSleep;

private:
    QString root_;
};

/// The login dialog's fields on pgfLogin.pgPrincipal.
struct LoginForm {
    LoginForm();
    void fill(const QString& server, const QString& authentication, const QString& user,
              const QString& password, const QString& database);
    std::unique_ptr<QWidget> dialog;
};

class CompatTds : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Logs in through Login with the stand-in dialog; store database.
    bool login(const QString& user = "u", const QString& password = "p", const QString& database = "loja");
    /// Batches and statements sent since the last clearRequests(), blank probes left out.
    QStringList sent() const;
    /// Texts of the messages shown, in order.
    QStringList messages() const;

    QTemporaryDir dir;
    std::unique_ptr<FakeSystem> system;
    tds::TdsTestServer server;
    MsgBoxRecorder box;
    std::unique_ptr<MainWindow> window;
    LoginForm form;
};

} // namespace ajustor::test
