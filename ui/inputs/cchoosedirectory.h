#pragma once
// cchoosedirectory: a folder typed in a text box or picked with the system's
// folder chooser. Directory is the chosen folder, an absolute path ending
// with "/" (empty until one is chosen); folders compare with letter case,
// as the file system does.

#include "ui/framework/ccontrol.h"

#include <QFrame>
#include <functional>

namespace ajustor {

class ccombobox;
class clabel;
class ccommandbutton;
class ctextbox;

class cchoosedirectory : public QFrame, public ccontrol {
    Q_OBJECT
    Q_PROPERTY(QString Directory READ Directory)
public:
    explicit cchoosedirectory(QWidget* parent = nullptr, const QString& name = QString());

    QString Directory() const { return directory_; }

    ccombobox* cmbDirectory() const { return drives_; }
    ctextbox* txtDirectory() const { return box_; }
    ccommandbutton* cmdDirectory() const { return choose_; }

    /// The folder shown when nothing is stored: "ArquivosGerados" in the
    /// user's data folder (the program's own folder is not writable once
    /// installed).
    static QString defaultDirectory();

    /// The folder chooser: given the parent and the start folder, the folder
    /// picked, or an empty text when cancelled. Tests install their own;
    /// an empty function restores the system's.
    using FolderChooser = std::function<QString(QWidget* parent, const QString& start)>;
    static FolderChooser setFolderChooser(FolderChooser chooser);

    /// The directory under the window's and the container's paths in lower case.
    bool SaveRetrieveValue(const QString& saveRetrieve) override;

private:
    void settle();
    void chooseFolder();

    QString directory_;
    clabel* caption_ = nullptr;
    ccombobox* drives_ = nullptr;
    ctextbox* box_ = nullptr;
    ccommandbutton* choose_ = nullptr;
};

} // namespace ajustor
