#pragma once
// The data benchmarks' set-up: a connection manager for the scripted TDS
// server on this machine, reached by the data layer through an application
// context that holds the credential component.
#include "core/appcontext.h"
#include "core/stringbuffer.h"
#include "data/cdata.h"

namespace ajustor::bench {

class ScriptedConnection : public AppContext {
public:
    explicit ScriptedConnection(quint16 port) {
        stringBuffer = StringBuffer::create();
        setAjustor(this);
        data.SQLServer = QStringLiteral("127.0.0.1,%1").arg(port);
        data.SQLDatabase = QStringLiteral("db");
        data.SQLUserName = QStringLiteral("u");
        data.SetSQLPassword(QStringLiteral("p"));
    }
    ~ScriptedConnection() override {
        data.CloseConnection();
        setAjustor(nullptr);
    }
    ScriptedConnection(const ScriptedConnection&) = delete;
    ScriptedConnection& operator=(const ScriptedConnection&) = delete;

    cdata* Data() const override { return &data; }
    cwindowsnew* windowsnew() const override { return nullptr; }
    QWidget* mainWidget() const override { return nullptr; }

    mutable cdata data;
};

} // namespace ajustor::bench
