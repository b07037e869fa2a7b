// One run of a program with one window: prints the geometry the window opened
// with, then (when asked) resizes, moves or maximises it and closes it.
// Usage: framework_geometry_probe <appdata folder> [width height left top [max]]
#include "core/appcontext.h"
#include "core/msgbox.h"
#include "ui/framework/cform.h"

#include <QApplication>
#include <cstdio>

using namespace ajustor;

namespace {
class ProbeContext : public AppContext {
public:
    cdata* Data() const override { return nullptr; }
    cwindowsnew* windowsnew() const override { return nullptr; }
    QWidget* mainWidget() const override { return nullptr; }
};
} // namespace

int main(int argc, char** argv) {
    // The test's own screen comes through the environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 2;
    setMsgBoxPresenter([](const MsgBoxRequest& r) {
        std::fprintf(stderr, "message: %s\n", qPrintable(r.message));
        return 1;
    });
    ProbeContext ctx;
    ctx.AppDataDir = args[1] + '/';
    ctx.WinTempDir = ctx.AppDataDir;
    ctx.SystemDir = ctx.AppDataDir;
    ctx.SysTempDir = args[1];
    setAjustor(&ctx);
    int rc = 0;
    {
        cform window(QStringLiteral("frmSessao"));
        window.resize(400, 300);
        if (!window.build()) {
            rc = 1;
        } else {
            std::printf("%d %d %d %d %d\n", window.width(), window.height(), window.x(), window.y(),
                        window.windowState() & Qt::WindowMaximized ? 1 : 0);
            window.initialize();
            window.show();
            if (args.size() >= 6) {
                window.resize(args[2].toInt(), args[3].toInt());
                window.move(args[4].toInt(), args[5].toInt());
                if (args.size() >= 7)
                    window.setWindowState(Qt::WindowMaximized);
            }
            QApplication::processEvents();
            window.close();
        }
    }
    setAjustor(nullptr);
    return rc;
}
