#pragma once
// cfaixadata: a date range: start and end date boxes that stay ordered, a
// day spinner beside each, and the clear button "L".

#include "ui/framework/ccontrol.h"

#include <QDate>
#include <QFrame>

namespace ajustor {

class cdatebox;
class clabel;
class ccommandbutton;
class cstepspinner;

class cfaixadata : public QFrame, public ccontrol {
    Q_OBJECT
public:
    explicit cfaixadata(QWidget* parent = nullptr, const QString& name = QString());

    cdatebox* txtDataInicial() const { return start_; }
    cdatebox* txtDataFinal() const { return end_; }
    cstepspinner* spnDataInicial() const { return startStep_; }
    cstepspinner* spnDataFinal() const { return endStep_; }
    ccommandbutton* cmdLimpa() const { return clear_; }

    /// Each date as day/month/year text under the window's and the date
    /// box's paths in lower case.
    bool SaveRetrieveValue(const QString& saveRetrieve) override;
    bool Init() override;
    void Refresh() override;

private:
    void validated();
    void ordered(bool startChanged);
    void step(cdatebox* box, int step, cdatebox* other);
    void clear();
    QString keyOf(const cdatebox* box) const;

    clabel* startCaption_ = nullptr;
    clabel* endCaption_ = nullptr;
    cdatebox* start_ = nullptr;
    cdatebox* end_ = nullptr;
    cstepspinner* startStep_ = nullptr;
    cstepspinner* endStep_ = nullptr;
    ccommandbutton* clear_ = nullptr;
};

} // namespace ajustor
