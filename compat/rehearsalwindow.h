#pragma once
// The rehearsal's window: the modules a run would touch, one per row with
// what would become of it, and for the current one its text as it is and as
// the run would write it, side by side, with the changes marked.

#include "rehearsalpanes.h"
#include "rehearsedobject.h"
#include "ui/framework/cform.h"

#include <QColor>

class QTreeWidget;

namespace ajustor {

class cedit;

class RehearsalWindow : public cform {
    Q_OBJECT
public:
    explicit RehearsalWindow(const RehearsalResult& result, QWidget* parent = nullptr);

    /// The background of changed characters, and of a whole changed,
    /// removed or added line (lighter).
    static QColor removedCharacters();
    static QColor addedCharacters();
    static QColor changedLine();

private:
    void showCurrent();
    void showPanes(const SideBySidePanes& panes);

    RehearsalResult result_;
    QTreeWidget* list_ = nullptr;
    cedit* original_ = nullptr;
    cedit* rewritten_ = nullptr;
    cedit* outcome_ = nullptr;
};

} // namespace ajustor
