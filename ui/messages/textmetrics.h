#pragma once
// Pixel measures of a font, behind an interface so that the message box's
// layout arithmetic runs without a screen.

#include <QChar>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QString>

namespace ajustor {

class TextMetrics {
public:
    virtual ~TextMetrics();
    /// Width of a whole line of text.
    virtual int textWidth(const QString& text) const = 0;
    /// Width of one character; `text` holds one character (two code units
    /// for a character outside the basic plane).
    virtual int charWidth(QStringView character) const = 0;
    /// Height of one line of text.
    virtual int lineHeight() const = 0;
};

/// The measures of a real font.
class FontTextMetrics : public TextMetrics {
public:
    explicit FontTextMetrics(const QFont& font);
    int textWidth(const QString& text) const override;
    int charWidth(QStringView character) const override;
    int lineHeight() const override;

private:
    QFontMetrics metrics_;
    // Long messages measure the same few characters many times.
    mutable QHash<QString, int> charCache_;
};

} // namespace ajustor
