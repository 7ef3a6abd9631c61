#include "SearchAboutFrm.h"

#include "Palette.h"

#include <QKeyEvent>

#include "SystemBrowser.h"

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

// The links from the keyboard: Tab reaches them, Space or Enter opens the focused one.
class TLinkKeys : public QObject {
public:
    explicit TLinkKeys(TForm* Form) : QObject(Form), FForm(Form) {}

protected:
    bool eventFilter(QObject* Obj, QEvent* E) override {
        // Also called while a label is destroyed, when it is no longer a label.
        auto* Link = qobject_cast<QLabel*>(Obj);
        if (!Link)
            return false;
        static const QString Focused = QStringLiteral(
            " background-color: palette(highlight); color: palette(highlighted-text);");
        switch (E->type()) {
        case QEvent::KeyPress:
            switch (static_cast<QKeyEvent*>(E)->key()) {
            case Qt::Key_Space:
            case Qt::Key_Return:
            case Qt::Key_Enter:
                FForm->Fire(Link, "OnClick");
                return true;
            default:
                return false;
            }
        case QEvent::FocusIn:
            // Marked when the keyboard brought the focus, as browsers do; the focus the
            // dialog gives its first link when it opens leaves the links as they are.
            if (IsKeyboard(static_cast<QFocusEvent*>(E)->reason()) &&
                !Link->styleSheet().endsWith(Focused))
                Link->setStyleSheet(Link->styleSheet() + Focused);
            return false;
        case QEvent::FocusOut:
            if (QString Style = Link->styleSheet(); Style.endsWith(Focused)) {
                Style.chop(Focused.size());
                Link->setStyleSheet(Style);
            }
            return false;
        default:
            return false;
        }
    }

private:
    static bool IsKeyboard(Qt::FocusReason Reason) {
        return Reason == Qt::TabFocusReason || Reason == Qt::BacktabFocusReason;
    }
    TForm* FForm;
};

} // namespace

void TAboutForm::FormCreate(QObject* /*Sender*/) {
    // Centred at run time, so that any text (or font substitute) ends up in the middle.
    for (QLabel* L : {Label1, Label2, Label4, Label6, Label7, Label8})
        Centre(L, ClientWidth());
    Layer(Label3, Label1);
    Layer(Label5, Label4);
    auto* Keys = new TLinkKeys(this);
    // The links' blue, or a lighter one on a dark background, where that blue cannot be read.
    const QColor Background = palette().color(QPalette::Window);
    const QString Blue = QStringLiteral("color: #0000ff;");
    for (QLabel* Link : {Label2, Label6, Label8}) {
        Link->installEventFilter(Keys);
        const QColor Shown = vcl::ReadableOn(QColor(0, 0, 255), Background);
        Link->setStyleSheet(
            Link->styleSheet().replace(Blue, QStringLiteral("color: %1;").arg(Shown.name())));
    }
}

void TAboutForm::Label2Click(QObject* /*Sender*/) {
    OpenInSystemBrowser(this, CArticleUrl);
}

void TAboutForm::Label6Click(QObject* /*Sender*/) {
    OpenInSystemBrowser(this, CMailUrl);
}

void TAboutForm::Label8Click(QObject* /*Sender*/) {
    OpenInSystemBrowser(this, CHomePageUrl);
}
