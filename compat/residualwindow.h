#pragma once
// The residual report's window: the constructs found in the database's
// modules, one per line of the list, and for the current one what to do.

#include "residualscan.h"
#include "ui/framework/cform.h"

namespace ajustor {

class cedit;
class clistbox;

class ResidualWindow : public cform {
    Q_OBJECT
public:
    explicit ResidualWindow(const QList<ResidualFinding>& findings, QWidget* parent = nullptr);

    /// The list line of a finding: object, line and matched text.
    static QString lineOf(const ResidualFinding& finding);
    /// What the advice box shows for a finding.
    static QString adviceOf(const ResidualFinding& finding);

private:
    void showCurrent();

    QList<ResidualFinding> findings_;
    clistbox* list_ = nullptr;
    cedit* advice_ = nullptr;
};

} // namespace ajustor
