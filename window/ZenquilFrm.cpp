#include "ZenquilFrm.h"

TZenquilForm* ZenquilForm = nullptr;

void TZenquilForm::FormCreate(QObject* Sender) {
    TDockableForm::FormCreate(Sender);
    setWindowTitle(tr("Web Search"));
}

void TZenquilForm::FormDestroy(QObject* Sender) {
    TDockableForm::FormDestroy(Sender);
    ::ZenquilForm = nullptr;
}
