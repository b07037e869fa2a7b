/*
 * Drives the start-up sequence with fakes that append each step to one log, so the tests compare
 * the order of steps as a list. A Script holds that log together with the outcomes to play back,
 * and both the service callbacks and the fake main window work on it by reference. The application
 * context is a global pointer that the fake window sets and clears, so a test has to leave it null
 * for the next one.
 */
#include "app/startup.h"
#include "core/appcontext.h"

#include <QStringList>
#include <QTemporaryDir>
#include "tests/support/qt_printers.h"
#include <gtest/gtest.h>

using namespace ajustor;

namespace {

/// Records what start-up did, in order.
struct Script {
    QStringList log;
    bool built = true;
    // Three answers: false goes on, true is a cancelled login, and no value is a dialog that
    // failed to open. The last two end start-up with the same steps.
    std::optional<bool> loginCancel = false;
    bool winPropOk = true;
    bool initializeOk = true;
    bool contextGoneAfterLogin = false;
};

class FakeContext : public AppContext {
public:
    cdata* Data() const override { return nullptr; }
    cwindowsnew* windowsnew() const override { return nullptr; }
    QWidget* mainWidget() const override { return nullptr; }
};

class FakeMain : public StartupMainWindow {
public:
    explicit FakeMain(Script& s) : s_(s)
    {
        if (s_.built)
            setAjustor(&ctx_);
    }
    ~FakeMain() override
    {
        s_.log << "destroy";
        // ctx_ dies with this object, so the global pointer must not keep its address. A context
        // set by someone else is left in place.
        if (Ajustor() == &ctx_)
            setAjustor(nullptr);
    }
    bool isBuilt() const override { return s_.built; }
    bool usesDatabase() const override { return true; }
    bool initialize() override
    {
        s_.log << "initialize:" + registryKeys().strRegistryKey;
        return s_.initializeOk;
    }

private:
    Script& s_;
    FakeContext ctx_;
};

// The callbacks keep a reference to s, so the Script must be declared before the Startup that uses
// it and outlive it.
StartupServices servicesFor(Script& s)
{
    StartupServices v;
    v.buildMainWindow = [&s](const QString& dir, const QString& type, bool db) {
        s.log << QString("build:%1:%2:%3").arg(dir, type).arg(db);
        return std::make_unique<FakeMain>(s);
    };
    v.showLogin = [&s]() {
        // Logs both keys to show when they are set: at login the part after the bar is still
        // empty, and by initialize it holds the key.
        s.log << "login:" + registryKeys().cRegisterPOS + "|" + registryKeys().strRegistryKey;
        if (s.contextGoneAfterLogin)
            setAjustor(nullptr);
        return s.loginCancel;
    };
    v.releaseLogin = [&s]() { s.log << "releaseLogin"; };
    v.ensureWinProp = [&s]() {
        s.log << "winprop";
        return s.winPropOk;
    };
    v.runEventLoop = [&s]() {
        s.log << "loop";
        return 0;
    };
    v.quit = [&s]() { s.log << "quit"; };
    v.systemMessage = [&s](const QString& m) { s.log << "message:" + m; };
    v.showExistingWindow = [] { return false; };
    return v;
}

} // namespace

TEST(Startup, AnExecutableLogsInChecksWinPropAndRunsTheLoop)
{
    QTemporaryDir dir;
    Script s;
    Startup st(servicesFor(s));
    EXPECT_TRUE(st.run(dir.path() + "/ajustor", true));
    const QString sys = dir.path() + '/';
    // No destroy step appears, so the main window is still alive when run() returns.
    EXPECT_EQ(s.log, QStringList({"build:" + sys + ":EXE:1",
                                  "login:Software\\Vantrel Sistemas\\VantrelPOS|", "winprop",
                                  "initialize:Software\\Vantrel Sistemas\\VantrelPOS", "loop"}));
    EXPECT_EQ(registryKeys().strRegistryKeyRetaguarda, "Software\\Vantrel Sistemas\\Vantrel ERP\\");
    EXPECT_TRUE(QFile::exists(sys + "ajustor-runtime.cfg"));
    st.releaseMainWindow();
}

TEST(Startup, FailuresEndTheSequenceAtTheRightStep)
{
    struct Case {
        const char* name;
        std::function<void(Script&)> setUp;
        QStringList expected;
    } cases[] = {
        {"login left with Sair", [](Script& s) { s.loginCancel = true; },
         {"login", "destroy", "releaseLogin"}},
        {"login dialog failed to open", [](Script& s) { s.loginCancel = std::nullopt; },
         {"login", "destroy", "releaseLogin"}},
        {"main window not built", [](Script& s) { s.built = false; }, {"destroy", "releaseLogin", "quit"}},
        {"context gone after login", [](Script& s) { s.contextGoneAfterLogin = true; },
         {"login", "releaseLogin", "quit"}},
        {"WinProp fails", [](Script& s) { s.winPropOk = false; }, {"login", "winprop"}},
        {"initialize fails", [](Script& s) { s.initializeOk = false; }, {"login", "winprop", "initialize", "destroy"}},
    };
    for (const auto& c : cases) {
        Script s;
        c.setUp(s);
        {
            // The inner block destroys Startup after the steps were compared, so a window released
            // only by that destructor does not add a destroy to the list.
            Startup st(servicesFor(s));
            EXPECT_FALSE(st.Initialize("/x/", "EXE")) << c.name;
            QStringList steps;
            for (const QString& l : s.log)
                if (!l.startsWith("build"))
                    steps << l.section(':', 0, 0);
            // Steps are cut at the first colon, so "initialize:Software..." compares as
            // "initialize".
            EXPECT_EQ(steps, c.expected) << c.name;
        }
        setAjustor(nullptr);
    }
}

TEST(Startup, ASecondEntryShowsTheMessage)
{
    Script s;
    FakeContext existing;
    // A context that already exists marks the second entry: the log then holds the message and not
    // even a build step.
    setAjustor(&existing);
    Startup st(servicesFor(s));
    EXPECT_FALSE(st.run("/x/ajustor", true));
    EXPECT_EQ(s.log, QStringList({"message:Problemas para criar a \"Form\"."}));
    setAjustor(nullptr);
}
