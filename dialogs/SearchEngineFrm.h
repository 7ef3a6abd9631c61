#pragma once
// The dialog in which the user maintains the engine list: insert, edit, delete and reorder by
// drag and drop, or F2 and Alt+Up/Down. The list view is the working copy; the store sees it
// only after OK.
#include <vector>

#include "Form.h"
#include "StringList.h"
#include "ui_SearchEngineFrm.h"

class TSearchEditForm;
struct TOpenSearchEngine;

class TSearchEngineForm : public TForm, public Ui::SearchEngineForm {
    Q_OBJECT
public:
    using TForm::TForm;

public slots:
    void FormCreate(QObject* Sender);
    void FormDestroy(QObject* Sender);
    void btnInsertClick(QObject* Sender);
    void FormKeyDown(QObject* Sender, TKeyCode& Key, TShiftState Shift);
    void FormClose(QObject* Sender, TCloseResponse& Action);
    void btnDeleteClick(QObject* Sender);
    void lstvwSearchEnginesSelectItem(QObject* Sender, QTreeWidgetItem* Item, bool Selected);
    void lstvwSearchEnginesDblClick(QObject* Sender);
    void lstvwSearchEnginesDragOver(QObject* Sender, QObject* Source, int X, int Y, int State,
                                    bool& Accept);
    void lstvwSearchEnginesDragDrop(QObject* Sender, QObject* Source, int X, int Y);
    void btnAboutClick(QObject* Sender);
    void btnImportClick(QObject* Sender);
    void btnExportClick(QObject* Sender);
    void btnPresetsClick(QObject* Sender);
    void btnFetchIconsClick(QObject* Sender);

protected:
    void SetupLayout() override { setupUi(this); }

public:
    // Adds Engine to the list as an import does. A name the list has already (letter case
    // aside) asks whether to replace that engine, keep both (the new one under a numbered name)
    // or skip the new one. Returns the engine's row, or nullptr when skipped.
    TListItem* AddImported(const TOpenSearchEngine& Engine);

private:
    TListItem* SelectedItem() const;
    // The engine names of every row but Skip, for the editor to refuse.
    std::vector<AnsiString> EngineNamesBut(const TListItem* Skip) const;
    TListItem* AddItem(const AnsiString& Caption, const AnsiString& SearchString,
                       const AnsiString& Keyword = {});
    // The keywords of the list's engines but Except, as "engine name=keyword".
    TStringList KeywordsBut(const TListItem* Except) const;
    void ExchangeRows(int A, int B);
    void ShowIcons();
    void MoveSelected(int Step);

    TSearchEditForm* FEditForm = nullptr;
};
