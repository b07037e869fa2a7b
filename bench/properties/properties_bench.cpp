// Cost of one property save (what a window pays on every resize and move)
// against the bare minimum of the same work: reading the window's file and
// replacing it atomically with bytes of the same size.
#include "core/appcontext.h"
#include "core/msgbox.h"
#include "platform/atomicfile.h"
#include "properties/propertystore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

using namespace ajustor;

namespace {

// Points the application context at a temporary directory and measures SaveProperty for storage
// codes 1 and 2 in turn. For each code it first saves twelve properties so that the window's file
// has a realistic content, then times repeated saves of one of them, and last a plain read and
// atomic replace of that file. The context must be registered before the first save and is
// withdrawn before it is destroyed.
class BenchContext : public AppContext {
public:
    cdata* Data() const override { return nullptr; }
    cwindowsnew* windowsnew() const override { return nullptr; }
    QWidget* mainWidget() const override { return nullptr; }
};

// Gives the mean over all calls, not the best one: 2000 calls in 300 ms come to 150 us each. The
// call number is passed on so the work can vary.
double perCallMicros(int n, const std::function<void(int)>& work) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i)
        work(i);
    return static_cast<double>(t.nsecsElapsed()) / 1000.0 / n;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    setMsgBoxPresenter([](const MsgBoxRequest& r) {
        std::fprintf(stderr, "unexpected message: %s\n", qPrintable(r.message));
        return 1;
    });
    QTemporaryDir dir;
    BenchContext ctx;
    // The trailing slash matters, since file names are appended to this text directly.
    ctx.AppDataDir = dir.path() + '/';
    ctx.WinTempDir = ctx.AppDataDir;
    ctx.SystemDir = ctx.AppDataDir;
    ctx.SysTempDir = dir.path();
    setAjustor(&ctx);

    const int n = 2000;
    std::printf("%-34s %12s %12s %8s\n", "store (window with 12 properties)", "save us", "baseline us",
                "ratio");
    for (int code : {1, 2}) {
        // A window as it looks after a while: geometry plus some control values.
        for (int p = 0; p < 8; ++p)
            SaveProperty("frmBench", QStringLiteral("frmbench.pgfdados.page1.chkopcao%1").arg(p),
                         Value(p % 2 == 0), code);
        for (const char* key : {"Window height", "Window width", "Window maximized", "Position"})
            SaveProperty("frmBench", key, Value(1), code);
        const QString path = ctx.AppDataDir + "ajustor/frmBench" + (code == 1 ? ".bin" : ".xml");
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        const QByteArray bytes = f.readAll();
        f.close();
        // A separate target keeps the baseline from overwriting the store's own file.
        const QString raw = ctx.AppDataDir + "raw.bin";

        // The height cycles through 300 to 349, so no save repeats the value stored just before
        // it.
        const double save = perCallMicros(
            n, [&](int i) { SaveProperty("frmBench", "Window height", Value(300 + i % 50), code); });
        const double base = perCallMicros(n, [&](int) {
            QFile in(path);
            in.open(QIODevice::ReadOnly);
            const QByteArray b = in.readAll();
            platform::replaceFileAtomically(raw, b);
        });
        std::printf("%-34s %12.1f %12.1f %8.2f   (%lld bytes)\n",
                    code == 1 ? "initialization file (code 1)" : "XML file (code 2)", save, base, save / base,
                    static_cast<long long>(bytes.size()));
    }
    setAjustor(nullptr);
    return 0;
}
