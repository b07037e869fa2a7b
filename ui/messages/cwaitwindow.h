#pragma once
// CWaitWindow: the small frameless notice of WaitWindow. Its read-only
// plain-text box `edtResult` shows the message; with the clock on it adds the
// time since the window appeared, read from a monotonic clock at each tick
// (a tick only repaints, so a long blocking call shows its real length).
// The window closes itself when it loses the focus.

#include <QElapsedTimer>
#include <QWidget>

class QPlainTextEdit;
class QTimer;

namespace ajustor {

class CWaitWindow : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString presult MEMBER presult)

public:
    explicit CWaitWindow(QWidget* parent = nullptr);
    ~CWaitWindow() override;

    /// The message without the clock's suffix.
    QString presult;

    /// Text box `edtResult`.
    QPlainTextEdit* edtResult() const { return box_; }
    /// The clock `cTimer`; null until startClock().
    QTimer* cTimer() const { return timer_; }

    /// Colours of the window and of the text box.
    void setColours(const QColor& window, const QColor& box);
    /// Shows `text` and sizes the window to it (the caller centres and shows).
    void setMessage(const QString& text);
    /// Starts counting from now: the box shows presult + " (00:00)" and
    /// renews the suffix every second.
    void startClock();
    /// What the box shows now.
    QString shownText() const;

protected:
    bool event(QEvent* e) override;

private:
    void tick();
    void applyText(const QString& text, bool fit);

    QPlainTextEdit* box_ = nullptr;
    QTimer* timer_ = nullptr;
    QElapsedTimer clock_;
    bool wasActive_ = false;
};

} // namespace ajustor
