/*
 * Adds two checkable actions to a desktop window, for docking and for staying on top, and keeps
 * their states in the window's desktop section beside the base values. Clicks and loaded states
 * take the same path: a change of either action emits toggled, which runs DockActionToggled, and
 * that hands the window to the IDE's hook or, without one, sets the window flag itself.
 */
#include "DockableForm.h"

namespace {
constexpr const char* KDockable = "Dockable";
constexpr const char* KStayOnTop = "StayOnTop";
} // namespace

TDockableForm::TDockableForm(TComponent* AOwner)
    : TDesktopForm(AOwner), DockableCmd(new QAction(tr("&Dockable"), this)),
      StayOnTopCmd(new QAction(tr("Stay on &Top"), this)) {
    DockableCmd->setObjectName(QStringLiteral("DockableCmd"));
    DockableCmd->setCheckable(true);
    // Set before the signals are connected, so that construction does not run DockActionToggled.
    DockableCmd->setChecked(true);
    StayOnTopCmd->setObjectName(QStringLiteral("StayOnTopCmd"));
    StayOnTopCmd->setCheckable(true);
    DockActionList.Add(DockableCmd);
    DockActionList.Add(StayOnTopCmd);
    connect(DockableCmd, &QAction::toggled, this, [this] { DockActionToggled(); });
    connect(StayOnTopCmd, &QAction::toggled, this, [this] { DockActionToggled(); });
}

// Reached through the OnCreate binding made in TDesktopForm::FinishCreate. With an empty section,
// saving and loading would do nothing.
void TDockableForm::FormCreate(QObject*) {
    // A window that names no section of its own is still kept, under its class name.
    if (DesktopSection.empty())
        DesktopSection = metaObject()->className();
}

void TDockableForm::DockActionToggled() {
    if (host::Hooks().DockActionsChanged) {
        host::Hooks().DockActionsChanged(this);
        return;
    }
    // Without the IDE only staying on top means something, and only for a window of its own.
    const bool OnTop = StayOnTopCmd->isChecked();
    if (!isWindow() || windowFlags().testFlag(Qt::WindowStaysOnTopHint) == OnTop)
        return;
    // Read before the flag changes: afterwards the window is hidden and isVisible() would say
    // false.
    const bool Shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, OnTop); // hides a shown window
    if (Shown)
        show();
}

void TDockableForm::SaveWindowState(TMemIniFile* Desktop, bool IsProject) {
    TDesktopForm::SaveWindowState(Desktop, IsProject);
    if (!Desktop || DesktopSection.empty())
        return;
    Desktop->WriteBool(DesktopSection, KDockable, DockableCmd->isChecked());
    Desktop->WriteBool(DesktopSection, KStayOnTop, StayOnTopCmd->isChecked());
}

void TDockableForm::LoadWindowState(TMemIniFile* Desktop) {
    TDesktopForm::LoadWindowState(Desktop);
    if (!Desktop || DesktopSection.empty() || !Desktop->SectionExists(DesktopSection))
        return;
    // The current state is the default, so a missing key changes nothing and emits no toggled.
    DockableCmd->setChecked(Desktop->ReadBool(DesktopSection, KDockable, DockableCmd->isChecked()));
    StayOnTopCmd->setChecked(
        Desktop->ReadBool(DesktopSection, KStayOnTop, StayOnTopCmd->isChecked()));
}
