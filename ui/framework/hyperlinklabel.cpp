/*
 * Makes a label act as a link: hovering changes its underline and colour, and a click or its
 * access key runs the control's click and then the double click of the linked text box. Init() has
 * to run before the first hover, because it records the resting colour that MouseLeave() returns
 * to and turns the linked box's path into an object. The caption is not stored on its own; it is
 * read back from the displayed text.
 */
#include "hyperlinklabel.h"

#include "accesskey.h"
#include "colors.h"
#include "objectpath.h"
#include "core/helpers.h"

#include <QEvent>

namespace ajustor {

hyperlinklabel::hyperlinklabel(QWidget* parent, const QString& name, const QString& caption)
    : QLabel(caption, parent), ccontrol(this, BusyGuard | Groups | ClickFromMouse | Command) {
    setObjectName(name);
    setProperty("group", QString());
    setCursor(Qt::PointingHandCursor);
}

QString hyperlinklabel::caption() const {
    // The buddy doubles as a flag: setCaption() sets it just when the text holds the key, so there
    // is a marker to remove only then.
    return buddy() ? unmarkAccessKey(text()) : text();
}

void hyperlinklabel::setCaption(const QString& text) {
    // The toolkit grabs the key only for a label with a buddy; the label is
    // its own, and its Shortcut event runs the click (event()).
    setBuddy(nullptr);
    setText(markAccessKey(text, accessKey_));
    if (holdsAccessKey(text, accessKey_))
        setBuddy(this);
}

void hyperlinklabel::setAccessKey(QChar key) {
    // The plain caption is read before the key changes, so the old marker is gone when
    // setCaption() places the new one.
    const QString text = caption();
    accessKey_ = key;
    setCaption(text);
}

bool hyperlinklabel::event(QEvent* e) {
    if (e->type() == QEvent::Shortcut) {
        runCommand();
        // Handled here, because QLabel would answer the shortcut by giving the focus to the buddy.
        return true;
    }
    return QLabel::event(e);
}

QColor hyperlinklabel::foreColor() const {
    return palette().color(QPalette::WindowText);
}

void hyperlinklabel::setForeColor(const QColor& c) {
    // Only the enabled look: a disabled link greys out like any label.
    QPalette p = palette();
    p.setColor(QPalette::Active, QPalette::WindowText, c);
    p.setColor(QPalette::Inactive, QPalette::WindowText, c);
    setPalette(p);
}

bool hyperlinklabel::Init() {
    if (isInitialized())
        return true;
    DefaultForeColor = foreColor();
    // A highlight set before start-up is kept. Otherwise it equals the resting colour and hovering
    // shows only the underline.
    if (HighlightColor.isEmpty())
        HighlightColor = IntToRGB(colorNumber(DefaultForeColor));
    const bool ok = ccontrol::Init();
    // Only a text is resolved; an object already set stays. The form's own objects come first, by
    // full path or bare name, and the first match wins; the search over all windows takes a full
    // path only.
    if (linked_.typeId() == QMetaType::QString && !linked_.toString().trimmed().isEmpty()) {
        QObject* box = nullptr;
        const QString path = linked_.toString().trimmed();
        if (QWidget* f = form())
            for (QObject* o : f->findChildren<QObject*>())
                if (fullObjectPath(o).compare(path, Qt::CaseInsensitive) == 0 ||
                    o->objectName().compare(path, Qt::CaseInsensitive) == 0) {
                    box = o;
                    break;
                }
        if (!box)
            box = findByObjectPath(path);
        // With no match the link becomes an invalid variant, so linkedTextBox() is null and
        // Click() stops after the base click.
        linked_ = box ? QVariant::fromValue(box) : QVariant();
    }
    return ok;
}

void hyperlinklabel::MouseEnter() {
    if (!isEnabled())
        return;
    hovered_ = true;
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    setForeColor(colorFromRGBText(HighlightColor).value_or(DefaultForeColor));
}

void hyperlinklabel::MouseLeave() {
    if (!isEnabled())
        return;
    hovered_ = false;
    QFont f = font();
    f.setUnderline(false);
    setFont(f);
    setForeColor(DefaultForeColor);
}

void hyperlinklabel::Click() {
    if (isBusy())
        return;
    ccontrol::Click();
    if (auto* box = qobject_cast<QWidget*>(linkedTextBox()))
        if (ccontrol* c = ccontrol::owning(box))
            c->DblClick();
}

void hyperlinklabel::changeforecolor(const QString& strRGB) {
    const auto c = colorFromRGBText(strRGB);
    // An unreadable colour changes nothing.
    if (!c)
        return;
    setForeColor(*c);
    HighlightColor = strRGB;
    DefaultForeColor = *c;
}

} // namespace ajustor
