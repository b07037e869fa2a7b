/*
 * Prepares a message and hands it to the installed presenter. The MsgBox shapes gather their
 * arguments into MsgBoxArgs; prepareMsgBox settles the defaults, fills the marks and resolves the
 * escapes. The result goes to the one presenter shared by all callers, or to standard error when
 * none is set.
 */
#include "msgbox.h"

#include "formattext.h"

#include <QRegularExpression>
#include <cstdio>

namespace ajustor {

namespace {

MsgBoxPresenter& presenter()
{
    static MsgBoxPresenter p;
    return p;
}

QString plainTextOf(const Value& v)
{
    QString t = v.textForm();
    t.remove(QChar(0));
    return t;
}

/// The first button's code of a button set, for the fallback presenter.
int firstButtonResult(int dialogType)
{
    static const int first[8] = {IDOK, IDOK, IDABORT, IDYES, IDYES, IDRETRY, IDYES, IDRETRY};
    // The low three bits pick the button set and higher flags drop out: 20 & 7 is 4, which gives
    // IDYES.
    return first[std::abs(dialogType) & 7];
}

} // namespace

QString fillPercentV(const QString& message, const MsgBoxParameters& params)
{
    static const QRegularExpression mark(QStringLiteral("%v"), QRegularExpression::CaseInsensitiveOption);
    QString out = message;
    if (const Value* single = std::get_if<Value>(&params)) {
        out.replace(mark, plainTextOf(*single));
        return out;
    }
    for (const Value& v : std::get<ValueList>(params)) {
        // Each pass fills the first mark still in the text; marks without a value stay and values
        // without a mark are dropped.
        const QRegularExpressionMatch m = mark.match(out);
        if (!m.hasMatch())
            break;
        out.replace(m.capturedStart(), m.capturedLength(), plainTextOf(v));
    }
    return out;
}

MsgBoxRequest prepareMsgBox(const MsgBoxArgs& args)
{
    MsgBoxRequest r;
    QString message = args.message.isText() ? args.message.toText() : args.message.textForm();
    if (args.message.isNull())
        message.clear();
    if (args.parameters && !args.finalText)
        message = fillPercentV(message, *args.parameters);
    // Runs after the filling, so escapes inside the values are resolved too; no values are passed,
    // so {0} marks stay.
    r.message = args.finalText ? message : FormatText(message);
    r.dialogType = args.dialogType.isNumeric() ? static_cast<int>(args.dialogType.toInt()) : 0;
    r.title = args.title.isText() && !args.title.toText().isEmpty() ? args.title.toText() : QStringLiteral("Atenção");
    if (args.font.isText())
        r.font = args.font.toText();
    if (args.size.isNumeric())
        r.size = args.size.toDouble();
    r.bold = args.bold ? args.bold->toBool() : true;
    r.eventId = args.eventId.isNumeric() ? static_cast<int>(args.eventId.toInt()) : 0;
    return r;
}

int MsgBox(const MsgBoxArgs& args)
{
    const MsgBoxRequest r = prepareMsgBox(args);
    if (presenter())
        return presenter()(r);
    // FormatText turns \n into a carriage return, which has to become a line feed to break the
    // line on a terminal.
    std::fprintf(stderr, "%s: %s\n", qPrintable(r.title), qPrintable(QString(r.message).replace(QChar(13), '\n')));
    return firstButtonResult(r.dialogType);
}

int MsgBox(const QString& message, int dialogType, const QString& title)
{
    MsgBoxArgs a;
    a.message = message;
    a.dialogType = dialogType;
    // A title left null gets the default in prepareMsgBox.
    if (!title.isEmpty())
        a.title = title;
    return MsgBox(a);
}

int MsgBox(const QString& message, int dialogType, const QString& title, const Value& font, const Value& size,
           bool bold, const MsgBoxParameters& parameters, int eventId)
{
    MsgBoxArgs a;
    a.message = message;
    a.dialogType = dialogType;
    a.title = title;
    a.font = font;
    a.size = size;
    a.bold = Value(bold);
    a.parameters = parameters;
    a.eventId = eventId;
    return MsgBox(a);
}

MsgBoxPresenter setMsgBoxPresenter(MsgBoxPresenter p)
{
    // The old presenter is moved out before it is overwritten and returned, so that a caller can
    // put it back.
    MsgBoxPresenter old = std::move(presenter());
    presenter() = std::move(p);
    return old;
}

} // namespace ajustor
