#pragma once
// The application context: the main window object, reachable everywhere as
// Ajustor(). Global operations ask whether it exists.

#include "logtext.h"
#include "stringbuffer.h"

#include <QString>
#include <memory>

class QObject;
class QWidget;

namespace ajustor {

class cdata;
class cwindowsnew;

class AppContext {
public:
    virtual ~AppContext();

    QString SystemDir;        // trailing separator
    QString ProgramType;      // "EXE", "APP", "FXP" or "IND"
    QString SysTempDir;       // SystemDir + "Temp", no trailing separator
    QString WinTempDir;       // trailing separator
    QString AppDataDir;       // trailing separator
    QString WindowsSystemDir; // trailing separator
    QString ProductName = QStringLiteral("Ajustor");
    bool UseDataBase = true;
    QString Server;
    QString UserName;
    QString Password; // protected form only
    QString Database;
    bool IsRemoteSession = false;
    LogText logerros; // the problem log of the last run
    bool Initializing = false;
    /// The credential component (`StringBuffer`); empty when its creation failed.
    std::unique_ptr<ajustor::StringBuffer> stringBuffer;

    /// The connection manager; nullptr when the program works without a database.
    virtual cdata* Data() const = 0;
    /// The progress window controller.
    virtual cwindowsnew* windowsnew() const = 0;
    /// The main window as a widget (parent and width for other windows); may be null.
    virtual QWidget* mainWidget() const = 0;
};

/// The context, or nullptr while it does not exist.
AppContext* Ajustor();
void setAjustor(AppContext* context);

/// Process-wide texts that the registry store reads.
struct RegistryKeys {
    QString cRegisterRetaguarda80;
    QString cRegisterRetaguarda81;
    QString cRegisterPOS;
    QString strRegistryKey;
    QString strRegistryKeyRetaguarda;
};
RegistryKeys& registryKeys();
/// Sets the first three keys and empties strRegistryKey (start-up step 2).
void initRegistryKeys();
/// The post-login values (start-up step 7).
void setPostLoginRegistryKeys();

} // namespace ajustor
