#include "cwindowsnew.h"

#include "ceditboxcontrol.h"
#include "cprogressdialognew.h"
#include "core/appcontext.h"
#include "core/globalnames.h"

#include <QApplication>
#include <QScreen>
#include <QWindow>

namespace ajustor {

namespace {

const QString kName = QStringLiteral("ProgressDialog");

void centre(QWidget* w) {
    QRect area;
    AppContext* app = Ajustor();
    if (app && app->mainWidget() && app->mainWidget()->isVisible())
        area = app->mainWidget()->frameGeometry();
    else if (QScreen* s = QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    if (area.isValid())
        w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
}

} // namespace

cprogressdialognew* cwindowsnew::ProgressDialog() {
    return qobject_cast<cprogressdialognew*>(globalObject(kName));
}

bool cwindowsnew::showprogress(const QString& text, int maximum, const std::optional<QString>& title,
                               const QString& additionalMessage, bool /*noLog: accepted, no effect*/) const {
    // No text at all closes the window.
    if (text.isEmpty() && additionalMessage.isEmpty()) {
        if (cprogressdialognew* open = ProgressDialog())
            delete open;
        clearGlobalObject(kName);
        return true;
    }

    // A new window is painted at once: the caller is about to block the thread.
    cprogressdialognew* dlg = ProgressDialog();
    if (!dlg) {
        AppContext* app = Ajustor();
        dlg = new cprogressdialognew(app ? app->mainWidget() : nullptr);
        setGlobalObject(kName, dlg);
        centre(dlg);
        dlg->show();
        if (!dlg->windowHandle())
            return true;
        dlg->repaint();
        QCoreApplication::processEvents();
    }

    // The events just processed may have closed it.
    dlg = ProgressDialog();
    if (!dlg)
        return true;

    // Text and caption: what is empty keeps what the window has.
    if (!text.isEmpty())
        dlg->OriginalMessage = text;
    const QString useTitle = title ? title->trimmed() : dlg->caption();
    const QString trimmed = text.trimmed();
    const QString useText = trimmed.isEmpty() ? dlg->OriginalMessage : trimmed;
    if (!useTitle.isEmpty())
        dlg->setCaption(useTitle);

    // The main message, then the additional one on a paragraph of its own.
    ceditboxcontrol* box = dlg->Message();
    box->clear();
    box->setText(useText);
    if (!additionalMessage.isEmpty()) {
        if (!box->text().isEmpty())
            box->appendline(QStringLiteral("\r"));
        box->append(additionalMessage);
    }

    // One step of the bar, then paint again before returning.
    dlg->showprogress(maximum);
    dlg->repaint();
    QCoreApplication::processEvents();
    return true;
}

} // namespace ajustor
