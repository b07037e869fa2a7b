#pragma once
// The base form: every window of the program derives from it.
//
// Life of a window: construct it (the derived class builds its controls and
// gives the window its designed size), then build() runs Load() and Init();
// a window whose build() fails must not be shown (the property store has
// shown why). The derived window finishes its own set-up and calls
// initialize(); from then on every resize and move is stored.

#include "controlgroups.h"
#include "core/cursor.h"
#include "core/value.h"
#include "data/adapterviews.h"

#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <optional>

namespace ajustor {

class ccontrol;

class cform : public QWidget, public MainCursorWindow {
    Q_OBJECT
    Q_PROPERTY(QString SystemDir MEMBER SystemDir)
    Q_PROPERTY(QString ProgramType MEMBER ProgramType)
    Q_PROPERTY(QString WinTempDir MEMBER WinTempDir)
    Q_PROPERTY(QString SysTempDir MEMBER SysTempDir)
    Q_PROPERTY(QString AppDataDir MEMBER AppDataDir)
    Q_PROPERTY(bool ResizeOnInit MEMBER ResizeOnInit)
    Q_PROPERTY(bool RePosOnInit MEMBER RePosOnInit)
    Q_PROPERTY(int PropertyType MEMBER PropertyType)
    Q_PROPERTY(bool Initializing MEMBER Initializing)
    Q_PROPERTY(bool Closing MEMBER Closing)
    Q_PROPERTY(QVariant ModalReturn MEMBER ModalReturn)
    Q_PROPERTY(QStringList GroupList READ GroupList)
    Q_PROPERTY(QString MainCursor READ MainCursor)

public:
    /// `name` becomes the object name (the window's name).
    explicit cform(const QString& name = QString(), QWidget* parent = nullptr,
                   Qt::WindowFlags flags = Qt::Window);
    ~cform() override;

    QString SystemDir;
    QString ProgramType;
    QString WinTempDir;
    QString SysTempDir;
    QString AppDataDir;
    bool ResizeOnInit = true;
    bool RePosOnInit = true;
    int PropertyType = 2;
    bool Initializing = false;
    bool Closing = false;
    QVariant ModalReturn = false;

    /// Load() then, for every framework control on the window, its start-up,
    /// then Init(), then the window is placed on the screen. False when any
    /// of them failed.
    bool build();
    bool isBuilt() const { return built_; }

    /// Applies the window environment and copies the folders of the
    /// application context. Derived windows extend it and call the base.
    virtual bool Load();
    /// Restores the stored size, position and maximised state (the designed
    /// size becomes the minimum size). False when the property store failed.
    /// build() places the window after Init, once its size is known; the
    /// first show places it again with its frame.
    virtual bool Init();
    /// Ends initialisation; derived windows extend it and call the base last.
    Q_INVOKABLE virtual bool initialize();

    Q_INVOKABLE bool AddObjectGroup(QObject* objChild);
    Q_INVOKABLE bool DisplayGroup(const QString& strGroupName, bool bShow);
    Q_INVOKABLE bool EnabledGroup(const QString& strGroupName, bool bEnable);
    QStringList GroupList() const { return groups_.names(); }
    /// The controls of a group, in registration order.
    QList<QObject*> group(const QString& name) const { return groups_.members(name); }

    /// The framework controls on the window, in creation order.
    QList<ccontrol*> controls() const;
    /// Refreshes every framework control of the window (mode rule etc.).
    Q_INVOKABLE virtual void Refresh();

    /// Shows the window modally; returns ModalReturn when it is hidden or
    /// closed.
    QVariant showmodal();

    /// The window's own set of cursors.
    DataSession& dataSession() { return session_; }

    /// The aliases of the adapters that offered themselves as main cursors,
    /// comma-separated, in the order they came.
    QString MainCursor() const override { return mainCursors_.join(QLatin1Char(',')); }
    /// Takes the adapter's alias into MainCursor (once, any letter case).
    /// Windows that act on their main cursors extend it and call the base.
    void AddMainCursor(ccursoradapter* adapter) override;

    /// The key prefix of the stored geometry: the lower-case object path of
    /// the TextBoxParent object and ".", or empty.
    QString geometryKeyPrefix() const;
    /// The window's key in the property store.
    QString windowKey() const;

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void showEvent(QShowEvent* e) override;
    /// Runs after a resize, also once during Init (layouts follow the size).
    virtual void onResize() {}

private:
    void applyEnvironment();
    bool restoreSize();
    bool restorePosition();
    QMargins frameMarginsNow() const;
    /// Centres the window (over its parent window, else in the primary
    /// monitor's work area) unless a position was restored, brings it back
    /// when it lies on no monitor, and keeps it on the screen.
    void placeOnScreen();
    /// placeOnScreen() again at the first show, when the frame has become
    /// known since, for a window still as it was placed.
    void placeAgainWithFrame();
    /// Keeps the window's frame inside the work area of its monitor,
    /// shrinking it (below its minimum size if need be) where it is larger.
    void keepOnScreen();
    void storeSize();
    void storePosition();

    ControlGroups groups_;
    DataSession session_;
    QStringList mainCursors_;
    bool built_ = false;
    bool initializedOnce_ = false;
    bool refreshedOnShow_ = false;
    bool shownOnce_ = false;
    bool activatedOnce_ = false;
    std::optional<QPoint> restoredPos_;
    QPoint placedAt_;
    QSize placedSize_;
    QMargins placedWith_; // the frame margins known when it was placed
};

/// A local table as a control sees it: its window's own cursors first, then
/// the active session, then the global one; nullptr when none is open.
Cursor* findTableFor(const QObject* control, const QString& alias);

} // namespace ajustor
