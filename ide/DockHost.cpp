/*
 * Wraps dockable forms in QDockWidget containers, moves those between the main window's dock areas
 * and floating, and tells each form about the change. A form gets its container on first use, and
 * FContainers maps one to the other from then on. IDE requests come in through Dock, Float, Place
 * and Focus, while moves made by the user come back from Qt's signals through Changed. Both paths
 * run in the same order: RaiseStart, the new docked site, RaiseEnd. FOwnChange is above zero while
 * the host moves a container itself, so that Changed ignores the signals this causes.
 */
#include "DockHost.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QLayout>
#include <QTimer>

namespace {
// A desktop form is named by its desktop section if it has one, and any other form by its object
// name.
QString NameOf(const TForm* Form) {
    if (auto* D = dynamic_cast<const TDesktopForm*>(Form); D && !D->DesktopSection.empty())
        return ToWide(D->DesktopSection);
    return Form->objectName();
}

constexpr const char* FloatBounds = "FloatBounds";

constexpr Qt::DockWidgetAreas DockAreas =
    Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea;
} // namespace

// The dock widget around one form. It reports moves to the host, remembers its floating bounds and
// repeats an activation that a recreated native window lost. Form turns null when the form is
// destroyed, which Changed tests for.
class TDockContainer : public QDockWidget {
public:
    TDockContainer(TDockHost* Host, TDockableForm* AForm, QWidget* Parent)
        : QDockWidget(AForm->windowTitle(), Parent), Form(AForm) {
        setObjectName(QStringLiteral("Dock") + NameOf(AForm));
        setAllowedAreas(DockAreas);
        setFeatures(DockWidgetClosable | DockWidgetMovable | DockWidgetFloatable);
        connect(AForm, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
        // One user move can emit both this signal and the next. The second call to Changed then
        // finds the site already recorded and raises nothing more.
        connect(this, &QDockWidget::topLevelChanged, Host, [Host, this] { Host->Changed(this); });
        connect(this, &QDockWidget::dockLocationChanged, Host,
                [Host, this] { Host->Changed(this); });
    }
    QPointer<TDockableForm> Form;
    // Until then, an activation asked for by the IDE that has not happened yet (see event).
    QDeadlineTimer ActivationPending{0};

protected:
    bool event(QEvent* E) override {
        if (E->type() == QEvent::WindowActivate)
            ActivationPending = QDeadlineTimer(0);
        // The web view turns the window into an OpenGL one when it is first shown, and Qt
        // then recreates the native window: an activation asked of the old one is lost.
        if (E->type() == QEvent::WinIdChange && !ActivationPending.hasExpired() && isFloating()) {
            // Cleared before the retry is queued, so one request leads to one retry at most. The
            // zero timer lets Qt finish switching the native window first.
            ActivationPending = QDeadlineTimer(0);
            QTimer::singleShot(0, this, [this] {
                if (isVisible())
                    activateWindow();
            });
        }
        return QDockWidget::event(E);
    }
    // Remembered so that floating again (from the menu) puts it back where the user had it.
    void moveEvent(QMoveEvent* E) override {
        QDockWidget::moveEvent(E);
        Remember();
    }
    void resizeEvent(QResizeEvent* E) override {
        QDockWidget::resizeEvent(E);
        Remember();
    }

private:
    // Records bounds only while floating and visible, so the geometry of a docked container never
    // replaces the place Float returns to.
    void Remember() {
        if (isFloating() && isVisible())
            setProperty(FloatBounds, QRect(pos(), size()));
    }
};

TDockHost::TDockHost(QMainWindow* MainWindow) : QObject(MainWindow), FMainWindow(MainWindow) {
    const std::pair<Qt::DockWidgetArea, const char*> Sites[] = {
        {Qt::LeftDockWidgetArea, "Left"},
        {Qt::RightDockWidgetArea, "Right"},
        {Qt::BottomDockWidgetArea, "Bottom"}};
    // A dock area is no widget in Qt; these stand for the sites a docked form names.
    for (const auto& [Area, Name] : Sites) {
        auto* Site = new QWidget(MainWindow);
        Site->setObjectName(QString::fromLatin1(Name));
        // AreaOf reads this property back to turn a site into its area.
        Site->setProperty("DockArea", int(Area));
        Site->hide();
        FSites[Area] = Site;
    }
    FMainWindow->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
    // Both bottom corners go to the side areas, so left and right docks reach the full height and
    // the bottom area lies between them.
    FMainWindow->setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    FMainWindow->setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);
    // Focus moving to something other than a desktop form fails the cast and leaves FActive at the
    // last desktop form.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* Now) {
        if (auto* F = dynamic_cast<TDesktopForm*>(TApplication::FormOf(Now)))
            FActive = F;
    });
}

TDockHost::~TDockHost() = default;

// Null for an area without a site, such as the top one; Dock then leaves the window where it is.
QWidget* TDockHost::Site(Qt::DockWidgetArea Area) const {
    auto It = FSites.find(Area);
    return It == FSites.end() ? nullptr : It->second;
}

// Case does not matter, so "left" finds "Left". An unknown name gives null, which makes Place
// float the window.
QWidget* TDockHost::SiteByName(const QString& Name) const {
    for (const auto& [Area, Site] : FSites)
        if (Site->objectName().compare(Name, Qt::CaseInsensitive) == 0)
            return Site;
    return nullptr;
}

// Both a null site and a widget without the property give NoDockWidgetArea, whose value is 0.
Qt::DockWidgetArea TDockHost::AreaOf(const QWidget* Site) {
    return Site ? Qt::DockWidgetArea(Site->property("DockArea").toInt()) : Qt::NoDockWidgetArea;
}

// Also null when the entry remains but the container itself has been deleted, as the map holds
// guarded pointers.
QDockWidget* TDockHost::ContainerOf(const TForm* Form) const {
    auto It = FContainers.find(Form);
    return It == FContainers.end() ? nullptr : It->second.data();
}

QWidget* TDockHost::CurrentSite(const QDockWidget* C) const {
    return C->isFloating() ? nullptr
                           : Site(FMainWindow->dockWidgetArea(const_cast<QDockWidget*>(C)));
}

// Position and size are read first because setWidget makes the form a child of the container,
// after which its geometry is relative to that.
QDockWidget* TDockHost::Adopt(TDockableForm* Form) {
    if (QDockWidget* C = ContainerOf(Form))
        return C;
    // The container floats where the form was put, with the form keeping its size.
    const QPoint Pos = Form->pos();
    const QSize Size = Form->size();
    auto* C = new TDockContainer(this, Form, FMainWindow);
    ++FOwnChange;
    FMainWindow->addDockWidget(Qt::RightDockWidgetArea, C);
    C->setFloating(true);
    C->setWidget(Form);
    --FOwnChange;
    C->resize(Size);
    C->layout()->activate();
    // Adds what the title bar and frame took from the form. If a 300x200 container leaves the form
    // 300x178, it grows by 0x22 to 300x222 and the form is back at 300x200.
    C->resize(Size + (Size - Form->size()));
    C->move(Pos);
    FContainers[Form] = C;
    Form->SetDockedSite(nullptr);
    // Lets eventFilter see the form's Hide event, so that closing the form hides the container
    // too.
    Form->installEventFilter(this);
    connect(Form, &QObject::destroyed, C, &QObject::deleteLater);
    connect(Form, &QObject::destroyed, this, [this, Form] { FContainers.erase(Form); });
    ApplyDockActions(Form);
    if (Trace)
        Trace(QStringLiteral("adopt %1 at %2,%3 size %4x%5")
                  .arg(NameOf(Form))
                  .arg(Pos.x())
                  .arg(Pos.y())
                  .arg(C->width())
                  .arg(C->height()));
    return C;
}

// Returns false when the form was destroyed during its start handler; callers must then return
// without touching it. The drag object lives only for this call.
bool TDockHost::RaiseStart(TDockableForm* Form) {
    QPointer<TDockableForm> Guard(Form);
    TDragDockObject Drag{Form};
    TDragDockObject* DragObject = &Drag;
    Form->DoStartDock(DragObject);
    // The handler may have destroyed the window; then there is nothing left to move.
    return !Guard.isNull();
}

// Reads the target from DockedSite, so the caller must set the new site first. A null target means
// the form floats.
void TDockHost::RaiseEnd(TDockableForm* Form) {
    QWidget* Target = Form->DockedSite();
    const QPoint At = Form->mapToGlobal(QPoint(0, 0));
    if (Trace)
        Trace(QStringLiteral("dock %1 %2")
                  .arg(NameOf(Form), Target ? Target->objectName() : QStringLiteral("floating")));
    Form->DoEndDock(Target, At.x(), At.y());
}

void TDockHost::Dock(TDockableForm* Form, Qt::DockWidgetArea Area) {
    QDockWidget* C = Adopt(Form);
    QWidget* Target = Site(Area);
    if (!Target || !Form->DockableCmd->isChecked())
        return;
    // Already in the requested place: the container is only shown, and no dock events are raised.
    if (!C->isFloating() && Form->DockedSite() == Target) {
        C->show();
        return;
    }
    if (!RaiseStart(Form))
        return;
    ++FOwnChange;
    FMainWindow->addDockWidget(Area, C);
    C->setFloating(false);
    C->show();
    --FOwnChange;
    Form->SetDockedSite(Target);
    RaiseEnd(Form);
}

void TDockHost::Float(TDockableForm* Form) {
    QDockWidget* C = Adopt(Form);
    if (C->isFloating() && Form->Floating())
        return;
    if (!RaiseStart(Form))
        return;
    ++FOwnChange;
    C->setFloating(true);
    // Where it floated before it was docked; the window may still change its height at the end.
    if (const QRect R = C->property(FloatBounds).toRect(); R.isValid()) {
        C->resize(R.size());
        C->move(host::FitOnScreen(R).topLeft());
    }
    C->show();
    --FOwnChange;
    Form->SetDockedSite(nullptr);
    // The stay-on-top flag is applied only to floating containers, so it has to be brought up to
    // date here.
    ApplyDockActions(Form);
    RaiseEnd(Form);
}

// Handles a container change that the host did not start, comparing where the container is now
// with the site last recorded in the form.
void TDockHost::Changed(TDockContainer* C) {
    TDockableForm* Form = C->Form;
    if (FOwnChange || !Form)
        return;
    if (!C->isFloating() && !Form->DockableCmd->isChecked()) {
        // Qt re-docks on a double-click whatever the allowed areas; a window that may not
        // dock goes straight back to floating.
        ++FOwnChange;
        C->setFloating(true);
        --FOwnChange;
    }
    if (C->isFloating())
        ApplyDockActions(Form);
    QWidget* Now = CurrentSite(C);
    // The start was already raised for this drag, so further changes only update the site;
    // FinishDrag raises the single end.
    if (FDragging == Form) {
        Form->SetDockedSite(Now);
        return;
    }
    if (Now == Form->DockedSite())
        return;
    // Qt tells of the change only once it has happened; the start is raised at once, before
    // the site changes, so the window still sees what it showed.
    if (!RaiseStart(Form))
        return;
    Form->SetDockedSite(Now);
    if (QGuiApplication::mouseButtons() & Qt::LeftButton) {
        // A drag (or the double-click that toggles floating): one end when the button goes up.
        FDragging = Form;
        qApp->installEventFilter(this);
        auto* Poll = new QTimer(this);
        Poll->setInterval(200);
        connect(Poll, &QTimer::timeout, this, [this, Poll] {
            // A release the window manager swallowed still ends the drag.
            if (!FDragging || !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
                Poll->deleteLater();
                FinishDrag();
            }
        });
        Poll->start();
        return;
    }
    RaiseEnd(Form);
}

// Can be reached from both the button release and the poll timer. The first call clears FDragging,
// so a second one returns without raising another end.
void TDockHost::FinishDrag() {
    qApp->removeEventFilter(this);
    TDockableForm* Form = FDragging;
    FDragging = nullptr;
    if (!Form)
        return;
    if (QDockWidget* C = ContainerOf(Form))
        Form->SetDockedSite(CurrentSite(C));
    RaiseEnd(Form);
}

bool TDockHost::eventFilter(QObject* Obj, QEvent* E) {
    if (E->type() == QEvent::MouseButtonRelease && FDragging)
        QTimer::singleShot(0, this, [this] { FinishDrag(); });
    if (E->type() == QEvent::Hide) {
        // A form hidden by itself (Close) takes its container with it; a form hidden because
        // its container was closed is left alone.
        if (auto* Form = dynamic_cast<TForm*>(Obj); Form && Form->isHidden())
            if (QDockWidget* C = ContainerOf(Form))
                C->hide();
    }
    return false;
}

void TDockHost::ApplyDockActions(TDockableForm* Form) {
    QDockWidget* C = ContainerOf(Form);
    if (!C)
        return;
    const bool Dockable = Form->DockableCmd->isChecked();
    C->setAllowedAreas(Dockable ? DockAreas : Qt::NoDockWidgetArea);
    // Float calls back into this method, but by then the container floats, so the second call
    // passes this test and the recursion ends.
    if (!Dockable && !C->isFloating()) {
        Float(Form);
        return;
    }
    const bool OnTop = Form->StayOnTopCmd->isChecked() && C->isFloating();
    // The flag is touched only when it differs, which spares a shown window from being hidden and
    // shown again.
    if (C->isFloating() && C->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != OnTop) {
        const bool Shown = C->isVisible();
        C->setWindowFlag(Qt::WindowStaysOnTopHint, OnTop); // hides a shown window
        if (Shown)
            C->show();
    }
}

// Restores a saved placement. Bounds without a positive width and height are ignored, while
// visibility is applied in either case.
void TDockHost::Place(TDesktopForm* Form, const host::TWindowPlacement& P) {
    auto* D = dynamic_cast<TDockableForm*>(Form);
    if (!D) {
        if (Form->isWindow() && P.Bounds.width() > 0 && P.Bounds.height() > 0) {
            Form->resize(P.Bounds.size());
            // Uses the frame's size, measured after the resize, so that the title bar and borders
            // are fitted on the screen along with the contents.
            Form->move(host::FitOnScreen(QRect(P.Bounds.topLeft(), Form->frameGeometry().size()))
                           .topLeft());
        }
        Form->setVisible(P.Visible);
        return;
    }
    QDockWidget* C = Adopt(D);
    QWidget* Target = P.Docked ? SiteByName(ToWide(P.DockSite)) : nullptr;
    if (Target && D->DockableCmd->isChecked()) {
        const Qt::DockWidgetArea Area = AreaOf(Target);
        Dock(D, Area);
        // Only one dimension matters in a dock area: for saved bounds of 300x200, the bottom area
        // takes the height 200 and a side area the width 300.
        if (P.Bounds.width() > 0 && P.Bounds.height() > 0) {
            if (Area == Qt::BottomDockWidgetArea)
                FMainWindow->resizeDocks({C}, {P.Bounds.height()}, Qt::Vertical);
            else
                FMainWindow->resizeDocks({C}, {P.Bounds.width()}, Qt::Horizontal);
        }
    } else {
        Float(D);
        if (P.Bounds.width() > 0 && P.Bounds.height() > 0) {
            C->resize(P.Bounds.size());
            C->move(
                host::FitOnScreen(QRect(P.Bounds.topLeft(), C->frameGeometry().size())).topLeft());
        }
    }
    // Comes last because Dock and Float may have shown the container. The form needs its own show
    // below, since one hidden by itself stays hidden inside a visible container.
    C->setVisible(P.Visible);
    if (P.Visible)
        D->show();
}

void TDockHost::Focus(TForm* Form) {
    if (auto* D = dynamic_cast<TDockableForm*>(Form)) {
        QDockWidget* C = Adopt(D);
        C->show();
        D->show();
        C->raise(); // a docked container tabbed with others becomes the current tab
        QWidget* Window = C->isFloating() ? static_cast<QWidget*>(C) : FMainWindow;
        // Must be set before the activation below, as the WindowActivate event clears it. For two
        // seconds a recreated native window is activated again; a docked or already active
        // container needs no retry.
        if (auto* Container = dynamic_cast<TDockContainer*>(C))
            Container->ActivationPending =
                C->isFloating() && !C->isActiveWindow() ? QDeadlineTimer(2000) : QDeadlineTimer(0);
        Window->raise();
        Window->activateWindow();
    } else {
        Form->show();
        Form->raise();
        Form->activateWindow();
    }
    QWidget* Focus = Form->focusWidget();
    // isAncestorOf is false for the form itself, so a form that is its own focus widget takes the
    // SetFocus path.
    if (Focus && Form->isAncestorOf(Focus))
        Focus->setFocus(Qt::ActiveWindowFocusReason);
    else
        Form->SetFocus();
    // Set directly, so ActiveForm is right even before the focus change arrives.
    if (auto* F = dynamic_cast<TDesktopForm*>(Form))
        FActive = F;
    if (Trace) {
        const QWidget* Site = Form->DockedSite();
        const QPoint At = Form->window()->pos();
        Trace(QStringLiteral("focus %1 %2 at %3,%4")
                  .arg(NameOf(Form), Site ? Site->objectName() : QStringLiteral("floating"))
                  .arg(At.x())
                  .arg(At.y()));
    }
}

void TDockHost::Release(TDesktopForm* Form) {
    auto It = FContainers.find(Form);
    if (It == FContainers.end())
        return;
    QPointer<TDockContainer> C = It->second;
    // The entry and the event filter go at once, so later lookups and hides of the form no longer
    // reach the container, which is deleted from the event loop.
    FContainers.erase(It);
    Form->removeEventFilter(this);
    if (C)
        C->deleteLater();
}

void TDockHost::ReleaseAll() {
    for (auto& [Form, C] : FContainers) {
        if (!C)
            continue;
        if (QWidget* W = C->widget()) {
            W->hide();
            W->removeEventFilter(this);
            // Deleting a container deletes its children, so the form is detached first and
            // outlives it.
            W->setParent(nullptr);
        }
        delete C.data();
    }
    FContainers.clear();
}
