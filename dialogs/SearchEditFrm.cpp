#include "SearchEditFrm.h"

#include <QCoreApplication>

namespace {

AnsiString SBlankFields() {
    return FromWide(
        QCoreApplication::translate("SearchEditFrm", "Engine Name and/or Search String are blank"));
}

AnsiString SEqualsInName() {
    return FromWide(QCoreApplication::translate(
        "SearchEditFrm",
        "Engine Name must not contain \"=\": the engine list uses it to separate the name "
        "from the search string"));
}

AnsiString SNameTaken(const AnsiString& Other) {
    return FromWide(
        QCoreApplication::translate("SearchEditFrm", "There is already an engine named \"%1\"")
            .arg(ToWide(Other)));
}

} // namespace

void TSearchEditForm::btnOkClick(QObject* /*Sender*/) {
    // The button has set the OK result already; a refusal takes it back so the dialog stays
    // open with what was typed.
    try {
        if (edtEngineName->text().isEmpty() || memUrl->toPlainText().isEmpty())
            throw ESearchException(SBlankFields());
        // A name is stored as the text before the first "=", so such a name would come back
        // cut short, with the rest glued to the search string.
        if (edtEngineName->text().contains(QLatin1Char('=')))
            throw ESearchException(SEqualsInName());
        const AnsiString Name = FromWide(edtEngineName->text());
        for (const AnsiString& Other : FOtherEngineNames)
            if (SameText(Other, Name))
                throw ESearchException(SNameTaken(Other));
    } catch (...) {
        SetModalResult(mrNone);
        throw;
    }
}

void TSearchEditForm::FormKeyDown(QObject* /*Sender*/, TKeyCode& Key, TShiftState /*Shift*/) {
    if (Key == KeyEscape)
        Close();
}

void TSearchEditForm::FormShow(QObject* /*Sender*/) {
    SetFocusedControl(edtEngineName);
}
