#pragma once
// cprogressdialognew: the small floating window that asks the user to wait
// while a long operation blocks the program. No title bar; its caption is
// shown by the Title label.

#include "progresssteps.h"
#include "core/cursor.h"

#include <QWidget>

class QLabel;
class QProgressBar;

namespace ajustor {

class ceditboxcontrol;

class cprogressdialognew : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString OriginalMessage MEMBER OriginalMessage)

public:
    explicit cprogressdialognew(QWidget* parent = nullptr);
    ~cprogressdialognew() override;

    /// One step of the bar with the caller's maximum (0: no bar).
    void showprogress(int maximum);

    /// The window caption, shown by the Title label.
    QString caption() const { return windowTitle(); }
    void setCaption(const QString& caption) { setWindowTitle(caption); }

    QLabel* Title() const { return title_; }
    ceditboxcontrol* Message() const { return message_; }
    QProgressBar* Progress() const { return progress_; }
    QLabel* Image() const { return image_; }
    QLabel* Cimage1() const { return strip_; }
    DataSession& session() { return session_; }

    /// The last non-empty message text given.
    QString OriginalMessage;

    static QString defaultCaption();

protected:
    void changeEvent(QEvent* event) override;

private:
    QLabel* title_ = nullptr;
    ceditboxcontrol* message_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* image_ = nullptr;
    QLabel* strip_ = nullptr;
    ProgressSteps steps_;
    DataSession session_; // the window's own set of open tables
};

} // namespace ajustor
