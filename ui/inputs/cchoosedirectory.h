#pragma once
// cchoosedirectory: a folder typed in a text box or picked with the system's
// folder chooser. Directory is the chosen folder (empty until one is
// chosen). Where paths begin at the root it is an absolute path ending with
// "/", compared with letter case as that file system does. Where the system
// has drives (the platform layer lists them) the drive list sits beside the
// box, typing "d:" picks drive D:, and a network path ("\\server\...")
// hides the list; the directory ends with "\" and compares without case.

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
    Q_PROPERTY(bool WithoutBarBar READ WithoutBarBar)
public:
    explicit cchoosedirectory(QWidget* parent = nullptr, const QString& name = QString());

    QString Directory() const { return directory_; }
    /// True while the box holds a network path.
    bool WithoutBarBar() const { return network_; }

    ccombobox* cmbDirectory() const { return driveList_; }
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
    bool hasDrives() const { return !drives_.isEmpty(); }
    /// The keystroke rule: a typed drive, entering or leaving a network path.
    void typed();
    void layOut();
    /// Drive (or none) and box as the directory reads now.
    QString fullDirectory() const;
    /// Writes the box's text in full; returns the directory it names.
    QString normalizeBox();
    void settle();
    /// Shows a full directory in the drive list and the box.
    void display(const QString& full);
    void chooseFolder();

    QStringList drives_;
    QString directory_;
    bool network_ = false;
    clabel* caption_ = nullptr;
    ccombobox* driveList_ = nullptr;
    ctextbox* box_ = nullptr;
    ccommandbutton* choose_ = nullptr;
};

} // namespace ajustor
