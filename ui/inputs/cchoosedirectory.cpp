#include "cchoosedirectory.h"

#include "core/appcontext.h"
#include "core/msgbox.h"
#include "inputrules.h"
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
        settle_();
        return ctextbox::Valid();
    }

private:
    std::function<void()> settle_;
};

} // namespace

cchoosedirectory::FolderChooser cchoosedirectory::setFolderChooser(FolderChooser c) {
    FolderChooser previous = chooser();
    chooser() = c ? std::move(c) : FolderChooser(systemChooser);
    return previous;
}

QString cchoosedirectory::defaultDirectory() {
    const AppContext* app = Ajustor();
    QString data = app ? app->AppDataDir : QString();
    if (data.isEmpty())
        data = QDir::homePath() + QLatin1Char('/');
    return normalizeDirectory(data + QStringLiteral("ajustor/ArquivosGerados"));
}

cchoosedirectory::cchoosedirectory(QWidget* parent, const QString& name)
    : QFrame(parent), ccontrol(this, Groups | ChangeDetection) {
    setObjectName(name);
    setFrameShape(QFrame::NoFrame);
    setProperty("SaveRetrieveValueAuto", false);
    caption_ = new clabel(this, QStringLiteral("lblDiretorio"), QStringLiteral("Escolha o diretório"));
    // Drives exist only on Windows; here a path begins at the root.
    drives_ = new ccombobox(this, QStringLiteral("cmbDirectory"));
    drives_->hide();
    box_ = new DirectoryTextBox(this, [this] { settle(); });
    choose_ = new ccommandbutton(this, QStringLiteral("cmdDirectory"), QStringLiteral("..."));
    caption_->setGeometry(0, 0, 200, 16);
    box_->setGeometry(0, 16, 300, 22);
    choose_->setGeometry(302, 16, 26, 22);
    resize(330, 40);

    choose_->on.Click = [this] { chooseFolder(); };
}

void cchoosedirectory::settle() {
    const QString full = normalizeDirectory(box_->text());
    box_->setText(full);
    // Stored on every change, whether or not SaveRetrieveValueAuto is set.
    if (full != directory_) {
        directory_ = full;
        SaveRetrieveValue(QStringLiteral("S"));
    }
}

void cchoosedirectory::chooseFolder() {
    const QString typed = normalizeDirectory(box_->text());
    const QString start = typed.isEmpty() ? defaultDirectory() : typed;
    const QString picked = chooser()(window(), start);
    if (!picked.isEmpty()) {
        if (QFileInfo(picked).isDir())
            box_->setText(normalizeDirectory(QDir::cleanPath(QFileInfo(picked).absoluteFilePath())));
        else
            MsgBox(QStringLiteral("Diretório inválido!\\n\\n") + picked, 16, QStringLiteral("Atenção"));
    }
    // Whatever the outcome the box takes the focus and is validated.
    box_->setFocus(Qt::OtherFocusReason);
    box_->Valid();
}

bool cchoosedirectory::SaveRetrieveValue(const QString& saveRetrieve) {
    const QString window = fullObjectPath(form()).trimmed().toLower();
    const QString key = fullObjectPath(this).trimmed().toLower();
    if (saveRetrieve == QLatin1String("S"))
        return SaveProperty(window, key, Value(normalizeDirectory(box_->text())), storeKind());
    if (saveRetrieve == QLatin1String("R")) {
        Value v(directory_);
        if (!RetrieveProperty(window, key, v, storeKind()))
            return false;
        QString restored = normalizeDirectory(v.toText());
        if (restored.isEmpty())
            restored = defaultDirectory();
        box_->setText(restored);
        // The folder shown is the value: a caller reads it without a visit.
        directory_ = restored;
        return true;
    }
    return true;
}

} // namespace ajustor
