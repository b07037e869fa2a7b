/*
 * Window base that builds its controls, keeps its size and position in the property store, and
 * switches groups of controls. build() runs Load(), each control's Init(), the window's own Init()
 * and then the placement. Initializing stays true from Init() until initialize() is called, and
 * resize and move events store nothing before that. The first show places an untouched window
 * again if its frame has only now become known, then refreshes the controls. showmodal() runs a
 * nested event loop until the window hides.
 */
#include "cform.h"

#include "ccontrol.h"
#include "core/appcontext.h"
#include "core/globalnames.h"
#include "data/ccursoradapter.h"
#include "monitorplacement.h"
#include "objectpath.h"
#include "properties/propertystore.h"

#include <QAbstractItemView>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QTextEdit>
#include <QWindow>

namespace ajustor {

namespace {

// Parts of the stored keys; a changed text would no longer find geometry saved under the old one.
const QString kHeight = QStringLiteral("Window height");
const QString kWidth = QStringLiteral("Window width");
const QString kMaximized = QStringLiteral("Window maximized");
const QString kPosition = QStringLiteral("Position");

void installResolverOnce() {
    static bool done = false;
    if (!done) {
        done = true;
        setObjectPathResolver(&findByObjectPath);
    }
}

// Ends a modal show when the window goes away.
class ModalWatcher : public QObject {
public:
    ModalWatcher(QEventLoop& loop, QVariant& result) : loop_(loop), result_(result) {}
    // A Close event reaches the filter before the window handles it and may still be refused, so
    // it ends the loop only if the window is already hidden; otherwise the Hide that follows an
    // accepted close does. ModalReturn is read here, while the window still exists.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Hide || e->type() == QEvent::Close) {
            if (e->type() == QEvent::Hide || static_cast<QWidget*>(o)->isHidden()) {
                result_ = o->property("ModalReturn");
                loop_.quit();
            }
        }
        return false;
    }

private:
    QEventLoop& loop_;
    QVariant& result_;
};

} // namespace

cform::cform(const QString& name, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
    setObjectName(name);
    installResolverOnce();
}

cform::~cform() {
    groups_.clear();
    const QString name = objectName();
    if (!name.isEmpty()) {
        QObject* global = globalObject(name);
        if (!global || global == this)
            clearGlobalObject(name);
    }
}

void cform::AddMainCursor(ccursoradapter* adapter) {
    if (adapter && !adapter->Alias.trimmed().isEmpty() &&
        !mainCursors_.contains(adapter->Alias.trimmed(), Qt::CaseInsensitive))
        mainCursors_.append(adapter->Alias.trimmed());
}

void cform::applyEnvironment() {
    // The window's cursors live in its own session (session_); dates are
    // dd/mm/yyyy and comparisons exact throughout the program, so nothing
    // else is switched per window.
}

bool cform::Load() {
    applyEnvironment();
    if (const AppContext* ctx = Ajustor()) {
        SystemDir = ctx->SystemDir;
        ProgramType = ctx->ProgramType;
        WinTempDir = ctx->WinTempDir;
        AppDataDir = ctx->AppDataDir;
        SysTempDir = ctx->SysTempDir;
    }
    if (windowIcon().isNull() && !SystemDir.isEmpty()) {
        // The first existing file wins; the paths are joined as they are, so SystemDir has to end
        // with a separator.
        for (const QString& candidate :
             {SystemDir + QStringLiteral("Icos/ajustor.ico"), SystemDir + QStringLiteral("ajustor.ico")}) {
            if (QFileInfo::exists(candidate)) {
                setWindowIcon(QIcon(candidate));
                break;
            }
        }
    }
    return true;
}

bool cform::build() {
    built_ = false;
    if (!Load())
        return false;
    bool ok = true;
    // A control that fails does not stop the others or the window's Init() and placement, but
    // build() then returns false.
    for (ccontrol* c : controls()) {
        if (!c->Init())
            ok = false;
    }
    if (!Init())
        return false;
    // Derived windows may still change their size in Init: the window is
    // placed once that size is known.
    placeOnScreen();
    built_ = ok;
    return ok;
}

QString cform::windowKey() const {
    return fullObjectPath(this).trimmed();
}

// Gives a window that has a TextBoxParent its own stored geometry per box, by putting the box's
// path and a dot before the key.
QString cform::geometryKeyPrefix() const {
    const QVariant parent = property("TextBoxParent");
    QObject* box = parent.value<QObject*>();
    if (!box)
        return {};
    return fullObjectPath(box).toLower() + '.';
}

bool cform::Init() {
    Initializing = true;
    applyEnvironment();
    if (ResizeOnInit) {
        // The size at this point becomes the minimum, before a larger stored size is applied.
        setMinimumSize(size());
        if (!restoreSize())
            return false;
        // Called directly because resize() sends no event for an unchanged size, and a hidden
        // window gets its event only on showing.
        onResize();
    }
    // Forgets a position from an earlier build, so that placeOnScreen() centres the window when
    // none is restored now.
    restoredPos_.reset();
    if (RePosOnInit && !restorePosition())
        return false;
    return true;
}

bool cform::restoreSize() {
    const QString prefix = geometryKeyPrefix();
    Value height(0);
    if (!RetrieveProperty(windowKey(), prefix + kHeight, height, Value(PropertyType)))
        return false;
    Value width(0);
    if (!RetrieveProperty(windowKey(), prefix + kWidth, width, Value(PropertyType)))
        return false;
    const int h = height.isNumeric() ? static_cast<int>(height.toInt()) : 0;
    const int w = width.isNumeric() ? static_cast<int>(width.toInt()) : 0;
    // A stored size can only enlarge the window: 800 by 600 with 1000 by 500 stored becomes 1000
    // by 600.
    resize(w > this->width() ? w : this->width(), h > this->height() ? h : this->height());
    return true;
}

bool cform::restorePosition() {
    const QString prefix = geometryKeyPrefix();
    Value position{QString()};
    if (!RetrieveProperty(windowKey(), prefix + kPosition, position, Value(PropertyType)))
        return false;
    // "top,left"; anything else counts as nothing stored.
    static const QRegularExpression pair(QStringLiteral(R"(^\s*([+-]?\d+)[^,]*,\s*([+-]?\d+))"));
    const auto m = pair.match(position.toText());
    // Top comes first in the text and x first in QPoint: "120,300" gives QPoint(300, 120).
    if (m.hasMatch())
        restoredPos_ = QPoint(m.captured(2).toInt(), m.captured(1).toInt());
    if (!(windowState() & Qt::WindowMaximized)) {
        Value maximized{QString()};
        if (!RetrieveProperty(windowKey(), prefix + kMaximized, maximized, Value(PropertyType)))
            return false;
        if (maximized.toText().trimmed() == QLatin1String("Yes"))
            setWindowState(windowState() | Qt::WindowMaximized);
        else
            setWindowState(windowState() & ~Qt::WindowMaximized);
    }
    return true;
}

QMargins cform::frameMarginsNow() const {
    // Known once the system has made the window (on some systems only once
    // it is on the screen); none before.
    const QWindow* handle = windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

void cform::placeOnScreen() {
    // A child's position is relative to its parent, so screen placement does not apply.
    if (!isWindow())
        return;
    // Moving a window that is not on the screen yet drops its maximised
    // state; the normal geometry is placed and the state kept.
    const Qt::WindowStates state = windowState();
    placedWith_ = frameMarginsNow();
    // move() positions the frame, so centring needs the size with margins: an 816 by 639 frame in
    // a 1920 by 1040 area at 0,0 goes to 552,200.
    const QSize frameSize = size().grownBy(placedWith_);
    if (restoredPos_) {
        move(*restoredPos_);
    } else {
        QRect area;
        if (QWidget* p = parentWidget())
            area = p->window()->frameGeometry();
        else if (QScreen* s = QGuiApplication::primaryScreen())
            area = s->availableGeometry();
        if (area.isValid())
            move(area.x() + (area.width() - frameSize.width()) / 2,
                 area.y() + (area.height() - frameSize.height()) / 2);
    }
    if (const auto place = placeOnMonitor(QRect(pos(), frameSize), systemMonitors()))
        move(*place);
    if (windowState() != state)
        setWindowState(state);
    keepOnScreen();
    // Recorded after the last correction, so placeAgainWithFrame() can tell whether the window was
    // moved or resized since.
    placedAt_ = pos();
    placedSize_ = size();
}

void cform::placeAgainWithFrame() {
    // A window placed before its frame was known, and neither moved nor
    // resized since, is placed again with the frame; any other is only kept
    // on the screen.
    if (frameMarginsNow() != placedWith_ && pos() == placedAt_ && size() == placedSize_)
        placeOnScreen();
    else
        keepOnScreen();
}

void cform::keepOnScreen() {
    if (!isWindow() || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return;
    const QMargins margins = frameMarginsNow();
    const QRect frame(pos(), size().grownBy(margins));
    const QRect fitted = fitInto(frame, workAreaFor(frame, systemMonitors()));
    if (fitted.size() != frame.size()) {
        // A work area smaller than the designed size: the window shrinks to
        // it, and its layout shares out the room, so no command is cut off.
        const QSize client = fitted.size().shrunkBy(margins);
        // The minimum is lowered first, because resize() would not go below it. With side margins
        // of 8, 31 on top and 8 below, a fitted frame of 800 by 600 leaves a client of 784 by 561.
        setMinimumSize(minimumSize().boundedTo(client));
        resize(client);
    }
    if (fitted.topLeft() != pos())
        move(fitted.topLeft());
}

// Ends the set-up phase; only after this call do storeSize() and storePosition() write.
bool cform::initialize() {
    Initializing = false;
    initializedOnce_ = true;
    return true;
}

void cform::storeSize() {
    if (!initializedOnce_ || Initializing || !ResizeOnInit)
        return;
    const QString key = windowKey();
    const QString prefix = geometryKeyPrefix();
    const bool maximized = windowState() & Qt::WindowMaximized;
    // While maximised only the flag is written, so the normal size stored earlier survives for the
    // next restore.
    if (!maximized) {
        if (!SaveProperty(key, prefix + kHeight, Value(height()), Value(PropertyType)))
            return;
        if (!SaveProperty(key, prefix + kWidth, Value(width()), Value(PropertyType)))
            return;
    }
    SaveProperty(key, prefix + kMaximized, Value(maximized), Value(PropertyType));
}

void cform::storePosition() {
    if (!initializedOnce_ || Initializing || !RePosOnInit)
        return;
    // Top before left, the order restorePosition() expects.
    SaveProperty(windowKey(), geometryKeyPrefix() + kPosition,
                 Value(QString::number(y()) + ',' + QString::number(x())), Value(PropertyType));
}

void cform::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    onResize();
    storeSize();
}

void cform::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    storePosition();
}

bool cform::event(QEvent* e) {
    // Set before the base class dispatches the event, so closeEvent() already sees Closing as
    // true.
    if (e->type() == QEvent::Close)
        Closing = true;
    // Where the window manager draws the frame only once the window is on
    // the screen, its size is first known here. Only kept on the screen then:
    // a move or resize asked for meanwhile may still be on its way.
    if (e->type() == QEvent::WindowActivate && !activatedOnce_) {
        activatedOnce_ = true;
        keepOnScreen();
    }
    return QWidget::event(e);
}

void cform::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Placement comes before the first Refresh(); later shows repeat neither.
    if (!shownOnce_) {
        shownOnce_ = true;
        placeAgainWithFrame();
    }
    if (!refreshedOnShow_) {
        refreshedOnShow_ = true;
        Refresh();
    }
}

bool cform::AddObjectGroup(QObject* objChild) {
    return objChild ? groups_.add(objChild, objChild->property("group")) : true;
}

bool cform::DisplayGroup(const QString& strGroupName, bool bShow) {
    if (!groups_.contains(strGroupName))
        return true;
    for (QObject* o : groups_.members(strGroupName))
        if (auto* w = qobject_cast<QWidget*>(o))
            w->setVisible(bShow);
    Refresh();
    return true;
}

bool cform::EnabledGroup(const QString& strGroupName, bool bEnable) {
    if (!groups_.contains(strGroupName))
        return true;
    for (QObject* o : groups_.members(strGroupName)) {
        // Grids and edit boxes stay enabled (they scroll and copy) and only
        // refuse changes.
        if (auto* edit = qobject_cast<QPlainTextEdit*>(o)) {
            edit->setReadOnly(!bEnable);
        } else if (auto* text = qobject_cast<QTextEdit*>(o)) {
            text->setReadOnly(!bEnable);
        } else if (auto* view = qobject_cast<QAbstractItemView*>(o)) {
            if (view->property("ReadOnly").isValid()) {
                view->setProperty("ReadOnly", !bEnable);
            } else {
                // Triggers are saved only when there are some, so disabling twice does not replace
                // the saved set with NoEditTriggers and enabling brings back the originals.
                if (!bEnable && view->editTriggers() != QAbstractItemView::NoEditTriggers)
                    view->setProperty("ajustorEditTriggers", static_cast<int>(view->editTriggers()));
                const QVariant saved = view->property("ajustorEditTriggers");
                view->setEditTriggers(bEnable
                                          ? (saved.isValid() ? QAbstractItemView::EditTriggers(saved.toInt())
                                                             : view->editTriggers())
                                          : QAbstractItemView::NoEditTriggers);
            }
        } else if (auto* w = qobject_cast<QWidget*>(o)) {
            w->setEnabled(bEnable);
        }
    }
    // Refresh runs last, so for controls with the mode rule Status has the final say: with Status
    // P, a control just enabled here is disabled again unless its rule is off or inverted.
    Refresh();
    return true;
}

QList<ccontrol*> cform::controls() const {
    QList<ccontrol*> out;
    for (QWidget* w : findChildren<QWidget*>()) {
        // owning() climbs to the nearest control, so a viewport or label inside one yields that
        // same control; comparing the widget lists each control once.
        ccontrol* c = ccontrol::owning(w);
        if (c && c->widget() == w)
            out.append(c);
    }
    return out;
}

void cform::Refresh() {
    for (ccontrol* c : controls())
        c->Refresh();
}

Cursor* findTableFor(const QObject* control, const QString& alias) {
    // The window's own session comes first, then the active one, then the global one, so a
    // window's table hides others with the same alias.
    if (auto* f = qobject_cast<cform*>(formOf(control)))
        if (Cursor* c = f->dataSession().find(alias))
            return c;
    if (Cursor* c = DataSession::active().find(alias))
        return c;
    return DataSession::global().find(alias);
}

QVariant cform::showmodal() {
    QVariant result = ModalReturn;
    QEventLoop loop;
    ModalWatcher watcher(loop, result);
    installEventFilter(&watcher);
    // Modality has to be set before show(), since it has no effect on a window already visible.
    setWindowModality(Qt::ApplicationModal);
    show();
    QPointer<cform> alive(this); // a window released on close is gone after the loop
    // Without a visible window no Hide event would come to end the loop.
    if (isVisible())
        loop.exec(QEventLoop::DialogExec);
    if (alive)
        removeEventFilter(&watcher);
    return result;
}

} // namespace ajustor
