/*
 * Collects the connection values from a dialog it knows only by object names and properties.
 * readLoginValues() first finds the page, then all five controls, and reads values only when none
 * is missing, so a caller gets either a full set or the path that failed.
 */
#include "loginvalues.h"

#include "compatibilizer.h"
#include "ui/framework/ccontrol.h"

#include <QComboBox>
#include <QObject>
#include <QVariant>
#include <QWidget>

namespace ajustor {

namespace {

// Each step matches an object name among the children of the one before, in
// any letter case, like the paths of the system's object model.
const QObject* child(const QObject* parent, const QString& name) {
    // findChildren() searches all levels below the parent, so a control inside further containers
    // is found as well. With repeated names the first match wins.
    for (QObject* c : parent->findChildren<QObject*>()) {
        if (c->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return nullptr;
}

QString variantText(const QVariant& v) {
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

// A DisplayValue that exists but is null gives empty text; the combo box and "text" are tried only
// when the property is absent.
QString displayedText(const QObject* control) {
    const QVariant display = control->property("DisplayValue");
    if (display.isValid())
        return variantText(display);
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentText();
    return variantText(control->property("text"));
}

QString valueText(const QObject* control) {
    const QVariant v = control->property("Value");
    if (v.isValid())
        return variantText(v);
    if (const auto* w = qobject_cast<const QWidget*>(control)) {
        // The widget must be the framework control's main one; for any other widget the "text"
        // property is used.
        if (const ccontrol* c = ccontrol::owning(w); c && c->widget() == w) {
            const Value value = c->value();
            return value.isNull() ? QString() : value.toText();
        }
    }
    return variantText(control->property("text"));
}

} // namespace

std::optional<LoginValues> readLoginValues(const QObject* dialog, QString* missing) {
    if (!dialog) {
        if (missing)
            *missing = QStringLiteral("oLogin");
        return std::nullopt;
    }
    const QObject* page = nullptr;
    if (const QObject* frame = child(dialog, QStringLiteral("pgfLogin")))
        page = child(frame, QStringLiteral("pgPrincipal"));
    const QString prefix = QStringLiteral("pgfLogin.pgPrincipal.");
    if (!page) {
        if (missing)
            *missing = QStringLiteral("pgfLogin.pgPrincipal");
        return std::nullopt;
    }
    // The order matters: the reads below address the controls by index, 0 for the server up to 4
    // for the database.
    const char* names[] = {"cmbServer", "cmbAuthentication", "txtUserName", "txtPassword", "cmbDatabase"};
    const QObject* controls[5] = {};
    for (int i = 0; i < 5; ++i) {
        controls[i] = child(page, QString::fromLatin1(names[i]));
        if (!controls[i]) {
            // The full path is reported, for example "pgfLogin.pgPrincipal.txtUserName".
            if (missing)
                *missing = prefix + QString::fromLatin1(names[i]);
            return std::nullopt;
        }
    }
    LoginValues v;
    v.server = trimBlanks(displayedText(controls[0]));
    v.trusted = trimBlanks(valueText(controls[1])) == QLatin1String("2");
    v.userName = trimBlanks(valueText(controls[2]));
    // No fallback to "text" here: without PasswordValue the password is empty.
    v.password = trimBlanks(variantText(controls[3]->property("PasswordValue")));
    v.database = trimBlanks(displayedText(controls[4]));
    return v;
}

} // namespace ajustor
