#pragma once
// cmsgbox: the program's own modal message window. It lays itself out to the
// text (MsgBoxLayout), shows one to three buttons, an icon and a default
// button, can lock the keyboard against a stray Enter (negative dialog
// type), and copies its whole content with Ctrl+C / Ctrl+Insert.

#include "msgboxlayout.h"

#include <QDialog>
#include <QFont>
#include <QPointer>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace ajustor {

struct MsgBoxRequest;

class cmsgbox : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int ReturnValue READ ReturnValue)
    Q_PROPERTY(bool pInit READ pInit)
    Q_PROPERTY(bool pLiberado READ pLiberado)
    Q_PROPERTY(bool pMouse READ pMouse)
    Q_PROPERTY(int LenMessage READ LenMessage)

public:
    /// Builds and lays out the window (hidden). `eventId` is accepted and
    /// not used.
    cmsgbox(const QString& message, int dialogType, const QString& title, const std::optional<QString>& font,
            const std::optional<double>& size, bool bold, int eventId, QWidget* parent = nullptr);
    explicit cmsgbox(const MsgBoxRequest& request, QWidget* parent = nullptr);
    ~cmsgbox() override;

    /// Shows the window modally and gives back the chosen result code.
    int run();

    /// The result code; 0 until a button sets it.
    int ReturnValue() const { return returnValue_; }
    bool pInit() const { return pInit_; }
    bool pLiberado() const { return pLiberado_; }
    bool pMouse() const { return pMouse_; }
    int LenMessage() const { return lenMessage_; }
    QPushButton* DefaultButton() const { return defaultButton_; }
    int eventId() const { return eventId_; }

    /// The seven-line text that the copy keys put on the clipboard.
    QString copyText() const;
    /// The message as displayed, lines joined by carriage returns.
    QString displayedMessage() const { return layout_.displayText; }
    const MsgBoxLayoutResult& layoutResult() const { return layout_; }
    /// The message area's font when the caller names none.
    static QFont designedFont();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void setUp(QString message, int dialogType, const QString& title, const std::optional<QString>& font,
               const std::optional<double>& size, bool bold);
    bool handleKey(QObject* watched, QKeyEvent* event);
    bool mayFocusButtons() const { return pInit_ || pLiberado_ || pMouse_; }
    void applyFocusRules();
    void release();
    void choose(int index);
    int buttonIndex(const QObject* o) const;

    QLabel* imgIcon_ = nullptr;
    QPlainTextEdit* edtMessage_ = nullptr;
    QPushButton* buttons_[3] = {nullptr, nullptr, nullptr};
    QPushButton* pbInvisible_ = nullptr;
    QPushButton* defaultButton_ = nullptr;
    QList<int> results_;
    QStringList captions_;
    MsgBoxLayoutResult layout_;
    int returnValue_ = 0;
    int eventId_ = 0;
    int lenMessage_ = 0;
    bool pInit_ = true;
    bool pLiberado_ = true;
    bool pMouse_ = false;
    bool closing_ = false;
};

} // namespace ajustor
