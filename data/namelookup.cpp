/*
 * Turns a name into a value by splitting it at the dots and taking the subscripts off the last
 * part. A single part is searched among the published values or, when subscripted, among the
 * published arrays and then the global objects. A longer path picks a root object and walks member
 * by member, with a Node holding the current place, until a value is left. Subscripts may be names
 * themselves, which leads back into lookupName. The shared state is one window provider for the
 * process and a stack of published arrays for each thread.
 */
#include "namelookup.h"

#include "cdata.h"
#include "core/appcontext.h"
#include "core/globalnames.h"
#include "core/published.h"
#include "csqlcommand.h"

#include <QMetaProperty>
#include <QRegularExpression>
#include <limits>
#include <variant>

namespace ajustor {

namespace {

// Built on first use, so a provider can be installed even during static initialization. It starts
// empty, and lookupName tests for that before calling it.
ActiveWindowProvider& activeWindowProvider() {
    static ActiveWindowProvider provider;
    return provider;
}

// Head of a stack of live scopes linked through outer_. Being thread-local, it hides an array
// published on one thread from lookups on another.
thread_local PublishArrayScope* innermostArray = nullptr;

// Where a path walk stands: a plain value, a Qt object, the context, the
// connection manager or the output values.
using Node =
    std::variant<std::monostate, QVariant, QObject*, const AppContext*, const cdata*, const NamedValues*>;

bool same(const QString& a, const char* b) {
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// Declared properties come first, then dynamic ones, then children by object name. The first match
// wins, so a property hides a child of the same name.
Node memberOfObject(QObject* object, const QString& name) {
    if (!object)
        return {};
    const QMetaObject* meta = object->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (name.compare(QLatin1String(p.name()), Qt::CaseInsensitive) == 0) {
            const QVariant v = p.read(object);
            // An object pointer becomes an object node, so the path can go on through it; a null
            // one stays a plain variant.
            if (QObject* child = v.value<QObject*>())
                return child;
            return v;
        }
    }
    for (const QByteArray& dyn : object->dynamicPropertyNames())
        if (name.compare(QString::fromUtf8(dyn), Qt::CaseInsensitive) == 0) {
            const QVariant v = object->property(dyn.constData());
            if (QObject* child = v.value<QObject*>())
                return child;
            return v;
        }
    for (QObject* child : object->children())
        if (child->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return child;
    return {};
}

// The fixed names are tested first and hide equally named properties of an object derived from the
// context.
Node memberOfContext(const AppContext* c, const QString& n) {
    if (same(n, "SystemDir"))
        return QVariant(c->SystemDir);
    if (same(n, "ProgramType"))
        return QVariant(c->ProgramType);
    if (same(n, "SysTempDir"))
        return QVariant(c->SysTempDir);
    if (same(n, "WinTempDir"))
        return QVariant(c->WinTempDir);
    if (same(n, "AppDataDir"))
        return QVariant(c->AppDataDir);
    if (same(n, "WindowsSystemDir"))
        return QVariant(c->WindowsSystemDir);
    if (same(n, "ProductName"))
        return QVariant(c->ProductName);
    if (same(n, "UseDataBase"))
        return QVariant(c->UseDataBase);
    if (same(n, "Server"))
        return QVariant(c->Server);
    if (same(n, "UserName"))
        return QVariant(c->UserName);
    if (same(n, "Password"))
        return QVariant(c->Password);
    if (same(n, "Database"))
        return QVariant(c->Database);
    if (same(n, "IsRemoteSession"))
        return QVariant(c->IsRemoteSession);
    if (same(n, "logerros"))
        return QVariant(c->logerros.text());
    if (same(n, "Initializing"))
        return QVariant(c->Initializing);
    if (same(n, "Data")) {
        // A null manager must end the walk here, because member() dereferences the pointer it is
        // given.
        if (const cdata* d = c->Data())
            return d;
        return {};
    }
    // The main window adds properties of its own.
    if (auto* object = dynamic_cast<QObject*>(const_cast<AppContext*>(c)))
        return memberOfObject(object, n);
    return {};
}

// A plain value has no members: a path that goes on past one gets monostate, and the lookup fails.
Node member(const Node& node, const QString& name) {
    if (auto* const* o = std::get_if<QObject*>(&node))
        return memberOfObject(*o, name);
    if (auto* const* c = std::get_if<const AppContext*>(&node))
        return memberOfContext(*c, name);
    if (auto* const* d = std::get_if<const cdata*>(&node)) {
        // Passed on by address, so that "Ajustor.Data.SQLOutput.total" reaches NamedValues::get
        // with "total" in the next step.
        if (same(name, "SQLOutput"))
            return &(*d)->SQLOutput;
        if (auto v = (*d)->memberValue(name))
            return QVariant::fromValue(*v);
        return {};
    }
    if (auto* const* nv = std::get_if<const NamedValues*>(&node)) {
        if (auto v = (*nv)->get(name))
            return QVariant::fromValue(*v);
    }
    return {};
}

// A path that ends on an object, the context or the output values has no value of its own and
// gives nullopt.
std::optional<Value> nodeValue(const Node& node) {
    if (auto* v = std::get_if<QVariant>(&node))
        return valueFromVariant(*v);
    return std::nullopt;
}

// "a[1, 2]" into "a" and {"1", "2"}; no subscripts when there is no "[".
bool splitSubscripts(const QString& name, QString& base, QStringList& subscripts) {
    const qsizetype open = name.indexOf(QLatin1Char('['));
    if (open < 0) {
        base = name;
        return false;
    }
    base = name.left(open);
    qsizetype close = name.indexOf(QLatin1Char(']'), open);
    // An unclosed bracket runs to the end of the text: "a[1,2" gives the same parts as "a[1,2]".
    // An empty list "a[]" gives one empty subscript, which subscriptValue refuses.
    if (close < 0)
        close = name.size();
    for (const QString& s : name.mid(open + 1, close - open - 1).split(QLatin1Char(',')))
        subscripts.append(s.trimmed());
    return true;
}

std::optional<int> subscriptValue(const QString& s, QObject* window) {
    bool ok = false;
    const int i = s.toInt(&ok);
    if (ok)
        return i;
    // Refusing "[" limits the recursion to one level, since a name without a bracket never comes
    // back to this function.
    if (s.isEmpty() || s.contains(QLatin1Char('[')))
        return std::nullopt;
    const std::optional<Value> v = lookupName(s, window);
    if (!v || !v->isNumeric())
        return std::nullopt;
    const qint64 i64 = v->toInt();
    // Checked before narrowing: 4294967297 would otherwise wrap to 1 and pick a wrong element.
    if (i64 < std::numeric_limits<int>::min() || i64 > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(i64);
}

// Both subscripts are 1-based. With two of them the list is taken as a list of rows, so {2, 3}
// reads list[1] and then its item 2.
std::optional<Value> elementOfList(const QVariantList& list, const QList<int>& idx) {
    if (idx.isEmpty() || idx.size() > 2)
        return std::nullopt;
    const qsizetype r = qsizetype(idx[0]) - 1;
    if (r < 0 || r >= list.size())
        return std::nullopt;
    if (idx.size() == 1)
        return valueFromVariant(list[r]);
    const QVariantList row = list[r].toList();
    const qsizetype c = qsizetype(idx[1]) - 1;
    if (c < 0 || c >= row.size())
        return std::nullopt;
    return valueFromVariant(row[c]);
}

} // namespace

void setActiveWindowProvider(ActiveWindowProvider provider) {
    activeWindowProvider() = std::move(provider);
}

// A column count below 1 is raised to 1, which makes name[i] and name[i,1] the same element. The
// previous head is saved in outer_ before this scope replaces it.
PublishArrayScope::PublishArrayScope(const QString& name, const ValueList& elements, int columns)
    : name_(name), elements_(elements), columns_(qMax(1, columns)), outer_(innermostArray) {
    innermostArray = this;
}

// Scopes must end in reverse order of their creation and on the same thread, or the head would
// point at a destroyed scope.
PublishArrayScope::~PublishArrayScope() {
    innermostArray = outer_;
}

std::optional<Value> lookupName(const QString& rawName, QObject* window) {
    const QString name = rawName.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    QStringList path = name.split(QLatin1Char('.'));
    QString lastBase;
    QStringList subscriptTexts;
    const bool subscripted = splitSubscripts(path.last(), lastBase, subscriptTexts);
    path.last() = lastBase;
    QList<int> subscripts;
    if (subscripted) {
        // The subscripts are resolved before the base name is looked up; one that gives no number
        // fails the whole lookup.
        for (const QString& s : subscriptTexts) {
            const std::optional<int> i = subscriptValue(s, window);
            if (!i)
                return std::nullopt;
            subscripts.append(*i);
        }
    }

    if (path.size() == 1) {
        if (subscripted) {
            // Runs from the innermost scope outwards. The first array of that name decides: a bad
            // index there ends the lookup and does not fall back to an outer array.
            for (PublishArrayScope* s = innermostArray; s; s = s->outer_) {
                if (s->name_.compare(lastBase, Qt::CaseInsensitive) != 0)
                    continue;
                // Stays -1 when the subscripts do not fit. With 3 columns, name[2,3] gives
                // (2-1)*3+(3-1) = 5, the sixth element. The column is checked by itself, because
                // name[1,4] would otherwise land in row 2.
                qsizetype at = -1;
                if (subscripts.size() == 1)
                    at = qsizetype(subscripts[0]) - 1;
                else if (subscripts.size() == 2 && subscripts[1] >= 1 && subscripts[1] <= s->columns_)
                    at = (qsizetype(subscripts[0]) - 1) * s->columns_ + (subscripts[1] - 1);
                if (at < 0 || at >= s->elements_.size())
                    return std::nullopt;
                return s->elements_.at(at);
            }
            if (QObject* object = globalObject(lastBase))
                return elementOfList(object->property("Value").toList(), subscripts);
            return std::nullopt;
        }
        // Published values come first, so one published as "_ROWCOUNT" hides the built-in count.
        if (auto v = findPublished(name))
            return v;
        if (same(name, "_ROWCOUNT"))
            return Value(ROWCOUNT());
        return std::nullopt;
    }

    Node node;
    const QString& first = path.first();
    if (same(first, kCurrentWindowWord)) {
        // A window passed by the caller wins; the provider is asked only when there is none.
        QObject* w = window;
        if (!w && activeWindowProvider())
            w = activeWindowProvider()();
        if (!w)
            return std::nullopt;
        node = w;
    } else if (same(first, "Ajustor")) {
        if (!Ajustor())
            return std::nullopt;
        // The cast makes the node a context rather than an object, so that memberOfContext handles
        // the next part.
        node = static_cast<const AppContext*>(Ajustor());
    } else if (QObject* object = globalObject(first)) {
        node = object;
    } else {
        return std::nullopt;
    }
    for (qsizetype i = 1; i < path.size(); ++i) {
        node = member(node, path.at(i));
        if (std::holds_alternative<std::monostate>(node))
            return std::nullopt;
    }
    if (subscripted) {
        if (auto* v = std::get_if<QVariant>(&node))
            return elementOfList(v->toList(), subscripts);
        return std::nullopt;
    }
    return nodeValue(node);
}

} // namespace ajustor
