// The XML property file: any file content, read, written back and read
// again; then one property saved into it. The rows and the saved text read
// back equal, or the store refuses them; no save leaves a file that does
// not read.
#include "fuzz_support.h"

#include "core/msgbox.h"
#include "properties/xmlpropertyfile.h"

#include <QFile>

using namespace ajustor;

namespace {

// Order counts too: the same rows in another sequence are not equal.
bool sameRows(const QList<PropertyRow>& a, const QList<PropertyRow>& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].property != b[i].property || a[i].value != b[i].value ||
            a[i].type != b[i].type)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Runs once per process and answers each message box with OK, so that none waits for a user.
    static const bool quiet = [] {
        setMsgBoxPresenter([](const MsgBoxRequest&) { return int(IDOK); });
        return true;
    }();
    (void)quiet;
    // Window, property and text end at the first three 0x01 bytes; whatever follows is the file's
    // content, and may hold that byte itself.
    const auto [windowBytes, afterWindow] = fuzz::splitAt(fuzz::bytes(data, size), '\x01');
    const auto [propertyBytes, afterProperty] = fuzz::splitAt(afterWindow, '\x01');
    const auto [textBytes, content] = fuzz::splitAt(afterProperty, '\x01');
    const QString window = QString::fromUtf8(windowBytes);
    const QString property = QString::fromUtf8(propertyBytes);
    const QString text = QString::fromUtf8(textBytes);

    const std::optional<QList<PropertyRow>> rows = XmlPropertyFile::parse(content);
    if (rows) {
        const std::optional<QByteArray> written = XmlPropertyFile::serialize(*rows);
        // Refusing to serialize is allowed; writing something that reads back differently is not.
        if (written) {
            const auto again = XmlPropertyFile::parse(*written);
            FUZZ_CHECK(again.has_value());
            FUZZ_CHECK(sameRows(*rows, *again));
        }
    }

    const QString path = fuzz::scratchFolder() + QStringLiteral("/fuzz.xml");
    {
        // The inner block closes the file, which flushes the content before the store opens the
        // same path.
        QFile f(path);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    XmlPropertyFile file(path);
    const bool saved = file.save(window, property, text, QLatin1Char('C'));
    // Content that does not parse must make the save fail.
    if (!rows) {
        FUZZ_CHECK(!saved);
        return 0;
    }
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::ReadOnly));
    // Checked whether or not the save succeeded, since a refused save must leave a readable file
    // as well.
    FUZZ_CHECK(XmlPropertyFile::parse(f.readAll()).has_value());
    if (saved) {
        QString back;
        // Starts as true, so the check passes only if the retrieval clears it.
        bool notFound = true;
        FUZZ_CHECK(file.retrieve(window, property, back, notFound));
        FUZZ_CHECK(!notFound);
        FUZZ_CHECK(back == text);
    }
    return 0;
}
