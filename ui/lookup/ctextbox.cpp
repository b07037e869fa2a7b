/*
 * Runs a text box through its visit: When() remembers the value in OldValue, and Valid() compares
 * against it to decide whether the leave needs a database lookup, the programmer's check, or
 * neither. A lookup runs its statement into a temporary cursor, lets the user choose when several
 * rows match, and spreads the chosen row over the box and its sibling controls. Setting OldValue
 * to a boolean makes the next comparison with text fail, which forces validation. Password mode
 * takes a separate path, where the box shows a placeholder and the real text lives in
 * passwordValue_.
 */
#include "ctextbox.h"

#include "data/sqlexec.h"
#include "core/cursor.h"
#include "core/msgbox.h"
#include "core/published.h"
#include "core/stringbuffer.h"
#include "properties/propertystore.h"
#include "ui/framework/objectpath.h"
#include "autolist.h"
#include "validationlist.h"

#include <QKeyEvent>

namespace ajustor {

namespace {

const char* const kValidCursor = "curValidTmp";
const QColor kGrey(128, 128, 128);

// A missing form or an undefined property counts as false.
bool formFlag(const QWidget* form, const char* name) {
    return form && form->property(name).isValid() && form->property(name).toBool();
}

// A key press that edits the text (a character, or a deletion).
bool isEditingKey(const QKeyEvent* e) {
    // Shortcuts such as Ctrl+C must not empty a password box that shows its placeholder.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete)
        return true;
    const QString t = e->text();
    return !t.isEmpty() && t[0].isPrint();
}

} // namespace

QString ctextbox::emptyPasswordPlaceholder() {
    return QStringLiteral("(em branco)");
}
QString ctextbox::typedPasswordPlaceholder() {
    return QStringLiteral("(senha digitada)");
}

ctextbox::ctextbox(QWidget* parent, const QString& name)
    : QLineEdit(parent), ccontrol(this, BusyGuard | Groups | ModeRule | AdvanceOnEnter) {
    if (!name.isEmpty())
        setObjectName(name);
    // textEdited comes from the user's edits and not from setText(), so placeholders and looked-up
    // values written by the code start no list query.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (AutoList)
            autoList().edited();
    });
}

AutoList& ctextbox::autoList() {
    if (!autoList_)
        autoList_ = new ajustor::AutoList(this);
    return *autoList_;
}

bool ctextbox::KeyPress(int key, Qt::KeyboardModifiers modifiers) {
    if (AutoList && autoList().keyPress(key, modifiers))
        return true;
    return ccontrol::KeyPress(key, modifiers);
}

ctextbox::~ctextbox() {
    wipeShared(passwordValue_);
    // Before typing starts the box holds just the placeholder, so its characters need wiping only
    // when Digitou is set.
    if (passwordMode_ && Digitou)
        wipeShared(text());
}

void ctextbox::keepPassword(const QString& password) {
    const QString boxText = text();
    if (passwordMode_ && !password.isEmpty() && password.constData() == boxText.constData()) {
        // The box's own characters: kept as a copy of their own and wiped in
        // the box before the placeholder shows, since in plain view the line
        // edit would copy them for display, a copy no one could wipe.
        keepPassword(QString(password.constData(), password.size()));
        wipeShared(boxText);
        return;
    }
    // When both strings share one buffer, wiping the old one would destroy the password about to
    // be stored.
    if (passwordValue_.constData() != password.constData())
        wipeShared(passwordValue_);
    passwordValue_ = password;
}

bool ctextbox::Init() {
    if (isInitialized())
        return true;
    // Groups first (the base), then the stored value, then password mode.
    bool ok = ccontrol::Init();
    if (SaveRetrieveValueAuto() && !SaveRetrieveValue(QStringLiteral("R")))
        ok = false;
    if (passwordMode_) {
        // The designed look, restored whenever the placeholder shows.
        designedPalette_ = palette();
        designedFont_ = font();
        Digitou = false;
        setEchoMode(QLineEdit::Normal);
        // The text present by now, stored or designed, becomes the password and gives way to the
        // placeholder.
        setPasswordValue(text());
    }
    return ok;
}

// Called whenever the box must stop showing typed characters. The echo mode goes back to normal so
// that the placeholder is readable, and grey is set on a copy of the designed palette, which
// startMaskedTyping() later restores. A disabled box shows nothing at all.
void ctextbox::showPlaceholder() {
    setEchoMode(QLineEdit::Normal);
    setFont(designedFont_);
    QPalette p = designedPalette_;
    p.setColor(QPalette::Text, kGrey);
    setPalette(p);
    if (!isEnabled())
        setText(QString());
    else
        setText(passwordValue_.isEmpty() ? emptyPasswordPlaceholder() : typedPasswordPlaceholder());
}

void ctextbox::setPasswordValue(const QString& password) {
    keepPassword(password);
    if (passwordMode_)
        showPlaceholder();
}

void ctextbox::startMaskedTyping() {
    // A password is always typed anew: the box is emptied and the keystroke
    // that started the edit becomes its first character. The mask is the
    // style's password character (a font of this system has it), not a
    // symbol-font glyph.
    setPalette(designedPalette_);
    setFont(designedFont_);
    setEchoMode(QLineEdit::Password);
    Digitou = true;
    clear();
}

void ctextbox::keyPressEvent(QKeyEvent* event) {
    // Must come before the base handler: startMaskedTyping() clears the box, and would otherwise
    // remove the character just typed.
    if (passwordMode_ && !Digitou && hasFocus() && isEditingKey(event))
        startMaskedTyping();
    QLineEdit::keyPressEvent(event);
}

void ctextbox::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    // The placeholder depends on the enabled state, so it is chosen again here; a password being
    // typed is left alone.
    if (passwordMode_ && event->type() == QEvent::EnabledChange && !Digitou)
        showPlaceholder();
}

void ctextbox::setControlSource(const QString& source) {
    controlSource_ = source;
    const QString s = source.trimmed();
    if (s.count('.') != 1)
        return;
    // The cursor must already be open for a limit to be set; otherwise just the binding is kept.
    const Cursor* cursor = DataSession::active().find(s.section('.', 0, 0));
    if (!cursor)
        return;
    const Value field = cursor->field(s.section('.', 1, 1));
    // The limit is the length of the field's present value: one of 30 characters, blanks included,
    // allows 30. An empty value leaves the limit as it was.
    if (field.isText() && !field.toText().isEmpty())
        setMaxLength(static_cast<int>(field.toText().size()));
}

Value ctextbox::value() const {
    // The flag, not the text, tells null, so the dashes shown by setValue() are not returned as a
    // value.
    if (null_)
        return Value();
    return Value(text());
}

void ctextbox::setValue(const Value& v) {
    null_ = v.isNull();
    setText(null_ ? nullText() : v.toText());
}

Value ctextbox::comparableValue() const {
    const Value v = value();
    return v.isText() ? Value(v.toText().trimmed()) : v;
}

bool ctextbox::When() {
    if (isBusy())
        return false;
    // Comes before the handler, so on.When already sees the OldValue of this visit.
    resumeVisit();
    if (on.When && !on.When())
        return false;
    if (AutoList)
        autoList().entered();
    return true;
}

void ctextbox::resumeVisit() {
    if (passwordMode_)
        Digitou = false;
    // After a refusal OldValue holds the boolean set by Valid(). Keeping it makes the refused text
    // count as changed, so leaving again without an edit validates it again. The mark lasts for
    // one entry and is cleared below.
    if (!Validou)
        OldValue = value();
    Validou = false;
    Retorno = Value(true);
}

void ctextbox::GotFocus() {
    if (!passwordMode_)
        selectAll();
    if (AutoList)
        autoList().gotFocus();
    ccontrol::GotFocus();
}

void ctextbox::LostFocus() {
    Retorno = Value(true);
    ccontrol::LostFocus();
}

bool ctextbox::ProgrammerValid() {
    return on.ProgrammerValid ? on.ProgrammerValid() : true;
}

// Text is compared without outer blanks, so "AB " equals "AB". A null on either side, or a
// different kind of value, counts as changed; the boolean put into OldValue relies on this.
bool ctextbox::isUnchanged() const {
    const Value v = value();
    if (v.isNull() || OldValue.isNull() || v.kind() != OldValue.kind())
        return false;
    if (!v.isText())
        return v == OldValue;
    return v.toText().trimmed() == OldValue.toText().trimmed();
}

Value ctextbox::passwordLeave() {
    const bool typed = Digitou;
    // The typed text has to be stored before showPlaceholder() overwrites it. Without typing, the
    // earlier password stays and ProgrammerValid() is not called.
    if (typed)
        keepPassword(text());
    Digitou = false;
    showPlaceholder();
    if (typed)
        ProgrammerValid();
    // The leave ends with 1 whatever ProgrammerValid() answered.
    return Value(1);
}

// Empties the siblings named in ShowObjects when the box itself was emptied, so that they do not
// keep showing data of the former value. Text controls get an empty string, others null, and those
// already null are left untouched.
void ctextbox::clearShowObjects() {
    QWidget* container = parentWidget();
    if (!container)
        return;
    for (const QString& raw : ShowObjects.split(';', Qt::SkipEmptyParts)) {
        const QString name = raw.trimmed();
        for (QWidget* w : container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (w->objectName().compare(name, Qt::CaseInsensitive) != 0)
                continue;
            ccontrol* c = ccontrol::owning(w);
            // Skips widgets that are merely an inner part of a larger control.
            if (!c || c->widget() != w || c->value().isNull())
                continue;
            const Value v = c->value();
            c->setValue(v.isText() ? Value(QString()) : Value());
            c->Refresh();
        }
    }
}

// Hands the current row out by position: the first name takes the first column, and so on. The box
// is put in front when the list does not name it, so "txtName;txtCity" on a box txtCode gives
// txtCode column 1, txtName column 2 and txtCity column 3.
void ctextbox::fillShowObjects(const Cursor& cursor) {
    QStringList names;
    const QString list = QString(ShowObjects).remove(' ');
    for (const QString& n : list.split(';', Qt::SkipEmptyParts))
        names << n;
    if (names.isEmpty())
        names << objectName();
    if (!names.contains(objectName(), Qt::CaseInsensitive))
        names.prepend(objectName());

    QWidget* container = parentWidget();
    int n = 0;
    for (const QString& name : names) {
        // Counted before the name is resolved, so a name without a control still uses up its
        // column and the later ones stay aligned.
        ++n;
        if (n > cursor.columnCount())
            break;
        QWidget* target = nullptr;
        if (name.compare(objectName(), Qt::CaseInsensitive) == 0)
            target = this;
        else if (container)
            for (QWidget* w : container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                if (w->objectName().compare(name, Qt::CaseInsensitive) == 0)
                    target = w;
        ccontrol* c = target ? ccontrol::owning(target) : nullptr;
        if (!c || c->widget() != target)
            continue;
        const Value v = cursor.valueAt(cursor.currentRow(), n - 1);
        const QString source = target->property("ControlSource").toString().trimmed();
        bool written = false;
        // A target bound to cursor.field gets the value through the field; its own value is set
        // directly only when that write did not happen.
        if (source.count('.') == 1) {
            if (Cursor* bound = DataSession::active().find(source.section('.', 0, 0));
                bound && bound->hasField(source.section('.', 1, 1)))
                written = bound->setField(source.section('.', 1, 1), v);
        }
        if (!written)
            c->setValue(v);
        c->Refresh();
    }
}

// Gathers the box's settings for the free function of the same name. The search text is kept in
// lastSearchValue_ because the caller must publish it as varValue when it runs the statement.
QString ctextbox::BindParameters(const std::optional<QString>& templateText, bool bNoFilter, bool bAutoList) {
    StatementBuilderInput in;
    in.templateText = templateText;
    in.bNoFilter = bNoFilter;
    in.bAutoList = bAutoList;
    in.boxText = text();
    in.SQLStatement = SQLStatement;
    in.AutoListSQLStatement = AutoListSQLStatement;
    in.AutoListTabelaColuna = AutoListTabelaColuna;
    in.controlSource = controlSource_;
    in.ValidMaxRecords = ValidMaxRecords;
    in.AutoListMaxRecords = AutoListMaxRecords;
    const BoundStatement b = ajustor::BindParameters(in);
    lastSearchValue_ = b.varValue;
    return b.statement;
}

// Searches the typed text and, on success, fills the controls from the row found. A failed query
// ends the leave with false; no row, a cancelled list or a missing statement ends it with 0.
std::optional<Value> ctextbox::validationLookup() {
    setText(text().trimmed());
    const QString statement = BindParameters(ValidSQLStatement, false, false);
    if (statement.isEmpty())
        return Value(0);
    // The wildcard has served its purpose in BindParameters(); from here the plain text is needed
    // for comparison with the rows.
    setText(QString(text()).remove('%'));

    DataSession& session = DataSession::active();
    const Cursor* before = session.current();
    const QString previous = before ? before->alias() : QString();
    bool ok = false;
    {
        // The searched text reaches the server only as a parameter.
        PublishScope scope{{QStringLiteral("varValue"), Value(lastSearchValue_)}};
        ok = SQLSelect(statement, QString::fromLatin1(kValidCursor),
                       QString::fromUtf8("Erro montando o cursor de validação."));
    }
    if (!ok)
        return Value(false);
    // A list request replaced the text by a search pattern, so the text from before it is put
    // back.
    if (listRequested_ && ValueOrig.isText())
        setText(ValueOrig.toText());
    listRequested_ = false;

    Cursor* cursor = session.find(QString::fromLatin1(kValidCursor));
    if (!cursor || cursor->rowCount() == 0) {
        session.close(QString::fromLatin1(kValidCursor));
        setText(QString());
        MsgBox(QString::fromUtf8("Valor não encontrado."), 64, QString::fromUtf8("Atenção"));
        return Value(0);
    }
    // Several rows need a choice. The list starts on the row whose search column equals the typed
    // text, ignoring case and outer blanks, or on the first row when none does.
    if (cursor->rowCount() > 1) {
        // ColumnNumber counts from 1 and the cursor from 0: 2 becomes 1, while 0 or less means the
        // first column.
        const int column = ColumnNumber > 0 ? ColumnNumber - 1 : 0;
        const QString wanted = text().trimmed().toLower();
        cursor->goTop();
        int match = cursor->currentRow();
        for (int row : cursor->visibleRows()) {
            if (column < cursor->columnCount() &&
                cursor->valueAt(row, column).toText().trimmed().toLower() == wanted) {
                match = row;
                break;
            }
        }
        cursor->goTo(match);
        if (!previous.isEmpty() && session.find(previous))
            session.select(previous);
        // If the list is cancelled, a further Valid() must not take the text for unchanged and
        // skip the lookup.
        OldValue = Value(false);
        ValidationListOpener* opener = validationListOpener();
        const std::optional<bool> confirmed =
            opener ? opener->open(form(), this, QString::fromLatin1(kValidCursor)) : std::nullopt;
        if (!confirmed.value_or(false)) {
            update();
            return Value(0);
        }
        // The list ran in between, so the cursor is found again by its alias instead of reusing
        // the earlier pointer.
        cursor = session.find(QString::fromLatin1(kValidCursor));
        if (!cursor)
            return Value(0);
    }
    fillShowObjects(*cursor);
    session.close(QString::fromLatin1(kValidCursor));
    return std::nullopt;
}

// The leave step. A closing form accepts at once, password mode goes its own way, and an empty or
// unchanged value skips the lookup. Otherwise the list's choice, the lookup and ProgrammerValid()
// follow in that order, each working on the text the previous one left. Retorno receives the
// result on every path except the closing one.
Value ctextbox::Valid() {
    if (formFlag(form(), "Closing"))
        return Value(true);
    if (passwordMode_) {
        Retorno = passwordLeave();
        return Retorno;
    }
    const Value v = value();
    const bool empty = v.isText() ? v.toText().trimmed().isEmpty() : v.isEmpty();
    if (empty || isUnchanged()) {
        // The member is tested directly, since autoList() would create a list just to discard it.
        if (autoList_)
            autoList_->discard();
        if (SaveRetrieveValueAuto())
            SaveRetrieveValue(QStringLiteral("S"));
        if (TextBoxValid && !ShowObjects.isEmpty() && empty)
            clearShowObjects();
        Value result(true);
        // Text needs no check here, but a value that has become null since OldValue was taken is
        // still put to ProgrammerValid().
        if (!v.isText() && !(v.kind() == OldValue.kind() && v == OldValue)) {
            result = Value(ProgrammerValid());
            if (!result.toBool()) {
                OldValue = Value(false);
                Validou = true;
            }
        }
        listRequested_ = false;
        Retorno = result;
        return result;
    }
    // Must precede the lookup, because the row chosen in the list becomes the text to validate.
    if (AutoList)
        autoList().leave();
    if (TextBoxValid) {
        if (const std::optional<Value> ended = validationLookup()) {
            Retorno = *ended;
            return *ended;
        }
    }
    if (SaveRetrieveValueAuto())
        SaveRetrieveValue(QStringLiteral("S"));
    const bool accepted = ProgrammerValid();
    // A refusal stays pending only until the value is accepted; after that
    // the next visit remembers the value again.
    Validou = !accepted;
    if (!accepted)
        OldValue = Value(false);
    Retorno = Value(accepted);
    return Retorno;
}

// Turns the text into a search pattern and runs the leave step at once to bring up the matches. An
// unchanged value searches for "%" alone, while a newly typed "AB" searches for "AB%". ValueOrig
// keeps the text for validationLookup() to restore.
void ctextbox::listRequest() {
    if (!TextBoxValid || passwordMode_ || !value().isText())
        return;
    ValueOrig = Value(text());
    const bool unchanged = OldValue.isText() && value() == OldValue;
    setText(unchanged ? QStringLiteral("%") : text().trimmed() + '%');
    // Without this, Valid() could find the pattern equal to the old value and skip the lookup.
    OldValue = Value(false);
    listRequested_ = true;
    Valid();
}

bool ctextbox::SaveRetrieveValue(const QString& saveRetrieve) {
    if (saveRetrieve != QLatin1String("R"))
        return ccontrol::SaveRetrieveValue(saveRetrieve);
    // The present value, trimmed, goes in as the starting value and is replaced by what is
    // retrieved.
    Value v = comparableValue();
    bool fromSource = false;
    if (!RetrieveProperty(windowKey(), propertyKey(), v, storeKind(), &fromSource))
        return false;
    const QString source = controlSource_.trimmed();
    if (fromSource && source.count('.') == 1) {
        // When the value came from the source, the bound field is read directly and set untrimmed;
        // if the cursor or field is absent, the retrieved value is used below.
        if (const Cursor* bound = DataSession::active().find(source.section('.', 0, 0));
            bound && bound->hasField(source.section('.', 1, 1))) {
            setValue(bound->field(source.section('.', 1, 1)));
            return true;
        }
    }
    setValue(v.isText() ? Value(v.toText().trimmed()) : v);
    return true;
}

void ctextbox::DblClick() {
    ccontrol::DblClick();
    listRequest();
}

void ctextbox::RightClick() {
    ccontrol::RightClick();
    listRequest();
}

void ctextbox::Refresh() {
    const QWidget* f = form();
    if (f && f->property("Status").isValid() && f->property("Status").toString() == QLatin1String("L"))
        OldValue = Value();
    ccontrol::Refresh();
}

} // namespace ajustor
