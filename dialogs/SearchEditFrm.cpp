#include "SearchEditFrm.h"

#include <QCoreApplication>

#include "ControlText.h"
#include "SearchEngines.h"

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

QString SPreviewOpens() {
    return QCoreApplication::translate("SearchEditFrm", "A search for \"%1\" opens:");
}

QString SPreviewWithoutQuery() {
    return QCoreApplication::translate(
        "SearchEditFrm", "No %s in the search string: every search opens this address as it is:");
}

} // namespace

AnsiString SampleSearchQuery() {
    return "two words & C# 50%";
}

void TSearchEditForm::SetupLayout() {
    setupUi(this);
    memUrlChange(memUrl);
}

void TSearchEditForm::memUrlChange(QObject* /*Sender*/) {
    const AnsiString Search = vcl::Text(memUrl);
    const bool HasQuery = Search.find("%s") != AnsiString::npos;
    // The label names its box, so a single "&" would mark a key instead of showing.
    QString Label = HasQuery || Search.empty() ? SPreviewOpens().arg(ToWide(SampleSearchQuery()))
                                               : SPreviewWithoutQuery();
    lblPreview->setText(Label.replace(QLatin1Char('&'), QLatin1String("&&")));
    edtPreview->setText(ToWide(SearchURL(Search, SampleSearchQuery())));
    edtPreview->setCursorPosition(0);
}

void TSearchEditForm::btnOkClick(QObject* /*Sender*/) {
    // The button has set the OK result already; a refusal takes it back so the dialog stays
    // open with what was typed.
    try {
        const AnsiString Name = vcl::Text(edtEngineName);
        if (Name.empty() || vcl::Text(memUrl).empty())
            throw ESearchException(SBlankFields());
        // A name is stored as the text before the first "=", so such a name would come back
        // cut short, with the rest glued to the search string.
        if (Name.find('=') != AnsiString::npos)
            throw ESearchException(SEqualsInName());
        for (const AnsiString& Other : FOtherEngineNames)
            if (SameText(Other, Name))
                throw ESearchException(SNameTaken(Other));
        const AnsiString Refusal = KeywordRefusal(FOtherKeywords, vcl::Text(edtKeyword));
        if (!Refusal.empty())
            throw ESearchException(Refusal);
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
