/*
 * Opens windows by name from a table of factories. Both Execute functions share one opening step,
 * which checks the window's file and its factory, builds the window and publishes its form object
 * under the global name before the window is shown.
 */
#include "formregistry.h"

#include "appcontext.h"
#include "globalnames.h"
#include "msgbox.h"

#include <QFileInfo>
#include <QHash>

namespace ajustor {

ExecutableForm::~ExecutableForm() = default;

namespace {

QHash<QString, FormFactory>& factories()
{
    // Built on first use, so registrations made during static initialisation find it ready.
    static QHash<QString, FormFactory> f;
    return f;
}

ExecutableForm* openForm(const QString& name, const ValueList& args)
{
    const QString file = formFilePath(name);
    const auto it = factories().constFind(name.trimmed().toLower());
    if (!QFileInfo::exists(file) || it == factories().constEnd()) {
        MsgBox(QStringLiteral("O arquivo ") + file + QStringLiteral(" não existe."), 16, QStringLiteral("Atenção"));
        return nullptr;
    }
    // A factory may return null; the callers then report false without a message.
    ExecutableForm* form = (*it)(args);
    if (form)
        setGlobalObject(name, form->formObject());
    return form;
}

} // namespace

void registerForm(const QString& name, FormFactory factory) { factories().insert(name.trimmed().toLower(), std::move(factory)); }

QString formFilePath(const QString& name)
{
    // SystemDir is joined as it stands, so it must end with a separator.
    const QString dir = Ajustor() ? Ajustor()->SystemDir : QString();
    return dir + QStringLiteral("Forms/") + name;
}

bool ExecuteForm(const QString& name, const ValueList& args)
{
    ExecutableForm* form = openForm(name, args);
    if (!form)
        return false;
    form->showForm();
    return true;
}

Value ExecuteFormModal(const QString& name, const ValueList& args)
{
    ExecutableForm* form = openForm(name, args);
    if (!form)
        return Value(false);
    return form->showFormModal();
}

} // namespace ajustor
