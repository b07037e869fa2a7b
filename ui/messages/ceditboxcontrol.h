#pragma once
// ceditboxcontrol: a read-only rich-text box whose content is an RTF
// document (RichTextContent); it shows the document's text.

#include "richtextcontent.h"

#include <QTextEdit>

namespace ajustor {

class ceditboxcontrol : public QTextEdit {
    Q_OBJECT
    Q_PROPERTY(QString TextRTF READ TextRTF WRITE setTextRTF)

public:
    explicit ceditboxcontrol(QWidget* parent = nullptr);

    QString TextRTF() const { return content_.rtf(); }
    void setTextRTF(const QString& rtf);
    /// The document's plain text (paragraphs separated by carriage returns).
    QString text() const { return content_.plainText(); }
    void setText(const QString& text);

    void clear();
    void appendline(const QString& text);
    void append(const QString& text);

protected:
    // A drop on the box belongs to the window that holds it, when that window takes drops.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void refresh();
    RichTextContent content_;
};

} // namespace ajustor
