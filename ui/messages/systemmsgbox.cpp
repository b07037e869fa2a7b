/*
 * Turns a request into a QMessageBox and its answer back into a result code. The icon, button set
 * and default button come from the msgboxstyle functions, and each button carries its code in the
 * "result" property, which is read from the clicked button once exec() returns.
 */
#include "systemmsgbox.h"

#include "msgboxstyle.h"
#include "core/msgbox.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

namespace ajustor {

QMessageBox* createSystemMessageBox(const MsgBoxRequest& r) {
    auto* box = new QMessageBox();
    box->setWindowTitle(r.title);
    box->setText(QString(r.message).replace(QChar(13), QChar(10)));
    // Without this Qt guesses the format, and a message that looks like HTML would be rendered as
    // such.
    box->setTextFormat(Qt::PlainText);

    const QString icon = msgBoxIconFile(r.dialogType);
    if (icon == QLatin1String("IconInformation.png"))
        box->setIcon(QMessageBox::Information);
    else if (icon == QLatin1String("IconExclamation.png"))
        box->setIcon(QMessageBox::Warning);
    else if (icon == QLatin1String("IconQuestion.png"))
        box->setIcon(QMessageBox::Question);
    else if (icon == QLatin1String("IconStop.png"))
        box->setIcon(QMessageBox::Critical);

    const QList<MsgBoxButton> set = msgBoxButtons(r.dialogType);
    QList<QPushButton*> buttons;
    for (const MsgBoxButton& b : set) {
        // ActionRole keeps the order of the set; Escape is wired below.
        QPushButton* pb = box->addButton(b.caption, QMessageBox::ActionRole);
        pb->setProperty("result", b.result);
        buttons << pb;
        if (b.result == IDCANCEL || set.size() == 1)
            box->setEscapeButton(pb);
    }
    const int def = msgBoxDefaultButton(r.dialogType);
    // The index may lie past the set: 512 with two buttons gives 2, which falls back to the first
    // button.
    box->setDefaultButton(buttons.value(def < buttons.size() ? def : 0));
    return box;
}

int showSystemMessageBox(const MsgBoxRequest& r) {
    QMessageBox* box = createSystemMessageBox(r);
    box->exec();
    // Stays 0 if the box closes without a clicked button.
    int result = 0;
    if (QAbstractButton* clicked = box->clickedButton())
        result = clicked->property("result").toInt();
    delete box;
    return result;
}

} // namespace ajustor
