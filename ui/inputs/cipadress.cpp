/*
 * Edits an IP address through four small boxes and keeps the joined text in value_. Typing stays
 * in the boxes until one is left: coctetbox::Valid() checks that box, then calls onLeave, and
 * leave() rebuilds the address from the four texts. Assigned and restored texts come in through
 * assign(), which parses before it touches anything, so value_ and the boxes change together or
 * not at all. fill() writes the numbers back without leading zeros.
 */
#include "cipadress.h"

#include "core/msgbox.h"
#include "properties/propertystore.h"
#include "ui/framework/clabel.h"
#include "ui/framework/objectpath.h"

#include <QRegularExpressionValidator>
#include <QTimer>

namespace ajustor {

coctetbox::coctetbox(int index, QWidget* parent, const QString& name)
    : QLineEdit(parent), ccontrol(this, BusyGuard | AdvanceOnEnter), index_(index) {
    setObjectName(name);
    setMaxLength(3);
    setAlignment(Qt::AlignCenter);
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), this));
    setText(QStringLiteral("0"));
}

// A number above 255, such as 300, gets past the validator, which limits only the digits, and is
// caught here. In that case onLeave is not called, so the address keeps its former value.
Value coctetbox::Valid() {
    if (!octetValue(text())) {
        MsgBox(QStringLiteral("O valor máximo é 255"), 48, QStringLiteral("Atenção"));
        return Value(false);
    }
    return onLeave ? onLeave() : Value(true);
}

void coctetbox::GotFocus() {
    // Deferred to the next turn of the event loop, because the mouse press that gave the focus
    // would otherwise clear the selection again.
    QTimer::singleShot(0, this, [this] { selectAll(); });
    ccontrol::GotFocus();
}

cipadress::cipadress(QWidget* parent, const QString& name)
    : QFrame(parent), ccontrol(this, Groups | ChangeDetection) {
    setObjectName(name);
    setFrameShape(QFrame::StyledPanel);
    setProperty("SaveRetrieveValueAuto", false);
    // The background box behind the octets: never takes the focus.
    auto* back = new QFrame(this);
    back->setObjectName(QStringLiteral("txtFundo"));
    back->setFocusPolicy(Qt::NoFocus);
    back->setGeometry(0, 0, 150, 22);
    for (int i = 0; i < 4; ++i) {
        auto* box = new coctetbox(i, this, QStringLiteral("txtIPAdress%1").arg(i + 1));
        // Boxes start every 37 pixels and are 30 wide: the third lies at 76 to 105, and its dot
        // follows at 107.
        box->setGeometry(2 + i * 37, 1, 30, 20);
        box->setFrame(false);
        box->onLeave = [this, box] { return leave(box); };
        // The third digit of the first three boxes moves on to the next.
        connect(box, &QLineEdit::textEdited, this, [this, box](const QString& t) {
            // textEdited is sent for typing and not for setText, so fill() does not move the
            // focus. The cursor test keeps the focus in place when a digit is changed in the
            // middle of a full box.
            if (box->index() < 3 && t.size() == 3 && box->cursorPosition() == 3)
                moveFocusBy(box, 1);
        });
        boxes_[static_cast<size_t>(i)] = box;
        if (i < 3) {
            auto* dot = new clabel(this, QStringLiteral("lblPonto%1").arg(i + 1), QStringLiteral("."));
            dot->setGeometry(33 + i * 37, 1, 5, 20);
        }
    }
    resize(152, 22);
}

void cipadress::fill(const IpOctets& octets) {
    for (int i = 0; i < 4; ++i)
        boxes_[static_cast<size_t>(i)]->setText(QString::number(octets[static_cast<size_t>(i)]));
}

bool cipadress::assign(const QString& text) {
    if (text.trimmed().isEmpty()) {
        value_.clear();
        fill({0, 0, 0, 0});
        return true;
    }
    const std::optional<IpOctets> octets = parseIpAddress(text);
    if (!octets)
        return false;
    value_ = joinIpAddress(*octets);
    fill(*octets);
    return true;
}

Value cipadress::leave(coctetbox*) {
    IpOctets octets{};
    for (int i = 0; i < 4; ++i)
        octets[static_cast<size_t>(i)] = octetValue(boxes_[static_cast<size_t>(i)]->text()).value_or(0);
    const QString rebuilt = joinIpAddress(octets);
    if (rebuilt != value_)
        assign(rebuilt);
    else
        fill(octets); // an emptied box shows its 0 again
    // Qualified because inside this class the plain name Value is the property's getter.
    return ajustor::Value(valid());
}

bool cipadress::valid() {
    if (SaveRetrieveValueAuto())
        SaveRetrieveValue(QStringLiteral("S"));
    return true;
}

bool cipadress::SaveRetrieveValue(const QString& saveRetrieve) {
    const QString window = fullObjectPath(form()).trimmed();
    const QString key = fullObjectPath(this).trimmed();
    if (saveRetrieve == QLatin1String("S"))
        return SaveProperty(window, key, ajustor::Value(value_.trimmed()), storeKind());
    // An empty stored text is accepted by assign() and clears the address. Modes other than "S"
    // and "R" do nothing and report success.
    if (saveRetrieve == QLatin1String("R")) {
        ajustor::Value v(value_);
        if (!RetrieveProperty(window, key, v, storeKind()))
            return false;
        // A stored text that is no address leaves the value as it is.
        assign(v.toText());
        return true;
    }
    return true;
}

} // namespace ajustor
