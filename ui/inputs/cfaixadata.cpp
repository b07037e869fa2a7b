/*
 * Joins two date boxes into one range that can be stepped, cleared, stored and restored. The
 * constructor hangs the behaviour on the children's callbacks: a changed box goes through
 * ordered(), which drags the other date along, and through validated(), which stores the pair and
 * updates the clear button. A spinner click goes to step(), which writes the new date and then
 * validates the box, so that it follows the same path as typing. The range has no copy of its own:
 * the two boxes hold the dates, and each method reads them afresh.
 */
#include "cfaixadata.h"

#include "cdatebox.h"
#include "core/msgbox.h"
#include "cspinner.h"
#include "inputrules.h"
#include "properties/propertystore.h"
#include "ui/framework/ccommandbutton.h"
#include "ui/framework/clabel.h"
#include "ui/framework/objectpath.h"

namespace ajustor {

cfaixadata::cfaixadata(QWidget* parent, const QString& name)
    : QFrame(parent), ccontrol(this, Groups | ChangeDetection) {
    setObjectName(name);
    setFrameShape(QFrame::NoFrame);
    setProperty("SaveRetrieveValueAuto", false);
    startCaption_ = new clabel(this, QStringLiteral("lblDataInicial"), QStringLiteral("Data inicial"));
    start_ = new cdatebox(this, QStringLiteral("txtDataInicial"));
    startStep_ = new cstepspinner(this, QStringLiteral("spnDataInicial"));
    endCaption_ = new clabel(this, QStringLiteral("lblDataFinal"), QStringLiteral("Data final"));
    end_ = new cdatebox(this, QStringLiteral("txtDataFinal"));
    endStep_ = new cstepspinner(this, QStringLiteral("spnDataFinal"));
    clear_ = new ccommandbutton(this, QStringLiteral("cmdLimpa"), QStringLiteral("L"));

    startCaption_->setGeometry(0, 0, 96, 16);
    start_->setGeometry(0, 16, 86, 22);
    startStep_->setGeometry(86, 16, 18, 22);
    endCaption_->setGeometry(110, 0, 96, 16);
    end_->setGeometry(110, 16, 86, 22);
    endStep_->setGeometry(196, 16, 18, 22);
    clear_->setGeometry(218, 16, 22, 22);
    resize(242, 40);
    clear_->setEnabled(false);

    start_->onValidate = [this] { validated(); };
    end_->onValidate = [this] { validated(); };
    // The flag names the box that was edited, which is the one that keeps its date when the two
    // are out of order. Returning true means the order rule adjusts dates but does not refuse one.
    start_->on.ProgrammerValid = [this] {
        ordered(true);
        return true;
    };
    end_->on.ProgrammerValid = [this] {
        ordered(false);
        return true;
    };
    // Each spinner also hands over the opposite box, whose date is the first choice when its own
    // box is empty.
    startStep_->onStep = [this](int s) { step(start_, s, end_); };
    endStep_->onStep = [this](int s) { step(end_, s, start_); };
    clear_->on.Click = [this] { clear(); };
}

// A repeated call leaves the dates alone. The clear button is set after the base Init because the
// restore may have just filled the boxes.
bool cfaixadata::Init() {
    if (isInitialized())
        return true;
    const bool ok = ccontrol::Init(); // restores the dates when SaveRetrieveValueAuto is set
    clear_->setEnabled(start_->date().isValid() || end_->date().isValid());
    return ok;
}

void cfaixadata::validated() {
    if (SaveRetrieveValueAuto())
        SaveRetrieveValue(QStringLiteral("S"));
    clear_->setEnabled(start_->date().isValid() || end_->date().isValid());
}

// Works on copies and writes both back. With start 10/05/2024 just entered and end 03/05/2024, the
// end becomes 10/05/2024; had the end been edited, the start would become 03/05/2024.
void cfaixadata::ordered(bool startChanged) {
    QDate s = start_->date(), e = end_->date();
    keepRangeOrdered(s, e, startChanged);
    start_->setDate(s);
    end_->setDate(e);
}

void cfaixadata::step(cdatebox* box, int stepBy, cdatebox* other) {
    box->setDate(stepRangeDate(box->date(), stepBy, other->date(), QDate::currentDate()));
    // As a leave of the box: stored, clear button, order.
    box->OldValue = Value(false);
    box->Valid();
}

void cfaixadata::clear() {
    if (!start_->date().isValid() && !end_->date().isValid())
        return;
    if (MsgBox(QStringLiteral("Você tem certeza que deseja limpar as datas?"), 4 + 32 + 256,
               QStringLiteral("Atenção")) != IDYES)
        return;
    // Both boxes are emptied before either is validated, so the handlers work on two empty dates
    // and not on a half-cleared range.
    start_->setDate(QDate());
    end_->setDate(QDate());
    start_->Valid();
    end_->Valid();
}

QString cfaixadata::keyOf(const cdatebox* box) const {
    return fullObjectPath(box).trimmed().toLower();
}

bool cfaixadata::SaveRetrieveValue(const QString& saveRetrieve) {
    // Dates travel as day/month/year text whatever the workstation's order.
    const QString window = fullObjectPath(form()).trimmed().toLower();
    if (saveRetrieve == QLatin1String("S")) {
        // The end date is saved even when saving the start failed; the result is true only if both
        // went through.
        const bool a = SaveProperty(window, keyOf(start_), Value(dayMonthYear(start_->date())), storeKind());
        const bool b = SaveProperty(window, keyOf(end_), Value(dayMonthYear(end_->date())), storeKind());
        return a && b;
    }
    if (saveRetrieve == QLatin1String("R")) {
        for (cdatebox* box : {start_, end_}) {
            Value v(box->text());
            if (!RetrieveProperty(window, keyOf(box), v, storeKind()))
                return false;
            // A stored text that is no date empties the box. The boxes are restored in turn, so a
            // failed read of the end leaves the start already restored.
            box->setDate(parseDayMonthYear(v.toText()).value_or(QDate()));
        }
        return true;
    }
    return true;
}

// A form status of "P" disables the range and another status enables it; without that property the
// present state stays. The children are then set explicitly, so after the container is enabled
// again Refresh must run for them to follow.
void cfaixadata::Refresh() {
    if (const QWidget* f = form(); f && f != this && f->property("Status").isValid())
        setEnabled(f->property("Status").toString().trimmed() != QLatin1String("P"));
    for (QWidget* w :
         std::initializer_list<QWidget*>{startCaption_, endCaption_, start_, end_, startStep_, endStep_})
        w->setEnabled(isEnabled());
    clear_->setEnabled(isEnabled() && (start_->date().isValid() || end_->date().isValid()));
    ccontrol::Refresh();
}

} // namespace ajustor
