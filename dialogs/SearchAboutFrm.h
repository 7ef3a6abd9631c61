#pragma once
// The credits: the product's title, a credit line and three links handed to the desktop.
#include "Form.h"
#include "ui_SearchAboutFrm.h"

class TAboutForm : public TForm, public Ui::AboutForm {
    Q_OBJECT
public:
    using TForm::TForm;

public slots:
    void FormCreate(QObject* Sender);
    void Label2Click(QObject* Sender);
    void Label6Click(QObject* Sender);
    void Label8Click(QObject* Sender);

protected:
    void SetupLayout() override { setupUi(this); }
};
