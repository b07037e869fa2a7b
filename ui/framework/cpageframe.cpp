/*
 * Keeps track of which tab was left last and, while the window is busy, turns a page change back
 * to the page named by the frame's Pagina property. Every change arrives through pageChanged, and
 * page numbers are 1-based where QTabWidget indexes start at 0.
 */
#include "cpageframe.h"

#include "cform.h"
#include "objectpath.h"

namespace ajustor {

cpage::cpage(QWidget* parent, const QString& name) : QWidget(parent) {
    setObjectName(name);
}

int cpage::pageNumber() const {
    // QTabWidget holds its pages in an inner stacked widget, so the frame is not the direct
    // parent.
    for (QWidget* p = parentWidget(); p; p = p->parentWidget())
        if (auto* frame = qobject_cast<cpageframe*>(p))
            return frame->indexOf(const_cast<cpage*>(this)) + 1;
    return 0;
}

cpageframe::cpageframe(QWidget* parent, const QString& name) : QTabWidget(parent) {
    setObjectName(name);
    connect(this, &QTabWidget::currentChanged, this, &cpageframe::pageChanged);
}

cpage* cpageframe::addPage(const QString& caption, const QString& name) {
    auto* p = new cpage(this, name.isEmpty() ? QStringLiteral("Page%1").arg(count() + 1) : name);
    addTab(p, caption);
    return p;
}

cpage* cpageframe::page(int number) const {
    // A number out of range gives nullptr, since widget() returns null for a bad index.
    return qobject_cast<cpage*>(widget(number - 1));
}

void cpageframe::setActivePage(int number) {
    setCurrentIndex(number - 1);
}

void cpageframe::pageChanged(int index) {
    if (current_ >= 0 && current_ != index)
        UltimaAtiva = current_ + 1;
    current_ = index;
    if (sendingBack_ || index < 0 || !isFormBusy(this))
        return;
    const QVariant back = property("Pagina");
    if (back.isValid()) {
        bool ok = false;
        const int number = back.toInt(&ok);
        if (ok && number >= 1 && number <= count() && number - 1 != index) {
            // setCurrentIndex re-enters pageChanged at once; the flag lets that inner call update
            // current_ and UltimaAtiva but stops it from redirecting or refreshing again.
            sendingBack_ = true;
            setCurrentIndex(number - 1);
            sendingBack_ = false;
        }
    }
    if (auto* f = qobject_cast<cform*>(formOf(this)))
        f->Refresh();
}

} // namespace ajustor
