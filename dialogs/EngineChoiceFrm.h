#pragma once
// A list of engines to tick: the presets to add, the engines to export. OK stands for the
// ticked ones.
#include <vector>

#include "Form.h"
#include "Text.h"
#include "ui_EngineChoiceFrm.h"

class TEngineChoiceForm : public TForm, public Ui::EngineChoiceForm {
    Q_OBJECT
public:
    using TForm::TForm;

    // One row per engine, ticked when Ticked; Detail shows as its second column.
    void AddChoice(const AnsiString& Name, const AnsiString& Detail, bool Ticked);
    // The indexes, in the order added, of the rows ticked.
    std::vector<int> Ticked() const;

public slots:
    void FormKeyDown(QObject* Sender, TKeyCode& Key, TShiftState Shift);
    void btnOkClick(QObject* Sender);

protected:
    void SetupLayout() override;
};
