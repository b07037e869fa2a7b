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
    /// Width of one character, fractions kept so that long sums stay close
    /// to the drawn width; `character` holds one character (two code units
    /// for a character outside the basic plane).
    virtual double charWidth(QStringView character) const = 0;
    /// Height of one line of text.
    virtual int lineHeight() const = 0;
};

/// The measures of a real font. A tab advances to the next tab stop, as the
/// message area draws it; alone, a tab counts as a whole stop.
class FontTextMetrics : public TextMetrics {
public:
    explicit FontTextMetrics(const QFont& font);
    /// The distance between tab stops: eight spaces of the font.
    int tabStop() const { return tabStop_; }
    int textWidth(const QString& text) const override;
    double charWidth(QStringView character) const override;
    int lineHeight() const override;

private:
    QFontMetrics metrics_;
    QFontMetricsF exact_;
    int tabStop_;
    // Long messages measure the same few characters many times.
    mutable QHash<QString, double> charCache_;
};

} // namespace ajustor
