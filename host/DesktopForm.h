#pragma once
// A window whose state the IDE keeps in its desktop file.
#include "Forms.h"
#include "HostExport.h"
#include "IniFiles.h"

class HOST_EXPORT TDesktopForm : public TForm {
    Q_OBJECT
public:
    explicit TDesktopForm(TComponent* AOwner);

    AnsiString DesktopSection;
    bool SaveInDesktop = false;
    bool StateToSave = false;  // maintained by the IDE

    // The base values (position, size, visibility, dock state) under DesktopSection.
    virtual void SaveWindowState(TMemIniFile* Desktop, bool IsProject);
    virtual void LoadWindowState(TMemIniFile* Desktop);

public slots:
    virtual void FormDestroy(QObject* Sender);

protected:
    void AfterConstruction() override;
};
