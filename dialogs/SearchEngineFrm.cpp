/*
 * Runs the engine list dialog from loading to storing. FormCreate fills one row per engine from
 * the stored lists and creates the edit form that inserting and editing share, so it has to run
 * before any other handler. The handlers then work on the rows alone, and FormClose gathers them
 * into lists again when the dialog ends with OK. A row carries more than its three visible texts:
 * an icon, a suggestion template and its switch sit on the name column, and code that moves or
 * copies a row has to take them along. Engines are looked up by name, so the editor refuses a name
 * already taken and AddImported asks what to do about it.
 */
#include "SearchEngineFrm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <memory>
#include <utility>

#include "ControlText.h"
#include "EditorService.h"
#include "EngineChoiceFrm.h"
#include "EngineIcons.h"
#include "OpenSearch.h"
#include "SearchAboutFrm.h"
#include "SearchEditFrm.h"
#include "SearchEngines.h"
#include "StringList.h"

namespace {

// The list view's BeginUpdate/EndUpdate: one redraw at the end, also when an error passes.
class TItemsUpdate {
public:
    // Remembers whether updates were on instead of assuming it, so that a guard inside another
    // guard does not switch redrawing back on too early.
    explicit TItemsUpdate(TListView* List) : FList(List), FWasEnabled(List->updatesEnabled()) {
        FList->setUpdatesEnabled(false);
    }
    ~TItemsUpdate() { FList->setUpdatesEnabled(FWasEnabled); }
    TItemsUpdate(const TItemsUpdate&) = delete;
    // Not copyable, because a second destructor run would restore the list's state twice, the
    // first time while the other guard still needs it off.
    TItemsUpdate& operator=(const TItemsUpdate&) = delete;

private:
    TListView* FList;
    bool FWasEnabled;
};

// Frees a short-lived form when it goes out of scope.
struct TFreeForm {
    // The deleter for the unique_ptr forms below: they come from TComponent::Create, so they go
    // back through TComponent::Free and not through a plain delete. This also covers the early
    // returns and exceptions after ShowModal.
    void operator()(TComponent* C) const { TComponent::Free(C); }
};

// In pixels, both the name column's starting width and the most the user can drag it to.
constexpr int CEngineNameMaxWidth = 100;
constexpr int CKeywordWidth = 70;

// The list view's columns, and where a row keeps its engine's suggestion template.
enum TColumn { colName, colSearchString, colKeyword };
// Both roles are set on the name column. The loading, the editor, the import, the export,
// ExchangeRows and FormClose have to agree on that column, since data set on another one would not
// be found.
constexpr int CSuggestionsRole = Qt::UserRole + 1;
constexpr int CSuggestionsOnRole = Qt::UserRole + 2; // whether they show as the user types

// A function and not a constant, so that the text is translated when the file dialog opens. The
// ";;" separates the two filters.
QString SDescriptionFiles() {
    return QCoreApplication::translate("SearchEngineFrm",
                                       "Search engine descriptions (*.xml);;All files (*)");
}

} // namespace

void TSearchEngineForm::FormCreate(QObject* /*Sender*/) {
    // The selection stays visible while another control has the focus.
    QPalette P = lstvwSearchEngines->palette();
    for (QPalette::ColorRole Role : {QPalette::Highlight, QPalette::HighlightedText})
        P.setColor(QPalette::Inactive, Role, P.color(QPalette::Active, Role));
    // The changed copy has to be set again; changing P alone does not touch the list.
    lstvwSearchEngines->setPalette(P);
    QHeaderView* Header = lstvwSearchEngines->header();
    Header->setSectionsClickable(false);
    Header->setSectionsMovable(false);
    Header->resizeSection(0, CEngineNameMaxWidth);
    // The search string takes the room the name and the keyword leave.
    Header->setStretchLastSection(false);
    // Stretch gives this column whatever is left: in a list 500 pixels wide with the name at 100
    // and the keyword at 70, it gets 330.
    Header->setSectionResizeMode(colSearchString, QHeaderView::Stretch);
    Header->resizeSection(colKeyword, CKeywordWidth);
    // Undoes a drag beyond the limit: at 140 the section is set back to 100, which emits the
    // signal once more, and that second call stops because 100 is not greater than 100.
    connect(Header, &QHeaderView::sectionResized, this, [Header](int Section, int, int Size) {
        if (Section == 0 && Size > CEngineNameMaxWidth)
            Header->resizeSection(0, CEngineNameMaxWidth);
    });
    vcl::SetPopupMenu(lstvwSearchEngines, PopupMenu1);

    {
        // Four lists tied together by engine name. The engines decide which rows exist and in what
        // order; the other three are only looked up, so an entry for a name that is not among the
        // engines shows up nowhere.
        TStringList Engines, Keywords, Suggestions, SuggestionsOn;
        LoadSearchEngines(Engines);
        LoadSearchEngineKeywords(Keywords);
        LoadEngineSuggestions(Suggestions, SuggestionsOn);
        // Lives until the end of this block, so the list is redrawn once, after the rows, the
        // icons and the selection are all in place.
        TItemsUpdate Update(lstvwSearchEngines);
        for (int I = 0; I < Engines.Count(); ++I) {
            const AnsiString Name = Engines.Names(I);
            TListItem* Item = AddItem(Name, Engines.Values(Name), Keywords.Values(Name));
            Item->setData(colName, CSuggestionsRole, ToWide(Suggestions.Values(Name)));
            // Only the text "1" means on; any other value counts as off. FormClose writes "1" or
            // an empty text to match.
            Item->setData(colName, CSuggestionsOnRole, SuggestionsOn.Values(Name) == "1");
        }
        ShowIcons();
        if (lstvwSearchEngines->topLevelItemCount() > 0)
            lstvwSearchEngines->setCurrentItem(lstvwSearchEngines->topLevelItem(0));
    }
    // One edit form serves the whole life of the dialog and keeps its fields between uses. Whoever
    // shows it has to fill every field and both lists of taken names and keywords first, or the
    // previous engine's values would still be there.
    FEditForm = TComponent::Create<TSearchEditForm>(this);
}

void TSearchEngineForm::FormDestroy(QObject* /*Sender*/) {
    // The member is null before the form is freed, so nothing that runs meanwhile can reach the
    // form through it.
    TComponent::Free(std::exchange(FEditForm, nullptr));
}

void TSearchEngineForm::btnInsertClick(QObject* /*Sender*/) {
    vcl::SetText(FEditForm->memUrl, "");
    vcl::SetText(FEditForm->edtEngineName, "");
    // No row equals nullptr, so every name in the list counts as taken for a new engine; the same
    // goes for the keywords below.
    FEditForm->SetOtherEngineNames(EngineNamesBut(nullptr));
    vcl::SetText(FEditForm->edtKeyword, "");
    FEditForm->SetOtherKeywords(KeywordsBut(nullptr));
    vcl::SetText(FEditForm->edtSuggestions, "");
    FEditForm->chkbxSuggestions->setChecked(false);
    if (FEditForm->ShowModal() != mrOk)
        return;
    // The row is made only after OK. The editor's own check has passed by then: the name and the
    // search string are filled in, and the name is new and free of "=".
    TListItem* Item = AddItem(vcl::Text(FEditForm->edtEngineName), vcl::Text(FEditForm->memUrl),
                              vcl::Text(FEditForm->edtKeyword));
    // AddItem leaves the icon out, so a single new row fetches its own here without a pass over
    // the whole list.
    Item->setIcon(colName, CachedEngineIcon(Item->text(colSearchString)));
    Item->setData(colName, CSuggestionsRole, FEditForm->edtSuggestions->text());
    Item->setData(colName, CSuggestionsOnRole, FEditForm->chkbxSuggestions->isChecked());
    lstvwSearchEngines->setCurrentItem(Item);
    btnDelete->setEnabled(true);
}

void TSearchEngineForm::FormKeyDown(QObject* /*Sender*/, TKeyCode& Key, TShiftState Shift) {
    if (Key == KeyEscape) {
        Close();
        return;
    }
    // What the mouse does in the list, from the keyboard: F2 edits the selected engine as a
    // double click does, Alt+Up and Alt+Down move it as a drag does.
    constexpr TKeyCode CKeyUp = 38, CKeyDown = 40, CKeyF2 = 0x71;
    // Arrow keys can arrive with the keypad flag set, which would make the exact comparison with
    // Alt fail. Any other extra modifier, such as Ctrl, still rules the shortcut out.
    const int Modifiers = Shift & ~int(Qt::KeypadModifier);
    if (Key == CKeyF2 && Modifiers == 0 && SelectedItem()) {
        // Key is a reference, and zero marks it as used by the VCL's convention. It is cleared
        // before the call because the editor is modal and returns only once the user has finished.
        Key = 0;
        lstvwSearchEnginesDblClick(lstvwSearchEngines);
    } else if ((Key == CKeyUp || Key == CKeyDown) && Modifiers == int(Qt::AltModifier) &&
               lstvwSearchEngines->hasFocus()) {
        // Up is a step of -1, towards row 0. Unlike F2, moving needs the focus in the list, so
        // that Alt with an arrow keeps its own meaning in other controls.
        const int Step = Key == CKeyUp ? -1 : 1;
        Key = 0;
        MoveSelected(Step);
    }
}

void TSearchEngineForm::FormClose(QObject* /*Sender*/, TCloseResponse& /*Action*/) {
    // Whatever way the dialog closes, only OK reaches the saving below; otherwise the rows are
    // dropped and the stored engines stay as they were.
    if (ModalResult() != mrOk)
        return;
    TStringList Engines, Keywords, Suggestions, SuggestionsOn;
    // The templates and their switches go with the rows, renamed or not.
    // By name: of two engines whose names differ only in letter case one is kept, in the
    // first one's row.
    for (int I = 0; I < lstvwSearchEngines->topLevelItemCount(); ++I) {
        const TListItem* Item = lstvwSearchEngines->topLevelItem(I);
        const AnsiString Name = vcl::Text(Item, colName);
        Engines.SetValues(Name, vcl::Text(Item, colSearchString));
        Keywords.SetValues(Name, vcl::Text(Item, colKeyword));
        Suggestions.SetValues(Name, FromWide(Item->data(colName, CSuggestionsRole).toString()));
        // A row that never had the switch set gives an invalid QVariant, which toBool reads as
        // false, so it is stored as off.
        SuggestionsOn.SetValues(Name, Item->data(colName, CSuggestionsOnRole).toBool() ? "1" : "");
    }
    SaveSearchEngines(Engines);
    SaveSearchEngineKeywords(Keywords);
    SaveEngineSuggestions(Suggestions, SuggestionsOn);
}

void TSearchEngineForm::btnDeleteClick(QObject* /*Sender*/) {
    // Deleting a QTreeWidgetItem also takes it out of its list, and with nothing selected this
    // deletes a null pointer, which does nothing.
    delete SelectedItem(); // no confirmation
    // The first row becomes current, not the neighbour of the deleted one. With no row left there
    // is nothing to delete, so the button goes off until a row is added or selected.
    if (lstvwSearchEngines->topLevelItemCount() > 0)
        lstvwSearchEngines->setCurrentItem(lstvwSearchEngines->topLevelItem(0));
    else
        btnDelete->setEnabled(false);
}

// Only ever switches the button on: a deselection is ignored, and btnDeleteClick switches it off
// when the list runs empty.
void TSearchEngineForm::lstvwSearchEnginesSelectItem(QObject* /*Sender*/, QTreeWidgetItem* Item,
                                                     bool Selected) {
    if (Item && Selected)
        btnDelete->setEnabled(true);
}

void TSearchEngineForm::lstvwSearchEnginesDblClick(QObject* /*Sender*/) {
    // The selected engine, not the row under the pointer.
    TListItem* Item = SelectedItem();
    if (!Item)
        return;
    // The texts come back byte for byte unless the user changes them.
    vcl::SetText(FEditForm->edtEngineName, vcl::Text(Item, colName));
    vcl::SetText(FEditForm->memUrl, vcl::Text(Item, colSearchString));
    vcl::SetText(FEditForm->edtKeyword, vcl::Text(Item, colKeyword));
    // Leaves out the engine's own keyword, so that keeping it unchanged is not refused as a
    // duplicate.
    FEditForm->SetOtherKeywords(KeywordsBut(Item));
    FEditForm->edtSuggestions->setText(Item->data(colName, CSuggestionsRole).toString());
    FEditForm->chkbxSuggestions->setChecked(Item->data(colName, CSuggestionsOnRole).toBool());
    // Its own name is no clash: keeping it, or changing only its letter case, is fine.
    FEditForm->SetOtherEngineNames(EngineNamesBut(Item));
    if (FEditForm->ShowModal() != mrOk)
        return;
    // Written back only after OK; a cancelled edit has touched nothing but the edit form, and the
    // next use fills that anew.
    vcl::SetText(Item, colName, vcl::Text(FEditForm->edtEngineName));
    vcl::SetText(Item, colSearchString, vcl::Text(FEditForm->memUrl));
    vcl::SetText(Item, colKeyword, vcl::Text(FEditForm->edtKeyword));
    Item->setData(colName, CSuggestionsRole, FEditForm->edtSuggestions->text());
    Item->setData(colName, CSuggestionsOnRole, FEditForm->chkbxSuggestions->isChecked());
    // The icon is looked up by search string, which may just have changed, so this comes after the
    // new text is in the row.
    Item->setIcon(colName, CachedEngineIcon(Item->text(colSearchString)));
}

void TSearchEngineForm::lstvwSearchEnginesDragOver(QObject* Sender, QObject* Source, int X, int Y,
                                                   int /*State*/, bool& Accept) {
    Accept = Sender == lstvwSearchEngines && Source == lstvwSearchEngines;
    if (Accept) {
        // No row lies under the pointer in the empty space below the last one, and dropping an
        // engine on itself would move nothing.
        const TListItem* Target = lstvwSearchEngines->itemAt(X, Y);
        if (!Target || Target == SelectedItem())
            Accept = false;
    }
}

void TSearchEngineForm::lstvwSearchEnginesDragDrop(QObject* Sender, QObject* Source, int X, int Y) {
    // Makes the same tests as the drag-over handler, so the move does not depend on that one
    // having run for the final position.
    if (Sender != lstvwSearchEngines || Source != lstvwSearchEngines)
        return;
    TItemsUpdate Update(lstvwSearchEngines);
    TListItem* Target = lstvwSearchEngines->itemAt(X, Y);
    TListItem* Selected = SelectedItem();
    if (!Selected || !Target || Target == Selected)
        return;
    // The dragged engine bubbles to just before the target; the rows (and the selection)
    // stay where they are, only their contents move.
    const int S = lstvwSearchEngines->indexOfTopLevelItem(Selected);
    const int T = lstvwSearchEngines->indexOfTopLevelItem(Target);
    // Moving down stops one short of the target. With rows A B C D E, dragging B (1) onto E (4)
    // swaps 1-2 and 2-3 and gives A C D B E. Onto the row right below, the loop does not run, as
    // the engine is already just before it.
    if (S < T) {
        for (int I = S; I <= T - 2; ++I)
            ExchangeRows(I, I + 1);
    } else {
        // Moving up ends in the target's own row, pushing the target down. With rows A B C D,
        // dragging D (3) onto B (1) swaps 3-2 and 2-1 and gives A D B C.
        for (int I = S; I >= T + 1; --I)
            ExchangeRows(I, I - 1);
    }
}

void TSearchEngineForm::btnAboutClick(QObject* /*Sender*/) {
    const std::unique_ptr<TAboutForm, TFreeForm> About(TComponent::Create<TAboutForm>(this));
    About->ShowModal();
}

// Step is -1 or 1, so a single exchange with the neighbour is the whole move. At either end of the
// list nothing happens; there is no wrapping round.
void TSearchEngineForm::MoveSelected(int Step) {
    TListItem* Selected = SelectedItem();
    if (!Selected)
        return;
    const int From = lstvwSearchEngines->indexOfTopLevelItem(Selected);
    const int To = From + Step;
    if (To < 0 || To >= lstvwSearchEngines->topLevelItemCount())
        return;
    ExchangeRows(From, To);
    // The selection goes with the engine, so that the next key moves it on.
    lstvwSearchEngines->setCurrentItem(lstvwSearchEngines->topLevelItem(To));
}

// Returns nullptr when no row is selected, so callers have to test the result before using it.
TListItem* TSearchEngineForm::SelectedItem() const {
    const QList<QTreeWidgetItem*> Selected = lstvwSearchEngines->selectedItems();
    return Selected.isEmpty() ? nullptr : Selected.first();
}

// Rows are compared by address, not by name, so Skip leaves out exactly one row, and nullptr
// leaves out none.
std::vector<AnsiString> TSearchEngineForm::EngineNamesBut(const TListItem* Skip) const {
    std::vector<AnsiString> Names;
    for (int I = 0; I < lstvwSearchEngines->topLevelItemCount(); ++I)
        if (const TListItem* Item = lstvwSearchEngines->topLevelItem(I); Item != Skip)
            Names.push_back(vcl::Text(Item, colName));
    return Names;
}

TListItem* TSearchEngineForm::AddItem(const AnsiString& Caption, const AnsiString& SearchString,
                                      const AnsiString& Keyword) {
    // Built with the list as its parent, the item is appended as the last row and belongs to the
    // list.
    auto* Item = new TListItem(lstvwSearchEngines);
    vcl::SetText(Item, colName, Caption);
    vcl::SetText(Item, colSearchString, SearchString);
    vcl::SetText(Item, colKeyword, Keyword);
    // Without the editable flag a text cannot be changed in place, so a change by the user has to
    // go through the edit form and its checks.
    Item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled |
                   Qt::ItemNeverHasChildren);
    // No icon yet: the list as loaded gets its icons in one go (ShowIcons), a row added later
    // its own.
    return Item;
}

void TSearchEngineForm::ShowIcons() {
    TEngineIconFolder Icons(lstvwSearchEngines->topLevelItemCount());
    for (int I = 0; I < lstvwSearchEngines->topLevelItemCount(); ++I) {
        TListItem* Item = lstvwSearchEngines->topLevelItem(I);
        const bool Shown = Item->data(colName, Qt::DecorationRole).isValid();
        // The search string is passed as a function, so it is read only if the callee asks for it.
        // An empty result leaves the row's icon as it is.
        if (const auto Icon =
                Icons.IconToGive(Shown, [Item] { return Item->text(colSearchString); }))
            Item->setIcon(colName, *Icon);
    }
}

void TSearchEngineForm::btnFetchIconsClick(QObject* /*Sender*/) {
    QStringList Addresses;
    for (int I = 0; I < lstvwSearchEngines->topLevelItemCount(); ++I)
        Addresses << lstvwSearchEngines->topLevelItem(I)->text(colSearchString);
    // Disabled before the request, not after it: the callback enables the button again, and
    // disabling it later could undo that if the callback had already run. Meanwhile no second
    // fetch can be started.
    btnFetchIcons->setEnabled(false);
    FetchEngineIcons(Addresses, this, [this](int Fetched, int Asked) {
        btnFetchIcons->setEnabled(true);
        // Goes over the rows as they are now, not over the addresses collected at the start, so
        // rows added, moved or deleted in between do no harm.
        ShowIcons();
        //: %1 sites gave an icon, of %2 asked.
        ShowHostMessage(FromWide(
            QCoreApplication::translate("SearchEngineFrm", "Site icons: %1 of %2 sites gave one")
                .arg(Fetched)
                .arg(Asked)));
    });
}

// Swaps the contents and leaves the items in place, so pointers to the items and the selection
// stay with their positions. Anything new that a row stores has to be swapped here too, or a move
// would leave it behind with the wrong engine.
void TSearchEngineForm::ExchangeRows(int A, int B) {
    TListItem* First = lstvwSearchEngines->topLevelItem(A);
    TListItem* Second = lstvwSearchEngines->topLevelItem(B);
    for (int Column : {colName, colSearchString, colKeyword}) {
        const AnsiString Text = vcl::Text(First, Column);
        vcl::SetText(First, Column, vcl::Text(Second, Column));
        vcl::SetText(Second, Column, Text);
    }
    const QIcon Icon = First->icon(colName);
    First->setIcon(colName, Second->icon(colName));
    Second->setIcon(colName, Icon);
    for (int Role : {CSuggestionsRole, CSuggestionsOnRole}) {
        const QVariant Data = First->data(colName, Role);
        First->setData(colName, Role, Second->data(colName, Role));
        Second->setData(colName, Role, Data);
    }
}

TStringList TSearchEngineForm::KeywordsBut(const TListItem* Except) const {
    TStringList Keywords;
    for (int I = 0; I < lstvwSearchEngines->topLevelItemCount(); ++I) {
        const TListItem* Item = lstvwSearchEngines->topLevelItem(I);
        // Rows without a keyword are left out, so that any number of engines can do without one.
        // An engine "Wiki" with the keyword "w" gives "Wiki=w".
        if (Item != Except && !Item->text(colKeyword).isEmpty())
            Keywords.Add(vcl::Text(Item, colName) + '=' + vcl::Text(Item, colKeyword));
    }
    return Keywords;
}

TListItem* TSearchEngineForm::AddImported(const TOpenSearchEngine& Engine) {
    QString Name = ToWide(Engine.Name);
    // The engine list separates name and search string by the first "=".
    if (Name.contains(QLatin1Char('=')))
        throw EOpenSearchError(
            FromWide(QCoreApplication::translate(
                         "SearchEngineFrm",
                         "The engine name \"%1\" holds \"=\", which an engine name cannot.")
                         .arg(Name)));
    // Finds a row by name, letter case aside, as the editor's check does. It searches the live
    // list, so engines added earlier in the same import count as well.
    const auto RowNamed = [this](const QString& N) -> TListItem* {
        for (int I = 0; I < lstvwSearchEngines->topLevelItemCount(); ++I)
            if (SameText(vcl::Text(lstvwSearchEngines->topLevelItem(I), colName), FromWide(N)))
                return lstvwSearchEngines->topLevelItem(I);
        return nullptr;
    };
    TListItem* Existing = RowNamed(Name);
    if (Existing) {
        QString Numbered;
        // Tries numbers from 2 up until one is free. If the list holds "Wiki" and "wiki (2)",
        // importing "Wiki" tries "Wiki (2)", finds it taken, and settles on "Wiki (3)". The name
        // is fixed before asking because the question shows it.
        for (int N = 2; Numbered.isEmpty() || RowNamed(Numbered); ++N)
            Numbered = QStringLiteral("%1 (%2)").arg(Name).arg(N);
        QMessageBox Ask(QMessageBox::Question, windowTitle(),
                        QCoreApplication::translate(
                            "SearchEngineFrm",
                            "The list has an engine named \"%1\" already. Replace it, keep both "
                            "(the new one as \"%2\") or skip the new one?")
                            .arg(Existing->text(colName), Numbered),
                        QMessageBox::NoButton, this);
        Ask.setObjectName(QStringLiteral("AskReplace"));
        QPushButton* Replace = Ask.addButton(
            QCoreApplication::translate("SearchEngineFrm", "&Replace"), QMessageBox::AcceptRole);
        QPushButton* KeepBoth = Ask.addButton(
            QCoreApplication::translate("SearchEngineFrm", "&Keep Both"), QMessageBox::AcceptRole);
        QPushButton* Skip = Ask.addButton(QCoreApplication::translate("SearchEngineFrm", "&Skip"),
                                          QMessageBox::RejectRole);
        // Enter, Escape and closing the box all mean skipping, so the list changes only when one
        // of the other two buttons is chosen.
        Ask.setDefaultButton(Skip);
        Ask.setEscapeButton(Skip);
        Ask.exec();
        // Tells the answers apart by button, since Replace and Keep Both share the same role.
        if (Ask.clickedButton() == Replace) {
            // The row keeps its own name, its keyword and its suggestion switch; only the search
            // string and the suggestion template come from the import.
            vcl::SetText(Existing, colSearchString, Engine.SearchString);
            Existing->setData(colName, CSuggestionsRole, ToWide(Engine.Suggestions));
            return Existing;
        }
        if (Ask.clickedButton() != KeepBoth)
            return nullptr;
        Name = Numbered;
    }
    // The keyword stays empty and the suggestion switch unset, which reads as off, until the user
    // edits the engine.
    TListItem* Item = AddItem(FromWide(Name), Engine.SearchString);
    Item->setIcon(colName, CachedEngineIcon(Item->text(colSearchString)));
    Item->setData(colName, CSuggestionsRole, ToWide(Engine.Suggestions));
    return Item;
}

void TSearchEngineForm::btnImportClick(QObject* /*Sender*/) {
    QFileDialog Dialog(this,
                       QCoreApplication::translate("SearchEngineFrm", "Import Search Engines"),
                       QString(), SDescriptionFiles());
    Dialog.setObjectName(QStringLiteral("ImportFiles"));
    Dialog.setFileMode(QFileDialog::ExistingFiles);
    if (Dialog.exec() != QDialog::Accepted)
        return;
    QStringList Refused;
    TListItem* Last = nullptr;
    for (const QString& Path : Dialog.selectedFiles()) {
        try {
            // A nullptr means the user skipped this engine; Last then still points to the one
            // taken before it.
            if (TListItem* Item = AddImported(ReadOpenSearchFile(Path)))
                Last = Item;
        } catch (const EOpenSearchError& E) {
            // A refused file is only noted, so that the remaining files still get their turn.
            Refused << ToWide(E.Message());
        }
    }
    if (Last) {
        lstvwSearchEngines->setCurrentItem(Last);
        btnDelete->setEnabled(true);
    }
    // Thrown last, after the selection is set: the engines that did come in stay in the list, and
    // one message covers all the refusals.
    if (!Refused.isEmpty())
        throw Exception(FromWide(QCoreApplication::translate("SearchEngineFrm", "Not imported:\n%1")
                                     .arg(Refused.join(QLatin1Char('\n')))));
}

void TSearchEngineForm::btnExportClick(QObject* /*Sender*/) {
    const int Count = lstvwSearchEngines->topLevelItemCount();
    if (Count == 0)
        return;
    const std::unique_ptr<TEngineChoiceForm, TFreeForm> Choice(
        TComponent::Create<TEngineChoiceForm>(this));
    Choice->setWindowTitle(QCoreApplication::translate("SearchEngineFrm", "Export Search Engines"));
    const TListItem* Selected = SelectedItem();
    // One choice per row, in row order, so a ticked index below is also the row's index in the
    // list. Adding, leaving out or sorting choices here would export the wrong engines.
    for (int I = 0; I < Count; ++I) {
        const TListItem* Item = lstvwSearchEngines->topLevelItem(I);
        Choice->AddChoice(vcl::Text(Item, colName), vcl::Text(Item, colSearchString),
                          Item == Selected);
    }
    if (Choice->ShowModal() != mrOk)
        return;
    QFileDialog Dialog(
        this, QCoreApplication::translate("SearchEngineFrm", "Export Search Engines to Folder"));
    Dialog.setObjectName(QStringLiteral("ExportFolder"));
    Dialog.setFileMode(QFileDialog::Directory);
    Dialog.setOption(QFileDialog::ShowDirsOnly);
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
        return;
    const QDir Folder(Dialog.selectedFiles().first());
    QStringList Failed;
    for (const int Row : Choice->Ticked()) {
        const TListItem* Item = lstvwSearchEngines->topLevelItem(Row);
        const AnsiString Name = vcl::Text(Item, colName);
        try {
            const QByteArray Document = WriteOpenSearchDescription(
                {Name, vcl::Text(Item, colSearchString),
                 FromWide(Item->data(colName, CSuggestionsRole).toString())});
            // A file of that name is the user's: it stays, and the engine takes a numbered name.
            const QString Base = OpenSearchFileName(Name);
            QString File = Base;
            // Cuts off the four characters of ".xml" and counts on: with "wiki.xml" and
            // "wiki-2.xml" in the folder, the engine goes to "wiki-3.xml". Files written earlier
            // in this loop exist by now and count too, so two engines with the same base name do
            // not overwrite each other.
            for (int N = 2; Folder.exists(File); ++N)
                File = QStringLiteral("%1-%2.xml").arg(Base.chopped(4)).arg(N);
            QSaveFile Out(Folder.filePath(File));
            // QSaveFile puts the file in place only on commit, so the order matters: after a
            // failed open or a short write commit is not reached, and no half-written file appears
            // under that name.
            if (!Out.open(QIODevice::WriteOnly) || Out.write(Document) != Document.size() ||
                !Out.commit())
                Failed << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(Out.fileName()),
                                                       Out.errorString());
        } catch (const EOpenSearchError& E) {
            // An engine that cannot be described is noted like a file that cannot be written, and
            // the loop goes on with the next one.
            Failed << ToWide(E.Message());
        }
    }
    if (!Failed.isEmpty())
        throw Exception(FromWide(QCoreApplication::translate("SearchEngineFrm", "Not exported:\n%1")
                                     .arg(Failed.join(QLatin1Char('\n')))));
}

void TSearchEngineForm::btnPresetsClick(QObject* /*Sender*/) {
    // Kept until the end, since the ticked indexes refer to this vector; the choices are therefore
    // added in its order.
    const std::vector<TOpenSearchEngine> Presets = PresetEngines();
    if (Presets.empty())
        throw Exception(FromWide(
            QCoreApplication::translate("SearchEngineFrm", "No preset engines were found in %1.")
                .arg(QDir::toNativeSeparators(PresetFolder()))));
    const std::unique_ptr<TEngineChoiceForm, TFreeForm> Choice(
        TComponent::Create<TEngineChoiceForm>(this));
    Choice->setWindowTitle(QCoreApplication::translate("SearchEngineFrm", "Add from Presets"));
    for (const TOpenSearchEngine& E : Presets)
        Choice->AddChoice(E.Name, E.SearchString, false);
    if (Choice->ShowModal() != mrOk)
        return;
    TListItem* Last = nullptr;
    // Each ticked preset goes through the same steps as an imported file, including the question
    // about a name already in the list.
    for (const int I : Choice->Ticked())
        if (TListItem* Item = AddImported(Presets[size_t(I)]))
            Last = Item;
    // Stays null when nothing was ticked or everything was skipped, and the selection is then left
    // alone.
    if (Last) {
        lstvwSearchEngines->setCurrentItem(Last);
        btnDelete->setEnabled(true);
    }
}
