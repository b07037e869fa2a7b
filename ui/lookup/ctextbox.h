#pragma once
// The program's text box: the leave protocol (OldValue, Validou, Retorno,
// ProgrammerValid), the password mode with its placeholder, the validation
// lookup against the database with its list request, value persistence and
// the form's Status rule.

#include "statementbuilder.h"
#include "ui/framework/ccontrol.h"

#include <QLineEdit>
#include <optional>

namespace ajustor {

class AutoList;

class ctextbox : public QLineEdit, public ccontrol {
    Q_OBJECT
    Q_PROPERTY(QString PasswordValue READ PasswordValue WRITE setPasswordValue)
    Q_PROPERTY(bool PasswordTexbox READ isPasswordMode)
    Q_PROPERTY(QString ControlSource READ ControlSource WRITE setControlSource)
    Q_PROPERTY(QString Value READ valueText)
public:
    explicit ctextbox(QWidget* parent = nullptr, const QString& name = QString());
    /// Wipes the password and the characters typed into the box.
    ~ctextbox() override;

    /// The placeholder texts of password mode.
    static QString emptyPasswordPlaceholder();
    static QString typedPasswordPlaceholder();
    /// What a null value shows.
    static QString nullText() { return QStringLiteral("------"); }

    // Class properties (the class defaults).
    bool Validou = false;
    Value Retorno = Value(true);
    bool TextBoxValid = false;
    QString ValidSQLStatement;
    int ValidMaxRecords = 0;
    int ColumnNumber = 0;
    QString ShowObjects;
    Value ValueOrig = Value(false);
    QString SQLStatement;
    bool AutoList = false;
    QString AutoListSQLStatement;
    int AutoListMaxRecords = 4;
    /// Only server-side list queries are built; a local one has no user.
    bool AutoListSQLRemote = true;
    QString AutoListTabelaColuna;
    /// True once the user typed since entering the box (password mode).
    bool Digitou = false;

    /// Switches password mode on; call before Init.
    void setPasswordMode(bool enabled) { passwordMode_ = enabled; }
    bool isPasswordMode() const { return passwordMode_; }
    QString PasswordValue() const { return passwordValue_; }
    /// Stores the password and shows the placeholder. In password mode, given
    /// the box's own text(), it keeps a copy and wipes the characters in the box.
    void setPasswordValue(const QString& password);

    QString ControlSource() const { return controlSource_; }
    /// Binds the box to cursor.field; a text field limits the input length.
    void setControlSource(const QString& source);

    /// The statement of a lookup (the searched text is bound as ?varValue,
    /// see lastSearchValue()); empty without a template.
    QString BindParameters(const std::optional<QString>& templateText = std::nullopt, bool bNoFilter = false,
                           bool bAutoList = false);
    QString lastSearchValue() const { return lastSearchValue_; }

    // ccontrol
    bool Init() override;
    bool When() override;
    ajustor::Value Valid() override;
    void GotFocus() override;
    void LostFocus() override;
    void DblClick() override;
    void RightClick() override;
    void Refresh() override;
    bool ProgrammerValid() override;
    bool KeyPress(int key, Qt::KeyboardModifiers modifiers) override;
    /// The auto-completion list, made at its first use.
    ajustor::AutoList& autoList();
    /// "R" takes the stored value trimmed, or the bound field's value when
    /// nothing was stored; "S" stores the trimmed value.
    bool SaveRetrieveValue(const QString& saveRetrieve) override;
    ajustor::Value value() const override;
    void setValue(const ajustor::Value& v) override;

    QString valueText() const { return value().toText(); }

protected:
    ajustor::Value comparableValue() const override;
    /// Entering, or going on after a commit: OldValue (unless a refusal is
    /// pending), and in password mode the next keystroke types anew.
    void resumeVisit() override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    /// Replaces the password, wiping the one it held; in password mode the
    /// box's own text is copied and wiped in the box.
    void keepPassword(const QString& password);
    Value passwordLeave();
    /// nullopt: go on with the leave; a value: the leave ends with it.
    std::optional<ajustor::Value> validationLookup();
    void listRequest();
    bool isUnchanged() const;
    void clearShowObjects();
    void fillShowObjects(const class Cursor& cursor);
    void showPlaceholder();
    void startMaskedTyping();

    ajustor::AutoList* autoList_ = nullptr;
    bool passwordMode_ = false;
    QString passwordValue_;
    QString controlSource_;
    QString lastSearchValue_;
    bool null_ = false;
    bool listRequested_ = false;
    QPalette designedPalette_;
    QFont designedFont_;
};

} // namespace ajustor
