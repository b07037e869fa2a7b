// The initialization-file reader and writer: any file content, then one
// entry written into it. What the writer accepts reads back equal, the
// other keys keep their values, and no write leaves a file the reader
// refuses.
#include "fuzz_support.h"

#include "platform/inidocument.h"
#include "platform/inifile.h"

#include <QFile>

using namespace ajustor;
using namespace ajustor::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto [sectionBytes, afterSection] = fuzz::splitAt(fuzz::bytes(data, size), '\x01');
    const auto [keyBytes, afterKey] = fuzz::splitAt(afterSection, '\x01');
    const auto [valueBytes, content] = fuzz::splitAt(afterKey, '\x01');
    const QString section = QString::fromUtf8(sectionBytes);
    const QString key = QString::fromUtf8(keyBytes);
    const QString value = QString::fromUtf8(valueBytes);

    const QString path = fuzz::scratchFolder() + QStringLiteral("/fuzz.ini");
    {
        QFile f(path);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    const std::optional<IniDocument> before = IniDocument::parse(content);

    const bool written = writeProfileString(section, key, value, path);
    if (!before) {
        FUZZ_CHECK(!written);
        return 0;
    }
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::ReadOnly));
    const std::optional<IniDocument> after = IniDocument::parse(f.readAll());
    FUZZ_CHECK(after.has_value());
    if (!written)
        return 0;
    QString back;
    FUZZ_CHECK(readProfileString(section, key, QStringLiteral("\x01absent"), back, path));
    FUZZ_CHECK(back == value);
    // A key of another section that was there before keeps its value.
    const QString other = section + QStringLiteral("x");
    FUZZ_CHECK(before->value(other, key) == after->value(other, key));
    return 0;
}
