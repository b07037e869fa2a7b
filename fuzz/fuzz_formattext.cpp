// FormatText and the preparation of a message box: any template, any %v
// parameters, any window arguments.
#include "fuzz_support.h"

#include "core/formattext.h"
#include "core/msgbox.h"

using namespace ajustor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto [head, rest] = fuzz::splitAt(fuzz::bytes(data, size), '\x01');
    const QString text = QString::fromUtf8(head);
    const QString parameter = QString::fromUtf8(rest);
    const ValueList values{Value(parameter), Value(-7), Value(), Value(1e300), Value(QStringLiteral("{0}"))};

    const QString formatted = FormatText(text, values);
    FUZZ_CHECK(!formatted.contains(QChar(0)) || parameter.contains(QChar(0)));
    // A template without braces or escapes comes back as it is, less its NULs.
    if (!text.contains(QLatin1Char('{')) && !text.contains(QLatin1Char('\\')))
        FUZZ_CHECK(formatted == QString(text).remove(QChar(0)));

    MsgBoxArgs args;
    args.message = Value(text);
    args.dialogType = size > 0 ? Value(int(data[0]) * 7 - 300) : Value(parameter);
    args.title = Value(parameter);
    args.size = Value(parameter);
    args.font = Value(text);
    args.bold = Value(parameter);
    if (size % 2)
        args.parameters = MsgBoxParameters(Value(parameter));
    else
        args.parameters = MsgBoxParameters(values);
    args.eventId = Value(parameter);
    const MsgBoxRequest r = prepareMsgBox(args);
    (void)r;
    (void)fillPercentV(text, MsgBoxParameters(values));
    return 0;
}
