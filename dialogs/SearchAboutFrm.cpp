#include "SearchAboutFrm.h"

#include "Windows.h"

namespace {

constexpr const char* CArticleUrl = "http://community.example.org/quarvel/articles/zenquil.html";
constexpr const char* CMailUrl = "mailto:zenquil@example.org";
constexpr const char* CHomePageUrl = "http://www.example.org/zenquil/";

// Sizes the label to its text and centres it horizontally in the client area.
void Centre(QLabel* Label, int ClientWidth) {
    Label->ensurePolished(); // the style sheet's font decides the size
    Label->adjustSize();
    Label->move((ClientWidth - Label->width()) / 2, Label->y());
}

// The white top layer sits one pixel right of and one pixel above its blue shadow.
void Layer(QLabel* Top, const QLabel* Shadow) {
    Top->ensurePolished();
    Top->adjustSize();
    Top->move(Shadow->x() + 1, Shadow->y() - 1);
}

} // namespace

void TAboutForm::FormCreate(QObject* /*Sender*/) {
    // Centred at run time, so that any text (or font substitute) ends up in the middle.
    for (QLabel* L : {Label1, Label2, Label4, Label6, Label7, Label8})
        Centre(L, ClientWidth());
    Layer(Label3, Label1);
    Layer(Label5, Label4);
}

void TAboutForm::Label2Click(QObject* /*Sender*/) {
    ShellExecuteA(this, "open", CArticleUrl, nullptr, nullptr, SW_SHOW);
}

void TAboutForm::Label6Click(QObject* /*Sender*/) {
    ShellExecuteA(this, "open", CMailUrl, nullptr, nullptr, SW_SHOW);
}

void TAboutForm::Label8Click(QObject* /*Sender*/) {
    ShellExecuteA(this, "open", CHomePageUrl, nullptr, nullptr, SW_SHOW);
}
