/*
 * Lists the findings and shows, below the list, what to do about the selected one. The constructor
 * copies the findings and adds one line for each in the same order, so a list row is also an index
 * into findings_, and showCurrent() relies on that. Sorting or filtering the list alone would show
 * the wrong advice.
 */
#include "residualwindow.h"

#include "ui/framework/cedit.h"
#include "ui/framework/clistbox.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ajustor {

ResidualWindow::ResidualWindow(const QList<ResidualFinding>& findings, QWidget* parent)
    : cform(QStringLiteral("frmPendencias"), parent, Qt::Window), findings_(findings) {
    setWindowTitle(QStringLiteral("Pendências de Compatibilidade"));
    // Closing the window deletes it, so it must be created with new, and a pointer kept elsewhere
    // dangles after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* root = new QVBoxLayout(this);
    root->addWidget(new QLabel(QStringLiteral("Construções que o SQL Server 2012 não aceita"), this));
    list_ = new clistbox(this, QStringLiteral("lstPendencias"));
    for (const ResidualFinding& f : findings_)
        list_->addItem(lineOf(f));
    root->addWidget(list_, 3);
    root->addWidget(new QLabel(QStringLiteral("O que fazer"), this));
    advice_ = new cedit(this, QStringLiteral("edtOrientacao"));
    advice_->setReadOnly(true);
    root->addWidget(advice_, 1);
    connect(list_, &QListWidget::currentRowChanged, this, [this] { showCurrent(); });
    resize(720, 420);
    if (!findings_.isEmpty())
        list_->setCurrentRow(0);
    // Needed for an empty list: no row gets selected there, so no signal would bring the text for
    // zero findings.
    showCurrent();
}

QString ResidualWindow::lineOf(const ResidualFinding& f) {
    return f.schema + QLatin1Char('.') + f.name + QStringLiteral(", linha ") + QString::number(f.line) +
           QStringLiteral(": ") + f.matched.simplified();
}

QString ResidualWindow::adviceOf(const ResidualFinding& f) {
    return residualTitle(f.construct) + QStringLiteral(". ") + residualAdvice(f.construct);
}

void ResidualWindow::showCurrent() {
    const int row = list_->currentRow();
    if (findings_.isEmpty())
        advice_->setPlainText(QStringLiteral("Nenhuma pendência encontrada."));
    else if (row >= 0 && row < findings_.size())
        advice_->setPlainText(adviceOf(findings_[row]));
    else
        advice_->clear();
}

} // namespace ajustor
