#pragma once
// A tool window that docks into the IDE's dock sites or floats on its own.
#include "DesktopForm.h"

class HOST_EXPORT TDockableForm : public TDesktopForm {
    Q_OBJECT
public:
    explicit TDockableForm(TComponent* AOwner);

    TActionList DockActionList;
    QAction* DockableCmd;   // checked while the window may dock
    QAction* StayOnTopCmd;  // checked while the floating window stays on top

public slots:
    virtual void FormCreate(QObject* Sender);
};
