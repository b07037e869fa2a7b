#include "ceditboxcontrol.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>

namespace ajustor {

ceditboxcontrol::ceditboxcontrol(QWidget* parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setAcceptRichText(false);
    setAcceptDrops(true);
    refresh();
}

void ceditboxcontrol::refresh()
{
    QString shown = content_.plainText();
    // The last paragraph mark ends the document; it is not an empty line.
    if (shown.endsWith(QChar(13)))
        shown.chop(1);
    shown.replace(QChar(13), QChar(10));
    QTextEdit::setPlainText(shown);
}

void ceditboxcontrol::setTextRTF(const QString& rtf)
{
    content_.setRtf(rtf);
    refresh();
}

void ceditboxcontrol::setText(const QString& text)
{
    content_.setPlainText(text);
    refresh();
}

void ceditboxcontrol::clear()
{
    content_.clear();
    refresh();
}

void ceditboxcontrol::appendline(const QString& text)
{
    content_.appendline(text);
    refresh();
}

void ceditboxcontrol::append(const QString& text)
{
    content_.append(text);
    refresh();
}

QWidget* ceditboxcontrol::dropTarget() const
{
    QWidget* w = window();
    return (w && w != this && w->acceptDrops()) ? w : nullptr;
}

void ceditboxcontrol::dragEnterEvent(QDragEnterEvent* event)
{
    if (QWidget* w = dropTarget())
        QCoreApplication::sendEvent(w, event);
    else
        event->ignore();
}

void ceditboxcontrol::dragMoveEvent(QDragMoveEvent* event)
{
    if (QWidget* w = dropTarget())
        QCoreApplication::sendEvent(w, event);
    else
        event->ignore();
}

void ceditboxcontrol::dropEvent(QDropEvent* event)
{
    if (QWidget* w = dropTarget())
        QCoreApplication::sendEvent(w, event);
    else
        event->ignore();
}

} // namespace ajustor
