#pragma once
// System information for tests: the folders under a root of the test's own,
// a computer and a user name of its choosing, pauses that do not pause.
#include "platform/systeminfo.h"

#include <QString>

namespace ajustor::test {

class FolderSystem : public platform::SystemInfo {
public:
    explicit FolderSystem(const QString& root, const QString& computer = QStringLiteral("caixa01"),
                          const QString& user = QStringLiteral("operador"))
        : root_(root), computer_(computer), user_(user) {}
    QString windowsDirectory() override { return root_ + "/windows"; }
    std::optional<QString> tempPath() override { return root_ + "/temp/"; }
    std::optional<QString> appDataPath() override { return root_ + "/appdata"; }
    bool isRemoteSession() override { return false; }
    QString computerName() override { return computer_; }
    QString userName() override { return user_; }
    void sleepMs(int) override {}

private:
    QString root_;
    QString computer_;
    QString user_;
};

} // namespace ajustor::test
