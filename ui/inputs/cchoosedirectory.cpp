/*
 * Edits one directory that is split between a drive list and a text box, and joined again by
 * fullDirectory(). Keystrokes go through typed(), which moves a drive into the list and adapts the
 * layout to network paths. Validating the box or the drive list leads to settle(), which
 * normalizes the text and stores the directory when it has changed. display() goes the other way,
 * from a full directory to the two controls, for the folder chooser and for a restored value.
 * directory_ holds the last settled or restored value, so it can lag behind the text being typed.
 */
#include "cchoosedirectory.h"

#include "core/appcontext.h"
#include "core/msgbox.h"
#include "inputrules.h"
#include "platform/systeminfo.h"
#include "properties/propertystore.h"
#include "ui/framework/ccombobox.h"
#include "ui/framework/ccommandbutton.h"
#include "ui/framework/clabel.h"
#include "ui/framework/objectpath.h"
#include "ui/lookup/ctextbox.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace ajustor {

namespace {

QString systemChooser(QWidget* parent, const QString& start) {
    // The native dialog, folders only.
    return QFileDialog::getExistingDirectory(parent, QStringLiteral("Escolha o diretório"), start,
                                             QFileDialog::ShowDirsOnly);
}

cchoosedirectory::FolderChooser& chooser() {
    // Shared by all instances, so setFolderChooser() takes effect on every control at its next
    // use.
    static cchoosedirectory::FolderChooser c = systemChooser;
    return c;
}

// The directory box: every validation (a changed text or not, an emptied
// one included) settles the directory first.
class DirectoryTextBox : public ctextbox {
public:
    DirectoryTextBox(QWidget* parent, std::function<void()> settle)
        : ctextbox(parent, QStringLiteral("txtDirectory")), settle_(std::move(settle)) {}
    Value Valid() override {
        // Runs before the base validation, which therefore works on the normalized text.
        settle_();
        return ctextbox::Valid();
    }

private:
    std::function<void()> settle_;
};

constexpr int kDriveWidth = 50;

} // namespace

cchoosedirectory::FolderChooser cchoosedirectory::setFolderChooser(FolderChooser c) {
    FolderChooser previous = chooser();
    // Calling an empty std::function throws, so the system chooser takes its place.
    chooser() = c ? std::move(c) : FolderChooser(systemChooser);
    return previous;
}

QString cchoosedirectory::defaultDirectory() {
    const AppContext* app = Ajustor();
    QString data = app ? app->AppDataDir : QString();
    // Qt's home path has no trailing slash, so one is added. AppDataDir is joined as it is and
    // must bring its own.
    if (data.isEmpty())
        data = QDir::homePath() + QLatin1Char('/');
    const QString folder = normalizeDirectory(data + QStringLiteral("ajustor/ArquivosGerados"));
    return platform::systemInfo().logicalDrives().isEmpty() ? folder : QDir::toNativeSeparators(folder);
}

// The drives are read once here; the list and hasDrives() keep that answer for the life of the
// control.
cchoosedirectory::cchoosedirectory(QWidget* parent, const QString& name)
    : QFrame(parent), ccontrol(this, Groups | ChangeDetection),
      drives_(platform::systemInfo().logicalDrives()) {
    setObjectName(name);
    setFrameShape(QFrame::NoFrame);
    setProperty("SaveRetrieveValueAuto", false);
    caption_ = new clabel(this, QStringLiteral("lblDiretorio"), QStringLiteral("Escolha o diretório"));
    driveList_ = new ccombobox(this, QStringLiteral("cmbDirectory"));
    driveList_->addItems(drives_);
    box_ = new DirectoryTextBox(this, [this] { settle(); });
    choose_ = new ccommandbutton(this, QStringLiteral("cmdDirectory"), QStringLiteral("..."));
    caption_->setGeometry(0, 0, 200, 16);
    driveList_->setGeometry(0, 16, kDriveWidth, 22);
    choose_->setGeometry(302, 16, 26, 22);
    resize(330, 40);
    // Without drives a path begins at the root and the list stays hidden.
    driveList_->setVisible(hasDrives());
    layOut();

    choose_->on.Click = [this] { chooseFolder(); };
    // textEdited fires for the user's typing but not for setText(), so typed() can rewrite the box
    // without calling itself again.
    connect(box_, &QLineEdit::textEdited, this, [this] { typed(); });
    // A new drive changes the directory although the box's text stays the same, so it is settled
    // too.
    driveList_->on.ProgrammerValid = [this] {
        settle();
        return true;
    };
}

void cchoosedirectory::layOut() {
    // The box sits right of the drive list, or takes its place.
    const bool beside = hasDrives() && !network_;
    driveList_->setVisible(beside);
    // The right edge stays at 300, just short of the button: beside the list the box starts at 52
    // and is 248 wide, alone it starts at 0 and is 300 wide.
    const int left = beside ? kDriveWidth + 2 : 0;
    box_->setGeometry(left, 16, 300 - left, 22);
}

void cchoosedirectory::typed() {
    if (!hasDrives())
        return;
    const QString text = box_->text();
    // Read before any change, because setText() moves the caret to the end.
    const int caret = box_->cursorPosition();
    if (isNetworkPath(text)) {
        if (!network_) {
            network_ = true;
            layOut();
            box_->setCursorPosition(caret);
        }
        // A network path carries no drive, so the drive rule below is skipped and the list keeps
        // its selection for later.
        return;
    }
    if (network_) {
        network_ = false;
        layOut();
        box_->setCursorPosition(caret);
    }
    if (const std::optional<QString> drive = typedDrive(text)) {
        // A drive that is not in the list leaves the previous one.
        if (drives_.contains(*drive))
            driveList_->setCurrentIndex(static_cast<int>(drives_.indexOf(*drive)));
        // The drive's two characters leave the box whether or not the list has it. "d:" with the
        // caret at 2 becomes an empty box with the caret at 0.
        box_->setText(text.mid(2));
        box_->setCursorPosition(std::max(0, caret - 2));
    }
}

QString cchoosedirectory::fullDirectory() const {
    if (!hasDrives())
        return normalizeDirectory(box_->text());
    const QString path = normalizeDrivePath(box_->text());
    // An empty box names no directory, even with a drive selected, and a network path takes no
    // drive in front.
    if (path.isEmpty() || network_)
        return path;
    return driveList_->currentText() + path;
}

QString cchoosedirectory::normalizeBox() {
    const QString full = fullDirectory();
    // Cuts off the drive that fullDirectory() put in front: with "D:" in the list, "D:\work\"
    // leaves "\work\" in the box. An empty directory stays empty.
    box_->setText(hasDrives() && !network_ ? full.mid(driveList_->currentText().size()) : full);
    return full;
}

void cchoosedirectory::settle() {
    const QString full = normalizeBox();
    // Drive paths compare without regard to letter case, as that system
    // does; the others with it. Stored on every change, whether or not
    // SaveRetrieveValueAuto is set.
    const Qt::CaseSensitivity cs = hasDrives() ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // With drives, a change of letter case alone stores nothing and directory_ keeps its earlier
    // spelling.
    if (full.compare(directory_, cs) != 0) {
        directory_ = full;
        SaveRetrieveValue(QStringLiteral("S"));
    }
}

void cchoosedirectory::display(const QString& full) {
    if (!hasDrives()) {
        box_->setText(full);
        return;
    }
    const DriveSplit split = splitDriveDirectory(full, drives_);
    // indexOf() gives -1 for a drive that is not listed, and the first drive is selected instead.
    driveList_->setCurrentIndex(std::max<int>(0, static_cast<int>(drives_.indexOf(split.drive))));
    box_->setText(split.text);
    // Called by hand, since setText() does not emit textEdited.
    typed(); // the layout follows the text
}

void cchoosedirectory::chooseFolder() {
    const QString current = fullDirectory();
    const QString start = current.isEmpty() ? defaultDirectory() : current;
    const QString picked = chooser()(window(), start);
    if (!picked.isEmpty()) {
        const QFileInfo info(picked);
        // cleanPath() drops a trailing "/" except at a root such as "C:/", so below it is added
        // only where it is missing.
        const QString path = QDir::cleanPath(info.absoluteFilePath());
        if (!info.isDir())
            MsgBox(QStringLiteral("Diretório inválido!\\n\\n") + picked, 16, QStringLiteral("Atenção"));
        else if (hasDrives())
            display(
                QDir::toNativeSeparators(path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/')));
        else
            display(normalizeDirectory(path));
    }
    // Whatever the outcome the box takes the focus and is validated.
    box_->setFocus(Qt::OtherFocusReason);
    // display() changes only the controls; this call reaches settle(), which updates directory_
    // and stores it. After a cancel it settles whatever the box already held.
    box_->Valid();
}

bool cchoosedirectory::SaveRetrieveValue(const QString& saveRetrieve) {
    // The object names form the storage key, so renaming this control or a named parent on its
    // path loses the stored folder.
    const QString window = fullObjectPath(form()).trimmed().toLower();
    const QString key = fullObjectPath(this).trimmed().toLower();
    // Saves what the controls read now, not directory_.
    if (saveRetrieve == QLatin1String("S"))
        return SaveProperty(window, key, Value(fullDirectory()), storeKind());
    // Restoring assigns directory_ itself rather than calling settle(), so nothing is written back
    // to the store.
    if (saveRetrieve == QLatin1String("R")) {
        Value v(directory_);
        // With no stored value the controls and directory_ stay untouched; a stored but blank one
        // shows the default folder.
        if (!RetrieveProperty(window, key, v, storeKind()))
            return false;
        QString restored = v.toText().trimmed();
        if (restored.isEmpty())
            restored = defaultDirectory();
        display(hasDrives() ? restored : normalizeDirectory(restored));
        // The folder shown is the value: a caller reads it without a visit.
        directory_ = normalizeBox();
        return true;
    }
    // Any other code does nothing and counts as success.
    return true;
}

} // namespace ajustor
