/*
 * Builds an application context over a fresh temporary directory tree and keeps it published
 * through setAjustor for as long as the object lives.
 */
#include "test_context.h"

#include <QDir>

namespace ajustor::test {

TestContext::TestContext()
{
    const QString r = dir.path() + '/';
    for (const char* sub : {"sys", "sys/Temp", "wintemp", "appdata"})
        QDir().mkpath(r + sub);
    SystemDir = r + "sys/";
    SysTempDir = r + "sys/Temp";
    WinTempDir = r + "wintemp/";
    AppDataDir = r + "appdata/";
    WindowsSystemDir = "/";
    ProgramType = "EXE";
    stringBuffer = StringBuffer::create();
    setAjustor(this);
}

TestContext::~TestContext()
{
    // Only its own registration is cleared: a context installed later stays in place.
    if (Ajustor() == this)
        setAjustor(nullptr);
}

} // namespace ajustor::test
