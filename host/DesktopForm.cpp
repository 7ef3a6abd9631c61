#include "DesktopForm.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
// Base value keys of a desktop section; the window's own keys sit beside them.
constexpr const char* KVisible = "Visible";
constexpr const char* KDocked = "Docked";
constexpr const char* KDockSite = "DockSite";
constexpr const char* KLeft = "Left";
constexpr const char* KTop = "Top";
constexpr const char* KWidth = "Width";
constexpr const char* KHeight = "Height";
} // namespace

TDesktopForm::TDesktopForm(TComponent* AOwner) : TForm(AOwner) {}

void TDesktopForm::FinishCreate() {
    auto BindByDefault = [this](const char* Event, const char* Slot) {
        if (property(Event).isValid())
            return;
        // A class without that handler (a bare desktop form has no FormCreate) binds nothing.
        if (metaObject()->indexOfSlot(QByteArray(Slot) + "(QObject*)") >= 0)
            setProperty(Event, QString::fromLatin1(Slot));
    };
    BindByDefault("OnCreate", "FormCreate");
    BindByDefault("OnDestroy", "FormDestroy");
    // The layout, loaded next, may name other handlers; its properties replace these.
    TForm::FinishCreate();
}

void TDesktopForm::FormDestroy(QObject*) {
    if (host::Hooks().FormDestroying)
        host::Hooks().FormDestroying(this);
}

host::TWindowPlacement TDesktopForm::Placement() const {
    host::TWindowPlacement P;
    P.Visible = isVisible();
    P.Docked = !Floating();
    if (P.Docked) {
        P.DockSite = FromWide(DockedSite()->objectName());
        P.Bounds = QRect(mapToGlobal(QPoint(0, 0)), size());
    } else {
        const QWidget* W = window();
        P.Bounds = QRect(W->pos(), W->size());
    }
    return P;
}

host::TWindowPlacement TDesktopForm::ReadPlacement(const TCustomIniFile& Desktop,
                                                   std::string_view Section) {
    host::TWindowPlacement P;
    if (Section.empty() || !Desktop.SectionExists(Section))
        return P;
    P.Visible = Desktop.ReadBool(Section, KVisible, true);
    P.Docked = Desktop.ReadBool(Section, KDocked, false);
    P.DockSite = Desktop.ReadString(Section, KDockSite, "");
    if (P.DockSite.empty())
        P.Docked = false;
    if (Desktop.ValueExists(Section, KLeft) && Desktop.ValueExists(Section, KTop)) {
        const int W = Desktop.ReadInteger(Section, KWidth, 0);
        const int H = Desktop.ReadInteger(Section, KHeight, 0);
        P.Bounds = QRect(Desktop.ReadInteger(Section, KLeft, 0),
                         Desktop.ReadInteger(Section, KTop, 0), W > 0 ? W : 0, H > 0 ? H : 0);
    }
    return P;
}

void TDesktopForm::ApplyPlacement(const host::TWindowPlacement& P) {
    if (host::Hooks().PlaceWindow) {
        host::Hooks().PlaceWindow(this, P);
        return;
    }
    // Without the IDE the window is its own top-level window and has nowhere to dock.
    if (!isWindow())
        return;
    if (!P.Docked && P.Bounds.width() > 0 && P.Bounds.height() > 0) {
        resize(P.Bounds.size());
        move(host::FitOnScreen(QRect(P.Bounds.topLeft(), frameGeometry().size())).topLeft());
    }
    setVisible(P.Visible);
    // A window's frame is known only once it is shown; fitted again with it, the frame stays
    // on the screen too.
    if (P.Visible && !P.Docked && P.Bounds.width() > 0 && P.Bounds.height() > 0)
        move(host::FitOnScreen(frameGeometry()).topLeft());
}

void TDesktopForm::SaveWindowState(TMemIniFile* Desktop, bool) {
    if (!Desktop || DesktopSection.empty())
        return;
    const host::TWindowPlacement P = Placement();
    const AnsiString& S = DesktopSection;
    Desktop->WriteBool(S, KVisible, P.Visible);
    Desktop->WriteBool(S, KDocked, P.Docked);
    Desktop->WriteString(S, KDockSite, P.Docked ? P.DockSite : AnsiString());
    Desktop->WriteInteger(S, KLeft, P.Bounds.x());
    Desktop->WriteInteger(S, KTop, P.Bounds.y());
    Desktop->WriteInteger(S, KWidth, P.Bounds.width());
    Desktop->WriteInteger(S, KHeight, P.Bounds.height());
}

void TDesktopForm::LoadWindowState(TMemIniFile* Desktop) {
    if (!Desktop || DesktopSection.empty() || !Desktop->SectionExists(DesktopSection))
        return;
    ApplyPlacement(ReadPlacement(*Desktop, DesktopSection));
}

// ---------------------------------------------------------------------------------------------

namespace host {
QRect FitOnScreen(const QRect& Bounds) {
    const QScreen* Best = nullptr;
    qint64 BestArea = 0;
    for (const QScreen* S : QGuiApplication::screens()) {
        const QRect Common = S->availableGeometry().intersected(Bounds);
        const qint64 Area = qint64(Common.width()) * Common.height();
        if (Area > BestArea) {
            BestArea = Area;
            Best = S;
        }
    }
    if (!Best)
        Best = QGuiApplication::primaryScreen();
    if (!Best)
        return Bounds;
    const QRect A = Best->availableGeometry();
    QRect R = Bounds;
    // Fully inside when it fits; a window larger than the area keeps its top-left corner (and
    // with it the title bar) on the screen.
    if (R.right() > A.right())
        R.moveRight(A.right());
    if (R.bottom() > A.bottom())
        R.moveBottom(A.bottom());
    if (R.left() < A.left())
        R.moveLeft(A.left());
    if (R.top() < A.top())
        R.moveTop(A.top());
    return R;
}
} // namespace host
