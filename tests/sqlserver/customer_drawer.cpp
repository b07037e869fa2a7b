// A store terminal for the real-server suite: connects to the database named
// on the command line (server and login from the suite's environment),
// draws the given number of customer codes and prints one a line; "ERRO"
// and the message for a code it could not draw.
#include "core/appcontext.h"
#include "core/cursor.h"
#include "core/msgbox.h"
#include "data/cdata.h"
#include "store/storecontext.h"
#include "store/terminalservices.h"

#include <QCoreApplication>
#include <cstdio>

using namespace ajustor;

namespace {

class Context : public AppContext {
public:
    Context() {
        stringBuffer = StringBuffer::create();
        setAjustor(this);
    }
    ~Context() override { setAjustor(nullptr); }
    cdata* Data() const override { return data; }
    cwindowsnew* windowsnew() const override { return nullptr; }
    QWidget* mainWidget() const override { return nullptr; }
    cdata* data = nullptr;
};

class Store : public StoreContext {
public:
    bool SaveParameter(const QString&, const Value&, const QString&) override { return false; }
    void SetMessage(const QString&) override {}
    std::optional<QString> RegistryValue(const QString&) override { return std::nullopt; }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: customer_drawer DATABASE COUNT BRANCH\n");
        return 2;
    }
    QString lastMessage;
    setMsgBoxPresenter([&](const MsgBoxRequest& r) {
        lastMessage = r.message;
        return 1;
    });
    Context context;
    cdata data;
    context.data = &data;
    data.SQLServer = qEnvironmentVariable("AJUSTOR_SQLSERVER_SERVER");
    data.SQLUserName = qEnvironmentVariable("AJUSTOR_SQLSERVER_USER");
    data.SetSQLPassword(qEnvironmentVariable("AJUSTOR_SQLSERVER_PASSWORD"));
    if (!qEnvironmentVariable("AJUSTOR_SQLSERVER_DRIVER").isEmpty())
        data.SQLDriver = qEnvironmentVariable("AJUSTOR_SQLSERVER_DRIVER");
    data.SQLDatabase = args[1];
    if (!data.OpenConnection()) {
        std::printf("ERRO %s\n", qPrintable(lastMessage.simplified()));
        return 1;
    }
    Store store;
    store.p_codigo_filial = args[3];
    TerminalServices terminal(data, store);
    const int count = args[2].toInt();
    for (int i = 0; i < count; ++i) {
        const QString code = terminal.GetNextCustomer();
        if (code.isEmpty())
            std::printf("ERRO %s\n", qPrintable(lastMessage.simplified()));
        else
            std::printf("%s\n", qPrintable(code));
        std::fflush(stdout);
    }
    data.CloseConnection();
    return 0;
}
