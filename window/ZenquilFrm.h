#pragma once
#include "DockableForm.h"

class TZenquilForm : public TDockableForm {
    Q_OBJECT
public:
    using TDockableForm::TDockableForm;

    bool FUseSameWindow = false;

public slots:
    void FormCreate(QObject* Sender) override;
    void FormDestroy(QObject* Sender) override;
};

extern TZenquilForm* ZenquilForm;
