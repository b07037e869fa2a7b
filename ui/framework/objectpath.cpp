/*
 * Names objects by the chain of their parents' names and finds them again from such a path.
 * fullObjectPath() builds the path and findByObjectPath() compares against it, so both follow the
 * same rules on which names count and where a path starts. isFormBusy() relies on formOf() to
 * reach the window's property.
 */
#include "objectpath.h"

#include "cform.h"

#include <QApplication>
#include <QWidget>

namespace ajustor {

namespace {
bool namedPart(const QObject* o) {
    const QString n = o->objectName();
    return !n.isEmpty() && !n.startsWith(QLatin1String("qt_"));
}

bool isWindowLevel(const QObject* o) {
    // A cform ends the path even when it is embedded in another window.
    if (qobject_cast<const cform*>(o))
        return true;
    const auto* w = qobject_cast<const QWidget*>(o);
    return w && w->isWindow();
}
} // namespace

QString fullObjectPath(const QObject* object) {
    QStringList parts;
    for (const QObject* o = object; o; o = o->parent()) {
        // The name is added before the window test, so the window's own name opens the path.
        if (namedPart(o))
            parts.prepend(o->objectName());
        if (isWindowLevel(o))
            break;
    }
    return parts.join('.');
}

QWidget* formOf(const QObject* object) {
    // Two passes: a cform at any distance above wins over the plain top-level widget, which is
    // used only when there is no cform.
    for (const QObject* o = object; o; o = o->parent())
        if (auto* f = qobject_cast<const cform*>(o))
            return const_cast<cform*>(f);
    for (const QObject* o = object; o; o = o->parent())
        if (auto* w = qobject_cast<const QWidget*>(o))
            return const_cast<QWidget*>(w)->window();
    return nullptr;
}

QObject* findByObjectPath(const QString& path) {
    const QString wanted = path.trimmed();
    if (wanted.isEmpty())
        return nullptr;
    const QString head = wanted.section('.', 0, 0);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName().compare(head, Qt::CaseInsensitive) != 0)
            continue;
        if (fullObjectPath(top).compare(wanted, Qt::CaseInsensitive) == 0)
            return top;
        const QString last = wanted.section('.', -1);
        for (QObject* child : top->findChildren<QObject*>()) {
            // The last name is compared first, since building the full path walks up the parents
            // for each child.
            if (child->objectName().compare(last, Qt::CaseInsensitive) == 0 &&
                fullObjectPath(child).compare(wanted, Qt::CaseInsensitive) == 0)
                return child;
        }
    }
    return nullptr;
}

Value variantToValue(const QVariant& v) {
    if (const std::optional<Value> value = valueFromVariant(v))
        return *value;
    return v.isValid() && v.canConvert<QString>() ? Value(v.toString()) : Value();
}

bool isFormBusy(const QObject* control) {
    const QWidget* form = formOf(control);
    if (!form)
        return false;
    const QVariant busy = form->property("Processando");
    // A form without the property yields an invalid variant, which fails the type test and reads
    // as not busy.
    return busy.typeId() == QMetaType::Bool && busy.toBool();
}

} // namespace ajustor
