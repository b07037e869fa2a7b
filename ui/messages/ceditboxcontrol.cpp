#include "ceditboxcontrol.h"

#include <QDragEnterEvent>
#include <QDropEvent>

namespace ajustor {

ceditboxcontrol::ceditboxcontrol(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    setAcceptRichText(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true); // read-only boxes refuse drops on their viewport
    refresh();
}

void ceditboxcontrol::refresh() {
    QString shown = content_.plainText();
    // The last paragraph mark ends the document; it is not an empty line.
    if (shown.endsWith(QChar(13)))
        shown.chop(1);
    shown.replace(QChar(13), QChar(10));
    QTextEdit::setPlainText(shown);
}

void ceditboxcontrol::setTextRTF(const QString& rtf) {
    content_.setRtf(rtf);
    refresh();
}

void ceditboxcontrol::setText(const QString& text) {
    content_.setPlainText(text);
    refresh();
}

void ceditboxcontrol::clear() {
    content_.clear();
    refresh();
}

void ceditboxcontrol::appendline(const QString& text) {
    content_.appendline(text);
    refresh();
}

void ceditboxcontrol::append(const QString& text) {
    content_.append(text);
    refresh();
}

// Left unaccepted, a drag travels on to the containers and reaches the
// window when that window takes drops; the box itself never takes one.
void ceditboxcontrol::dragEnterEvent(QDragEnterEvent* event) {
    event->ignore();
}

void ceditboxcontrol::dragMoveEvent(QDragMoveEvent* event) {
    event->ignore();
}

void ceditboxcontrol::dropEvent(QDropEvent* event) {
    event->ignore();
}

} // namespace ajustor
