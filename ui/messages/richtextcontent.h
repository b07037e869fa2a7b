#pragma once
// The content of the progress window's rich-text box: an RTF document kept as
// the text it stands for, written back in one canonical form that always ends
// with the closing brace and a line end. The box's operations edit that RTF
// text; reading it back then gives the canonical form again.

#include <QString>

namespace ajustor {

class RichTextContent {
public:
    /// The document as RTF: "{\rtf1\ansi\deff0 ...}" followed by CR LF.
    QString rtf() const;
    /// Reads an RTF text. \par and \line are paragraph breaks, \tab a tab,
    /// \{ \} \\ literal characters, \'hh and \uN characters; other control
    /// words and destination groups are skipped, as are raw line ends.
    void setRtf(const QString& rtf);

    /// The text the document shows; paragraphs are separated by carriage
    /// returns, the last paragraph mark included.
    QString plainText() const { return text_; }
    /// Replaces the whole document with a plain text (CR, LF and CR LF all
    /// start a new paragraph). Control characters other than line breaks
    /// and tabs are dropped here and by every other operation: RTF has no
    /// form for them.
    void setPlainText(const QString& text);
    bool isEmpty() const { return text_.isEmpty(); }

    /// The document becomes the empty group "{}".
    void clear();
    /// Drops the closing brace and line end, adds the text (braces and
    /// backslashes escaped) and a paragraph end with a new closing brace.
    void appendline(const QString& text);
    /// As appendline; line breaks become paragraph ends and tabs tabs.
    void append(const QString& text);

    /// Escapes a text for RTF: backslashes and braces, and with
    /// `breaksAndTabs` also line breaks (\par) and tabs (\tab).
    static QString escape(const QString& text, bool breaksAndTabs);

private:
    void appendEscaped(const QString& escaped);
    QString text_;
};

} // namespace ajustor
