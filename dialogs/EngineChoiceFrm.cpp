/*
 * Lists engines as rows with check boxes and reports the ticked ones by position, refusing OK
 * while none is ticked.
 */
#include "EngineChoiceFrm.h"

#include <QCoreApplication>
#include <QHeaderView>

namespace {

AnsiString SNothingTicked() {
    return FromWide(
        QCoreApplication::translate("EngineChoiceFrm", "Tick at least one engine, or cancel."));
}

} // namespace

void TEngineChoiceForm::SetupLayout() {
    setupUi(this);
    lstvwChoices->header()->setSectionsClickable(false);
    lstvwChoices->header()->resizeSection(0, 160);
}

void TEngineChoiceForm::AddChoice(const AnsiString& Name, const AnsiString& Detail, bool Ticked) {
    auto* Item = new QTreeWidgetItem(lstvwChoices, {ToWide(Name), ToWide(Detail)});
    Item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable |
                   Qt::ItemNeverHasChildren);
    // Set for unticked rows too, since Qt draws no check box on an item that has no check state.
    Item->setCheckState(0, Ticked ? Qt::Checked : Qt::Unchecked);
    Item->setToolTip(1, ToWide(Detail));
    if (!lstvwChoices->currentItem())
        lstvwChoices->setCurrentItem(Item);
}

// Walks the rows from the top, so with the first and third of three ticked it gives 0 and 2, and
// with none ticked an empty vector.
std::vector<int> TEngineChoiceForm::Ticked() const {
    std::vector<int> Result;
    for (int I = 0; I < lstvwChoices->topLevelItemCount(); ++I)
        if (lstvwChoices->topLevelItem(I)->checkState(0) == Qt::Checked)
            Result.push_back(I);
    return Result;
}

void TEngineChoiceForm::FormKeyDown(QObject* /*Sender*/, TKeyCode& Key, TShiftState /*Shift*/) {
    if (Key == KeyEscape)
        Close();
}

void TEngineChoiceForm::btnOkClick(QObject* /*Sender*/) {
    if (Ticked().empty()) {
        // Has to come before the throw, which leaves the method at once.
        SetModalResult(mrNone);
        throw Exception(SNothingTicked());
    }
}
