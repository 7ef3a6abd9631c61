#pragma once
// A tool window that docks into the IDE's dock sites or floats on its own.
#include "DesktopForm.h"

class HOST_EXPORT TDockableForm : public TDesktopForm {
    Q_OBJECT
public:
    explicit TDockableForm(TComponent* AOwner);

    // DockableCmd and StayOnTopCmd first; a window adds its own actions after them.
    TActionList DockActionList;
    QAction* DockableCmd;  // checked while the window may dock
    QAction* StayOnTopCmd; // checked while the floating window stays on top

    // The two dock actions are kept with the base values.
    void SaveWindowState(TMemIniFile* Desktop, bool IsProject) override;
    void LoadWindowState(TMemIniFile* Desktop) override;

public slots:
    virtual void FormCreate(QObject* Sender);

private:
    void DockActionToggled();
};
