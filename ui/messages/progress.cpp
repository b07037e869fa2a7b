/*
 * Forwards progress calls to the context's windowsnew, and answers true without doing anything
 * when either of the two is missing.
 */
#include "progress.h"

#include "core/appcontext.h"

namespace ajustor {

bool ShowProgress(const QString& text, int max, const std::optional<QString>& title,
                  const QString& additionalMessage, bool noLog) {
    AppContext* app = Ajustor();
    if (!app || !app->windowsnew())
        return true;
    return app->windowsnew()->showprogress(text, max, title, additionalMessage, noLog);
}

} // namespace ajustor
