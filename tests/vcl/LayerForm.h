#pragma once
// A small form of the layer's own, to drive binding, modal runs, keys and geometry.
#include <string>
#include <vector>

#include "Form.h"
#include "ui_LayerForm.h"

class TLayerForm : public TForm, public Ui::LayerForm {
    Q_OBJECT
public:
    using TForm::TForm;

    std::vector<std::string> Log; // what ran, in order
    bool RefuseOk = false;        // btnOkClick sets the result back to 0 and raises
    bool FailClose = false;       // FormClose raises
    TKeyCode SwallowKey = 0;      // FormKeyDown sets this key to 0
    int ResultSeenByClose = -1;
    bool TickEnabled = true; // what actnTickUpdate gives the action
    std::vector<std::string>* DestroyLog = nullptr;

public slots:
    void FormCreate(QObject*) { Log.push_back("create:" + edtName->objectName().toStdString()); }
    void FormDestroy(QObject*) {
        if (DestroyLog)
            DestroyLog->push_back("destroy:" + objectName().toStdString());
    }
    void FormKeyDown(QObject*, TKeyCode& Key, TShiftState) {
        Log.push_back("key:" + std::to_string(Key));
        if (Key == SwallowKey)
            Key = 0;
    }
    void FormClose(QObject*, TCloseResponse&) {
        ResultSeenByClose = ModalResult();
        Log.push_back("close");
        if (FailClose)
            throw Exception("cannot close");
    }
    void btnOkClick(QObject*) {
        Log.push_back("ok:" + std::to_string(ModalResult()));
        if (RefuseOk) {
            SetModalResult(mrNone);
            throw Exception("refused");
        }
    }
    void cmbxPickChange(QObject*) {
        Log.push_back("change:" + cmbxPick->currentText().toStdString());
    }
    void actnTickUpdate(QObject*) {
        Log.push_back("update");
        actnTick->setEnabled(TickEnabled);
    }

protected:
    void SetupLayout() override { setupUi(this); }
};

// A form whose layout names a handler it does not have.
class TBrokenForm : public TForm {
    Q_OBJECT
public:
    using TForm::TForm;

protected:
    void SetupLayout() override {
        auto* B = new QPushButton(this);
        B->setObjectName("btnGone");
        B->setProperty("OnClick", "btnGoneClick");
    }
};
