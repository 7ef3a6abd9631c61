#pragma once
// The IDE's dock sites: every dockable window lives in a QDockWidget container that is either
// docked into the left, right or bottom area of the main window or floats on its own. The
// window's dock events are raised around every change, whoever makes it: the IDE (menu,
// keyboard, desktop restore) or the user through Qt (float button, double-click on the title,
// dragging).
#include <QDockWidget>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>

#include "DockableForm.h"

class TDockContainer;

class TDockHost : public QObject {
    Q_OBJECT
public:
    explicit TDockHost(QMainWindow* MainWindow);
    ~TDockHost() override;

    // The sites, named "Left", "Right" and "Bottom"; what a docked form's DockedSite is.
    QWidget* Site(Qt::DockWidgetArea Area) const;
    QWidget* SiteByName(const QString& Name) const;
    static Qt::DockWidgetArea AreaOf(const QWidget* Site);

    // The container of a dockable form, made on first use: floating where the form was.
    QDockWidget* Adopt(TDockableForm* Form);
    QDockWidget* ContainerOf(const TForm* Form) const;

    void Dock(TDockableForm* Form, Qt::DockWidgetArea Area);
    void Float(TDockableForm* Form);
    void Place(TDesktopForm* Form, const host::TWindowPlacement& P);
    void Focus(TForm* Form);
    void ApplyDockActions(TDockableForm* Form);
    // Takes a form out of its container before it is destroyed, and drops the container.
    void Release(TDesktopForm* Form);
    // Every form out of its container (before the main window goes at exit).
    void ReleaseAll();

    // The desktop form that last had the focus (or was focused through the IDE).
    TDesktopForm* ActiveForm() const { return FActive; }

    std::function<void(const QString&)> Trace;

private:
    friend class TDockContainer;
    void Changed(TDockContainer* C);
    void FinishDrag();
    bool RaiseStart(TDockableForm* Form);
    void RaiseEnd(TDockableForm* Form);
    QWidget* CurrentSite(const QDockWidget* C) const;
    bool eventFilter(QObject* Obj, QEvent* E) override;

    QMainWindow* FMainWindow;
    std::map<Qt::DockWidgetArea, QWidget*> FSites;
    std::map<const TForm*, QPointer<TDockContainer>> FContainers;
    QPointer<TDesktopForm> FActive;
    QPointer<TDockableForm> FDragging; // a user drag in progress: start raised, end pending
    int FOwnChange = 0;                // the IDE is changing a container itself
};
