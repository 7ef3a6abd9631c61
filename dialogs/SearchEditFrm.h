#pragma once
// The editor of one search engine: its name and its search string, neither of them empty.
#include "Form.h"
#include "Text.h"
#include "ui_SearchEditFrm.h"

// Raised when the editor refuses to close with OK.
class ESearchException : public Exception {
public:
    using Exception::Exception;
};

class TSearchEditForm : public TForm, public Ui::SearchEditForm {
    Q_OBJECT
public:
    using TForm::TForm;

public slots:
    void btnOkClick(QObject* Sender);
    void FormKeyDown(QObject* Sender, TKeyCode& Key, TShiftState Shift);
    void FormShow(QObject* Sender);

protected:
    void SetupLayout() override { setupUi(this); }
};
