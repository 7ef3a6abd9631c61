#pragma once
// The editor of one search engine: its name and its search string, neither of them empty, and
// a name no other engine of the list has, and its keyword, which no other engine has either.
// Under the search string it shows the address a sample search would open.
#include <utility>
#include <vector>

#include "Form.h"
#include "StringList.h"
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

    // The names of the list's other engines (the one being edited left out), which OK refuses
    // letter case aside: engine names are the list's keys, and a second engine of a name would
    // replace the first when the list is stored.
    void SetOtherEngineNames(std::vector<AnsiString> Names) {
        FOtherEngineNames = std::move(Names);
    }
    // The keywords of the other engines, as "engine name=keyword": OK refuses any of them.
    void SetOtherKeywords(const TStringList& Keywords) { FOtherKeywords = Keywords; }

public slots:
    void btnOkClick(QObject* Sender);
    void FormKeyDown(QObject* Sender, TKeyCode& Key, TShiftState Shift);
    void FormShow(QObject* Sender);
    void memUrlChange(QObject* Sender);

protected:
    void SetupLayout() override;

private:
    std::vector<AnsiString> FOtherEngineNames;
    TStringList FOtherKeywords;
};

// The query the preview shows the address of.
AnsiString SampleSearchQuery();
