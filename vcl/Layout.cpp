// Alignment and anchors as the framework's forms had them, kept by one event filter per parent.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QShortcut>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <vector>

#include "ControlAliases.h"
#include "LayoutPrivate.h"

namespace {

enum Anchor { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

// The match is exact, letter case included; a missing or unknown value counts as alNone.
TAlign AlignOf(const QWidget* W) {
    const QString A = W->property("Align").toString();
    if (A == QLatin1String("alTop"))
        return alTop;
    if (A == QLatin1String("alBottom"))
        return alBottom;
    if (A == QLatin1String("alLeft"))
        return alLeft;
    if (A == QLatin1String("alRight"))
        return alRight;
    if (A == QLatin1String("alClient"))
        return alClient;
    return alNone;
}

// Without the property a control is held left and top. A property that is set but empty gives 0,
// no side at all, which Anchored treats as a centre kept in proportion. "akLeft, akRight" gives 1
// | 4 = 5.
int AnchorsOf(const QWidget* W) {
    const QVariant V = W->property("Anchors");
    if (!V.isValid())
        return akLeft | akTop;
    int Result = 0;
    for (const QString& Part : V.toString().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString P = Part.trimmed();
        if (P == QLatin1String("akLeft"))
            Result |= akLeft;
        else if (P == QLatin1String("akTop"))
            Result |= akTop;
        else if (P == QLatin1String("akRight"))
            Result |= akRight;
        else if (P == QLatin1String("akBottom"))
            Result |= akBottom;
    }
    return Result;
}

// The geometry of a child against the parent size it was last placed in by code.
struct Rule {
    // Turns null when the control is deleted; the rule itself stays in the list, so Apply tests it
    // first.
    QPointer<QWidget> Child;
    // Base and ParentBase belong together: the gaps to the right and bottom edges are computed
    // from the pair, so one must not be renewed without the other.
    QRect Base;
    QSize ParentBase;
};

// Holds the rules for the children of one parent. It is a QObject child of that parent and is
// deleted with it. Of creates it on first use and stores it in a property of the parent, Add
// records children, and Apply places them whenever the parent or an aligned child changes.
class ParentLayout : public QObject {
public:
    explicit ParentLayout(QWidget* Parent) : QObject(Parent), FParent(Parent) {
        Parent->installEventFilter(this);
    }

    static ParentLayout* Find(const QWidget* Parent) {
        return static_cast<ParentLayout*>(Parent->property(Key).value<QObject*>());
    }
    static ParentLayout* Of(QWidget* Parent) {
        if (ParentLayout* L = Find(Parent))
            return L;
        auto* L = new ParentLayout(Parent);
        Parent->setProperty(Key, QVariant::fromValue<QObject*>(L));
        return L;
    }
    static constexpr const char* Key = "__vcl_layout";

    // A child that is already recorded keeps its first Base, so adding it again is harmless to its
    // anchors.
    void Add(QWidget* Child) {
        for (const Rule& R : FRules)
            if (R.Child == Child)
                return;
        FRules.push_back({Child, Child->geometry(), FParent->size()});
        Child->installEventFilter(this);
    }

    // Places children in a fixed order: unaligned ones first, then top, bottom, left, right and
    // client. Each aligned group takes its strip from what the earlier ones left. In a 400x300
    // parent, a top control 30 high and a left one 100 wide leave the client (100, 30) with size
    // 300x270.
    void Apply() {
        if (FApplying)
            return;
        // setGeometry sends move and resize events back through eventFilter. Without this flag
        // they would start Apply again, or record a computed place as a new Base.
        FApplying = true;
        const QSize PS = FParent->size();
        int Top = 0, Bottom = PS.height(), Left = 0, Right = PS.width();
        std::vector<Rule*> ByAlign[6];
        for (Rule& R : FRules)
            if (R.Child)
                ByAlign[AlignOf(R.Child)].push_back(&R);
        // Computed from Base and not from the present geometry, so rounding does not add up over
        // many resizes.
        for (Rule* R : ByAlign[alNone])
            R->Child->setGeometry(Anchored(*R, PS));
        auto ByTop = [](const Rule* A, const Rule* B) { return A->Child->y() < B->Child->y(); };
        // The present y decides the stacking order, so moving one top control above another swaps
        // them.
        std::sort(ByAlign[alTop].begin(), ByAlign[alTop].end(), ByTop);
        for (Rule* R : ByAlign[alTop]) {
            // isVisibleTo asks whether the child would show if the parent did, so this also works
            // before the window is shown. A hidden child takes no room.
            if (!R->Child->isVisibleTo(FParent))
                continue;
            const int H = StretchedHeight(*R, PS);
            R->Child->setGeometry(0, Top, PS.width(), H);
            Top += H;
        }
        // The lowest control comes first and gets the bottom edge; the others stack upwards from
        // it.
        std::sort(ByAlign[alBottom].begin(), ByAlign[alBottom].end(),
                  [](const Rule* A, const Rule* B) { return A->Child->y() > B->Child->y(); });
        for (Rule* R : ByAlign[alBottom]) {
            if (!R->Child->isVisibleTo(FParent))
                continue;
            const int H = R->Child->height();
            Bottom -= H;
            R->Child->setGeometry(0, Bottom, PS.width(), H);
        }
        // Left and right controls are not sorted: they go inwards from the edge in the order they
        // were added.
        for (Rule* R : ByAlign[alLeft]) {
            if (!R->Child->isVisibleTo(FParent))
                continue;
            R->Child->setGeometry(Left, Top, R->Child->width(), std::max(0, Bottom - Top));
            // Read after setGeometry, so a width that Qt limited to the control's minimum or
            // maximum is the one counted.
            Left += R->Child->width();
        }
        for (Rule* R : ByAlign[alRight]) {
            if (!R->Child->isVisibleTo(FParent))
                continue;
            Right -= R->Child->width();
            R->Child->setGeometry(Right, Top, R->Child->width(), std::max(0, Bottom - Top));
        }
        // Several client controls all get the same rectangle and lie on top of each other.
        for (Rule* R : ByAlign[alClient])
            if (R->Child->isVisibleTo(FParent))
                R->Child->setGeometry(Left, Top, std::max(0, Right - Left),
                                      std::max(0, Bottom - Top));
        FApplying = false;
    }

protected:
    // Returns false on each path, so the watched widgets still handle their events themselves.
    bool eventFilter(QObject* Obj, QEvent* E) override {
        const QEvent::Type T = E->type();
        if (Obj == FParent) {
            if (T == QEvent::Resize)
                Apply();
            return false;
        }
        if (FApplying ||
            (T != QEvent::Resize && T != QEvent::Move && T != QEvent::Show && T != QEvent::Hide))
            return false;
        auto* Child = static_cast<QWidget*>(Obj);
        // An aligned child does not keep a place set by code: the whole parent is laid out again.
        // Show and Hide come here too, to give room or take it back.
        if (AlignOf(Child) != alNone) {
            Apply();
        } else if (T == QEvent::Resize || T == QEvent::Move) {
            // Moved or sized by code: the anchors hold from the new place on.
            for (Rule& R : FRules)
                if (R.Child == Child) {
                    R.Base = Child->geometry();
                    R.ParentBase = FParent->size();
                }
        }
        return false;
    }

private:
    // Example for the width: the parent was 200 wide and is now 300, the child had x 10 and width
    // 50, so the right gap is 140. Left and right give width 300 - 10 - 140 = 150; right alone
    // gives x 300 - 140 - 50 = 110; neither gives x 35 * 300 / 200 - 25 = 27.5, rounded to 28.
    // Left alone changes nothing.
    static QRect Anchored(const Rule& R, const QSize& PS) {
        const int A = AnchorsOf(R.Child);
        const QRect& B = R.Base;
        const QSize& P0 = R.ParentBase;
        int X = B.x(), W = B.width(), Y = B.y(), H = B.height();
        // QRect::right() and bottom() are the last pixel inside (x + width - 1), hence the extra
        // 1.
        const int RightGap = P0.width() - B.right() - 1, BottomGap = P0.height() - B.bottom() - 1;
        if ((A & akLeft) && (A & akRight))
            W = std::max(0, PS.width() - B.x() - RightGap);
        else if (A & akRight)
            X = PS.width() - RightGap - W;
        else if (!(A & akLeft) && P0.width() > 0)
            // Neither side: the centre keeps its fraction of the width.
            X = int(std::lround((B.x() + B.width() / 2.0) * PS.width() / P0.width() - W / 2.0));
        if ((A & akTop) && (A & akBottom))
            H = std::max(0, PS.height() - B.y() - BottomGap);
        else if (A & akBottom)
            Y = PS.height() - BottomGap - H;
        else if (!(A & akTop) && P0.height() > 0)
            Y = int(std::lround((B.y() + B.height() / 2.0) * PS.height() / P0.height() - H / 2.0));
        return {X, Y, W, H};
    }
    // A top control anchored to both top and bottom grows with the parent. With base y 0, height
    // 40 and parent height 100 the gap is 60, so a parent of 150 gives 90. Others keep their
    // present height.
    static int StretchedHeight(const Rule& R, const QSize& PS) {
        const int A = AnchorsOf(R.Child);
        if (R.Child->property("Anchors").isValid() && (A & akTop) && (A & akBottom)) {
            const int BottomGap = R.ParentBase.height() - R.Base.bottom() - 1;
            return std::max(0, PS.height() - R.Base.y() - BottomGap);
        }
        return R.Child->height();
    }

    QWidget* FParent;
    // Apply holds pointers into this vector, so no rule may be added while it runs.
    std::vector<Rule> FRules;
    bool FApplying = false;
};

bool NeedsLayout(const QWidget* W) {
    return W->property("Align").isValid() || W->property("Anchors").isValid();
}

} // namespace

namespace vcl::detail {
void InstallLayout(QWidget* Root) {
    std::vector<QWidget*> Parents;
    // All controls are recorded before the first Apply, since placing them would otherwise change
    // geometry that is still to be recorded as Base.
    for (QWidget* W : Root->findChildren<QWidget*>()) {
        if (!NeedsLayout(W) || !W->parentWidget())
            continue;
        ParentLayout::Of(W->parentWidget())->Add(W);
        if (std::find(Parents.begin(), Parents.end(), W->parentWidget()) == Parents.end())
            Parents.push_back(W->parentWidget());
    }
    for (QWidget* P : Parents)
        ParentLayout::Of(P)->Apply();
}
} // namespace vcl::detail

namespace vcl {

void Realign(QWidget* Parent) {
    if (ParentLayout* L = ParentLayout::Find(Parent))
        L->Apply();
}

void SetAlign(QWidget* Control, TAlign Align) {
    // The order must follow the values of TAlign, which index it; the names are those AlignOf
    // reads back.
    static const char* const Names[] = {"alNone", "alTop",   "alBottom",
                                        "alLeft", "alRight", "alClient"};
    Control->setProperty("Align", QString::fromLatin1(Names[Align]));
    if (QWidget* Parent = Control->parentWidget()) {
        ParentLayout* L = ParentLayout::Of(Parent);
        // Add records the place the control has now, before Apply moves it. A later return to
        // alNone places it from that record.
        L->Add(Control);
        L->Apply();
    }
}

namespace {
// Shift+F10 asks for the menu of the focused control, as the menu key does: X11 sends the menu
// key as a context-menu request but leaves Shift+F10 a plain key. One shortcut per window of
// the layer, since two that match the same focus would cancel each other out.
void AddKeyboardRequest(QWidget* Control) {
    QWidget* Form = Control;
    // Climbs to the nearest TForm, or to the topmost widget when there is none.
    while (Form->parentWidget() && !Form->inherits("TForm"))
        Form = Form->parentWidget();
    if (Form->property("vclMenuKey").toBool())
        return;
    Form->setProperty("vclMenuKey", true);
    // Spelled out: Qt 5 combines the two enums as plain ints, which C++20 deprecates.
    auto* Key =
        new QShortcut(QKeySequence(QStringLiteral("Shift+F10"), QKeySequence::PortableText), Form);
    Key->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(Key, &QShortcut::activated, Form, [Form] {
        // The focus may be nowhere or in another window; the form itself then gets the request.
        QWidget* Focus = QApplication::focusWidget();
        if (!Focus || !Form->isAncestorOf(Focus))
            Focus = Form;
        // The menu opens at the text cursor where the focused control reports one.
        const QPoint At = Focus->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent Request(QContextMenuEvent::Keyboard, At, Focus->mapToGlobal(At));
        QApplication::sendEvent(Focus, &Request);
    });
}
} // namespace

void SetPopupMenu(QWidget* Control, QMenu* Menu) {
    AddKeyboardRequest(Control);
    // A drop-down list takes a request for a menu and does nothing with it; the framework's
    // controls showed their parent's menu instead. Editable ones keep their edit menu.
    for (QComboBox* Box : Control->findChildren<QComboBox*>())
        if (!Box->isEditable() && Box->contextMenuPolicy() == Qt::DefaultContextMenu)
            Box->setContextMenuPolicy(Qt::NoContextMenu);
    Control->setContextMenuPolicy(Qt::CustomContextMenu);
    // Scroll areas report the position in their viewport's coordinates.
    auto* Area = qobject_cast<QAbstractScrollArea*>(Control);
    QWidget* Origin = Area ? Area->viewport() : Control;
    // Menu is the connection's context, so deleting the menu also ends the connection.
    QObject::connect(Control, &QWidget::customContextMenuRequested, Menu,
                     [Origin, Menu](const QPoint& P) { Menu->popup(Origin->mapToGlobal(P)); });
}

TKeyCode VirtualKeyOf(int QtKey) {
    // Qt's codes for these keys are their ASCII codes, which the virtual keys share.
    if ((QtKey >= Qt::Key_A && QtKey <= Qt::Key_Z) || (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9))
        return TKeyCode(QtKey);
    // The function keys are consecutive in both sets: F5 gives 0x70 + 4 = 0x74.
    if (QtKey >= Qt::Key_F1 && QtKey <= Qt::Key_F24)
        return TKeyCode(0x70 + (QtKey - Qt::Key_F1));
    switch (QtKey) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab; both are the same key here.
    case Qt::Key_Backtab:
        return KeyTab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return KeyReturn;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Escape:
        return KeyEscape;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        // 0 stands for a key without a counterpart in this table.
        return 0;
    }
}

} // namespace vcl
