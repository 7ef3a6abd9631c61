#pragma once
// A window whose state the IDE keeps in its desktop file.
#include "Form.h"
#include "HostExport.h"
#include "HostRegistry.h"
#include "IniFile.h"

class HOST_EXPORT TDesktopForm : public TForm {
    Q_OBJECT
public:
    explicit TDesktopForm(TComponent* AOwner);

    AnsiString DesktopSection;
    bool SaveInDesktop = false;
    bool StateToSave = false; // maintained by the IDE: set while it saves the desktop

    // The base values under DesktopSection: position, size, visibility, docked or floating and
    // the dock site. Nothing happens without a desktop file or a section name. The save flag
    // means nothing to the base; it is handed on for the overrides.
    virtual void SaveWindowState(TMemIniFile* Desktop, bool IsProject);
    virtual void LoadWindowState(TMemIniFile* Desktop);

    // Where the window sits now, and what a desktop file holds for a section (Visible is false
    // when the section is missing).
    host::TWindowPlacement Placement() const;
    static host::TWindowPlacement ReadPlacement(const TCustomIniFile& Desktop,
                                                std::string_view Section);
    // Through the IDE when it takes part, else on the window itself.
    void ApplyPlacement(const host::TWindowPlacement& P);

public slots:
    virtual void FormDestroy(QObject* Sender);

protected:
    // Binds the create and destroy events to FormCreate and FormDestroy unless the layout
    // binds them to something else.
    void FinishCreate() override;
};
