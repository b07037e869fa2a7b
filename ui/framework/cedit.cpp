/*
 * Holds multi-line input to a maximum length, set directly or measured from the text field that
 * ControlSource names; enforceMaxLength() cuts the text whenever it changes or the limit does.
 */
#include "cedit.h"

#include "cform.h"
#include "core/cursor.h"

namespace ajustor {

cedit::cedit(QWidget* parent, const QString& name) : QPlainTextEdit(parent), ccontrol(this, BusyGuard) {
    setObjectName(name);
    watch(viewport());
    connect(this, &QPlainTextEdit::textChanged, this, [this] { enforceMaxLength(); });
}

void cedit::setControlSource(const QString& source) {
    controlSource_ = source;
    const QString table = source.section('.', 0, 0).trimmed();
    const QString field = source.section('.', -1).trimmed();
    if (!source.contains('.') || table.isEmpty() || field.isEmpty())
        return;
    Cursor* cursor = nullptr;
    // The window's own session is searched before the active one.
    if (auto* f = qobject_cast<cform*>(form()))
        cursor = f->dataSession().find(table);
    if (!cursor)
        cursor = DataSession::active().find(table);
    if (!cursor)
        return;
    const Value v = cursor->field(field);
    // Text fields are padded to their width, so the value's length is it.
    if (v.isText() && !v.toText().isEmpty())
        setMaxLength(static_cast<int>(v.toText().size()));
}

void cedit::setMaxLength(int length) {
    maxLength_ = length < 0 ? 0 : length;
    enforceMaxLength();
}

void cedit::enforceMaxLength() {
    if (maxLength_ <= 0)
        return;
    const QString text = toPlainText();
    if (text.size() <= maxLength_)
        return;
    QTextCursor c = textCursor();
    const int at = c.position();
    // setPlainText() would emit textChanged and come back here; it also puts the cursor at the
    // start, so the position is set again below: with limit 5, position 3 stays 3 and 7 becomes 5.
    const QSignalBlocker block(this);
    setPlainText(text.left(maxLength_));
    c = textCursor();
    c.setPosition(at < maxLength_ ? at : maxLength_);
    setTextCursor(c);
}

} // namespace ajustor
