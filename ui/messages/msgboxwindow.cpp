/*
 * Picks the presenter for each MsgBox request when it arrives, so a box requested before the
 * application context exists still appears.
 */
#include "msgboxwindow.h"

#include "cmsgbox.h"
#include "core/appcontext.h"
#include "core/msgbox.h"
#include "systemmsgbox.h"

namespace ajustor {

int presentMsgBox(const MsgBoxRequest& request) {
    if (AppContext* app = Ajustor()) {
        cmsgbox box(request, app->mainWidget());
        return box.run();
    }
    return showSystemMessageBox(request);
}

void installMsgBoxPresenter() {
    setMsgBoxPresenter(&presentMsgBox);
}

} // namespace ajustor
