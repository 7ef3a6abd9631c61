#include "Form.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QDropEvent>
#include <QEventLoop>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <cstring>

#include "LayoutPrivate.h"
#include "QtVersion.h"

TApplication* Application = nullptr;

namespace {

// How many arguments after Sender each event's handler takes.
int ArgumentCountOf(const QByteArray& Event) {
    static const std::pair<const char*, int> Table[] = {
        {"OnKeyDown", 2},  {"OnClose", 1},     {"OnSelectItem", 2}, {"OnDragOver", 5},
        {"OnDragDrop", 3}, {"OnStartDock", 1}, {"OnEndDock", 3},
    };
    for (const auto& [Name, Count] : Table)
        if (Event == Name)
            return Count;
    return 0;
}

// The events a form raises itself rather than taking from a control's signal.
bool IsFormEvent(const QByteArray& Event) {
    static const char* const Names[] = {"OnCreate",  "OnDestroy", "OnShow",      "OnResize",
                                        "OnKeyDown", "OnClose",   "OnStartDock", "OnEndDock"};
    return std::any_of(std::begin(Names), std::end(Names),
                       [&](const char* N) { return Event == N; });
}

QString ExceptionMessage(const std::exception& E) {
    return QString::fromUtf8(E.what());
}

// Whether anything happened since the actions were last brought up to date that could have
// changed what they show: an event of any kind, or a handler that ran.
std::atomic<bool> ActivitySinceIdle{true};

// A timer event without a timer is the web engine's "run your tasks now": it fires no timer
// of the application's, and what the tasks tell the application comes through Dispatch. The
// engine sends one at almost every wake-up of a page load.
bool IsEngineWakeUp(const QEvent* E) {
    return E->type() == QEvent::Timer && static_cast<const QTimerEvent*>(E)->timerId() == 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The one guard

bool Dispatch(QObject* Sender, const std::function<void()>& Call) {
    ActivitySinceIdle.store(true, std::memory_order_relaxed);
    try {
        Call();
        return true;
    } catch (const std::exception& E) {
        if (Application)
            Application->HandleException(Sender, E);
        else
            qWarning("Unhandled exception: %s", E.what());
    } catch (...) {
        const Exception E("An unknown error occurred.");
        if (Application)
            Application->HandleException(Sender, E);
        else
            qWarning("Unhandled exception of unknown type");
    }
    return false;
}

void ShowMessage(const AnsiString& Msg) {
    QMessageBox Box(QMessageBox::NoIcon, QCoreApplication::applicationName(), ToWide(Msg),
                    QMessageBox::Ok, QApplication::activeWindow());
    Box.exec();
}

// ---------------------------------------------------------------------------------------------
// Keys: key preview, then the dialog keys the focused control leaves alone

class KeyRouter : public QObject {
public:
    using QObject::QObject;

protected:
    // The web engine's input widgets hide their type information, which the vptr check of
    // the undefined-behaviour sanitizer mistakes for a bad object when keys reach them.
    __attribute__((no_sanitize("vptr"))) bool eventFilter(QObject* Obj, QEvent* E) override {
        if (!IsEngineWakeUp(E))
            ActivitySinceIdle.store(true, std::memory_order_relaxed);
        if (E->type() != QEvent::KeyPress || !Obj->isWidgetType())
            return false;
        auto* Key = static_cast<QKeyEvent*>(E);
        auto* Target = static_cast<QWidget*>(Obj);
        // A popup menu of the form handles its own keys: Esc closes the menu, not the form.
        if (Target->window()->windowType() == Qt::Popup)
            return RouteCompletionReturn(Target->window(), Key);
        // Qt offers an unaccepted key to each parent in turn; only the first delivery counts.
        if (Key == FLast && FLastTarget && FLastTarget != Target &&
            Target->isAncestorOf(FLastTarget))
            return false;
        FLast = Key;
        FLastTarget = Target;
        TForm* Form = TApplication::FormOf(Target);
        // A window of its own over a form (a message box, a standard dialog) is a child of the
        // form but answers its own keys: Enter and Esc are the box's, not the form's.
        if (!Form || Target->window() != Form->window())
            return false;
        return Form->RouteKey(Target, Key);
    }

private:
    // Enter in a completion list where nothing is picked is Enter in its edit: the list
    // closes and the form gets the key as it would without the list (Qt's completer would
    // only close the list, and the user would have to press Enter again).
    static bool RouteCompletionReturn(QWidget* Popup, QKeyEvent* Key) {
        auto* List = qobject_cast<QAbstractItemView*>(Popup);
        if (!List || (Key->key() != Qt::Key_Return && Key->key() != Qt::Key_Enter) ||
            List->currentIndex().isValid())
            return false;
        QWidget* Edit = List->focusProxy(); // the completer's edit
        TForm* Form = Edit ? TApplication::FormOf(Edit) : nullptr;
        if (!Form)
            return false;
        List->hide();
        return Form->RouteKey(Edit, Key);
    }

    const QKeyEvent* FLast = nullptr;
    QPointer<QWidget> FLastTarget;
};

namespace {
bool WantsReturn(const QWidget* W) {
    if (qobject_cast<const QPlainTextEdit*>(W) || qobject_cast<const QTextEdit*>(W)) {
        const QVariant Want = W->property("WantReturns");
        return !Want.isValid() || Want.toBool();
    }
    return false;
}
bool IsMemoWithoutReturns(const QWidget* W) {
    return (qobject_cast<const QPlainTextEdit*>(W) || qobject_cast<const QTextEdit*>(W)) &&
           !WantsReturn(W);
}
} // namespace

bool TForm::RouteKey(QWidget* Target, QKeyEvent* E) {
    QPointer<TForm> Self(this);
    if (KeyPreview()) {
        TKeyCode Key = vcl::VirtualKeyOf(E->key());
        TShiftState Shift = int(E->modifiers());
        if (Key != 0) {
            Fire(this, "OnKeyDown", {&Key, &Shift});
            if (!Self)
                return true;
            if (Key == 0)
                return true;
        }
    }
    const int K = E->key();
    const bool IsReturn = K == Qt::Key_Return || K == Qt::Key_Enter;
    if (!IsReturn && K != Qt::Key_Escape)
        return false;
    QWidget* Focus = QApplication::focusWidget();
    if (!Focus)
        Focus = Target;
    if (IsReturn && WantsReturn(Focus))
        return false;
    for (const QWidget* W = Focus; W && W != this; W = W->parentWidget())
        if (W->property("WantKeys").toBool())
            return false;
    TDialogKeyMessage Msg;
    Msg.CharCode = IsReturn ? KeyReturn : KeyEscape;
    Msg.Shift = int(E->modifiers());
    Dispatch(this, [&] { CMDialogKey(Msg); });
    // A memo that takes no returns never gets the line break, used or not.
    return Msg.Result != 0 || (IsReturn && IsMemoWithoutReturns(Focus));
}

void TForm::CMDialogKey(TDialogKeyMessage& Msg) {
    const char* Role = Msg.CharCode == KeyReturn ? "Default" : "Cancel";
    if (Msg.CharCode == KeyReturn) {
        // A focused push button is the one Enter presses.
        if (auto* Focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
            Focused && isAncestorOf(Focused) && Focused->isEnabled()) {
            Msg.Result = 1;
            Focused->click();
            return;
        }
    } else if (Msg.CharCode != KeyEscape) {
        return;
    }
    for (QAbstractButton* B : findChildren<QAbstractButton*>()) {
        if (B->property(Role).toBool() && B->isVisible() && B->isEnabled()) {
            Msg.Result = 1;
            B->click();
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Mouse and drag events Qt has no signal for

class FormHook : public QObject {
public:
    explicit FormHook(TForm* Form) : QObject(Form), FForm(Form) {}

    void WatchClicks(QWidget* W) { W->installEventFilter(this); }
    void WatchList(QTreeWidget* List) { List->viewport()->installEventFilter(this); }

protected:
    bool eventFilter(QObject* Obj, QEvent* E) override {
        switch (E->type()) {
        case QEvent::MouseButtonRelease: {
            auto* M = static_cast<QMouseEvent*>(E);
            auto* W = qobject_cast<QWidget*>(Obj);
            if (W && qobject_cast<QLabel*>(W) && M->button() == Qt::LeftButton &&
                W->rect().contains(vcl::EventPoint(M)))
                FForm->Fire(W, "OnClick");
            return false;
        }
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
        case QEvent::MouseButtonPress:
            // Qt 5 keeps a single selection when the press lands below the rows; Qt 6 and the
            // system's list views clear it.
            if (auto* List = static_cast<QTreeWidget*>(ListOf(Obj)))
                if (!List->itemAt(vcl::EventPoint(static_cast<QMouseEvent*>(E))))
                    List->clearSelection();
            return false;
#endif
        case QEvent::MouseButtonDblClick:
            if (QObject* List = ListOf(Obj)) {
                FForm->Fire(List, "OnDblClick");
                return true;
            }
            return false;
        case QEvent::DragEnter:
        case QEvent::DragMove:
            if (QObject* List = ListOf(Obj)) {
                auto* D = static_cast<QDragMoveEvent*>(E);
                bool Accept = true;
                QObject* Source = D->source();
                const QPoint P = vcl::EventPoint(D);
                int X = P.x(), Y = P.y();
                int State = E->type() == QEvent::DragEnter ? dsDragEnter : dsDragMove;
                if (!FForm->Fire(List, "OnDragOver", {&Source, &X, &Y, &State, &Accept}))
                    Accept = false;
                FForm->FDrag.Accepted = Accept;
                if (Accept) {
                    D->setDropAction(Qt::MoveAction);
                    D->accept();
                } else if (E->type() == QEvent::DragEnter) {
                    // Keep receiving moves: the next position may be acceptable.
                    D->setDropAction(Qt::IgnoreAction);
                    D->accept();
                } else {
                    D->ignore();
                }
                return true;
            }
            return false;
        case QEvent::DragLeave:
            if (ListOf(Obj)) {
                FForm->FDrag.Accepted = false;
                return true;
            }
            return false;
        case QEvent::Drop:
            if (QObject* List = ListOf(Obj)) {
                auto* D = static_cast<QDropEvent*>(E);
                if (FForm->FDrag.Accepted) {
                    QObject* Source = D->source();
                    const QPoint P = vcl::EventPoint(D);
                    int X = P.x(), Y = P.y();
                    FForm->Fire(List, "OnDragDrop", {&Source, &X, &Y});
                }
                FForm->FDrag.Accepted = false;
                // The rows were moved by the handler; Qt must not move them again.
                D->setDropAction(Qt::IgnoreAction);
                D->accept();
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    static QObject* ListOf(QObject* Viewport) {
        auto* W = qobject_cast<QWidget*>(Viewport);
        if (!W)
            return nullptr;
        auto* List = qobject_cast<QTreeWidget*>(W->parentWidget());
        return List && List->viewport() == W ? List : nullptr;
    }
    TForm* FForm;
};

// ---------------------------------------------------------------------------------------------
// Application

TApplication::TApplication() : TComponent(nullptr) {
    if (!Application)
        Application = this;
    // The layouts name the framework's dialog font, which Linux lacks; these have close to its
    // widths, where the desktop's default sans font would cut captions off.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                QStringLiteral("Nimbus Sans"), QStringLiteral("Arial")});
    FKeyRouter = new KeyRouter(qApp);
    qApp->installEventFilter(FKeyRouter);
    if (auto* D = QAbstractEventDispatcher::instance(qApp->thread()))
        QObject::connect(D, &QAbstractEventDispatcher::aboutToBlock, FKeyRouter, [this] {
            // When nothing happened since the last time, the actions still show what their
            // handlers set.
            if (ActivitySinceIdle.exchange(false, std::memory_order_relaxed))
                Idle();
        });
}

TApplication::~TApplication() {
    DestroyComponents();
    delete FKeyRouter;
    if (Application == this)
        Application = nullptr;
}

void TApplication::HandleException(QObject* Sender, const std::exception& E) {
    if (OnException) {
        OnException(Sender, E);
        return;
    }
    QMessageBox Box(QMessageBox::Critical, QCoreApplication::applicationName(), ExceptionMessage(E),
                    QMessageBox::Ok, QApplication::activeWindow());
    Box.exec();
}

void TApplication::Idle() {
    if (FInIdle)
        return;
    FInIdle = true;
    const std::vector<TForm*> Snapshot = FForms;
    for (TForm* F : Snapshot) {
        if (std::find(FForms.begin(), FForms.end(), F) == FForms.end())
            continue;
        if (F->isVisible() && !F->Destroying())
            F->UpdateActions();
    }
    FInIdle = false;
}

void TApplication::Terminate() {
    FTerminated = true;
    // Not quit(): in Qt 6 that closes every window first, and the desktop must still see
    // them as they were.
    QCoreApplication::exit(0);
}

TForm* TApplication::ActiveForm() const {
    if (QWidget* F = QApplication::focusWidget())
        if (TForm* Form = FormOf(F))
            return Form;
    return FormOf(QApplication::activeWindow());
}

TForm* TApplication::FormOf(const QWidget* W) {
    // Asked for every key and every widget it crosses on the way up: the meta-object's cast
    // compares pointers where dynamic_cast across libraries compares type names.
    for (; W; W = W->parentWidget())
        if (auto* F = qobject_cast<TForm*>(const_cast<QWidget*>(W)))
            return F;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Forms

namespace {
QWidget* ParentWidgetOf(TComponent* Owner) {
    // A form owned by another form stays a window of its own, kept above its owner.
    return dynamic_cast<TForm*>(Owner);
}
} // namespace

TForm::TForm(TComponent* AOwner) : QWidget(ParentWidgetOf(AOwner), Qt::Window), TComponent(AOwner) {
    if (Application)
        Application->FForms.push_back(this);
}

TForm::~TForm() {
    // QWidget's destructor deletes the controls after this one has run, and a control may
    // still signal while it goes (a combo box losing the focus); nothing may reach the
    // handlers of a form that is no longer whole.
    delete FHook;
    FHook = nullptr;
    for (QObject* C : findChildren<QObject*>())
        QObject::disconnect(C, nullptr, this, nullptr);
    if (Application) {
        auto& Forms = Application->FForms;
        Forms.erase(std::remove(Forms.begin(), Forms.end(), this), Forms.end());
    }
}

namespace {
// A button's own key is the whole window's: docked in the IDE, Ctrl+B in the editor would
// press the form's button. The form's keys belong to the form, as its actions' do.
void KeepButtonKeysInForm(TForm* Form) {
    for (QAbstractButton* Button : Form->findChildren<QAbstractButton*>()) {
        // Mnemonics stay with Qt, which grabs them anew whenever the text changes; they are
        // kept in the form by the form itself (TForm::event).
        const QKeySequence Key = Button->shortcut();
        if (Key.isEmpty() || Key == QKeySequence::mnemonic(Button->text()))
            continue;
        Button->setShortcut(QKeySequence());
        auto* Shortcut = new QShortcut(Key, Form);
        Shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(Shortcut, &QShortcut::activated, Button, [Button] {
            if (Button->isEnabled() && Button->isVisible())
                Button->animateClick();
        });
    }
}
} // namespace

void TForm::FinishCreate() {
    SetupLayout();
    const QString Style = property("BorderStyle").toString();
    if (Style == QLatin1String("bsDialog") || Style == QLatin1String("bsSizeToolWin")) {
        // A title and a close button, no minimise or maximise box.
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint);
        if (Style == QLatin1String("bsDialog"))
            setFixedSize(size());
    }
    FDesignSize = size();
    ApplyFonts();
    vcl::detail::InstallLayout(this);
    BindModalResults();
    BindLayout();
    KeepButtonKeysInForm(this);
    Fire(this, "OnCreate");
}

void TForm::ApplyFonts() {
    // The framework's font: a family and a height, negative for pixels (-11 is the dialog
    // font's 11 pixels), positive for points; the controls inherit it. A real font rather than
    // a style sheet, which would put every control under Qt's slower style-sheet style.
    QList<QWidget*> Widgets{this};
    Widgets += findChildren<QWidget*>();
    for (QWidget* W : Widgets) {
        const QVariant Name = W->property("FontName"), Height = W->property("FontHeight");
        if (!Name.isValid() && !Height.isValid())
            continue;
        QFont F = W->font();
        if (Name.isValid())
            F.setFamily(Name.toString());
        if (const int H = Height.toInt(); H < 0)
            F.setPixelSize(-H);
        else if (H > 0)
            F.setPointSize(H);
        W->setFont(F);
    }
}

void TForm::BeginDestroy() {
    Fire(this, "OnDestroy");
}

void TForm::BindModalResults() {
    // Before any OnClick binding, so the result is set when the handler runs.
    for (QAbstractButton* B : findChildren<QAbstractButton*>()) {
        const QVariant R = B->property("ModalResult");
        if (R.isValid() && R.toInt() != mrNone) {
            const int Result = R.toInt();
            connect(B, &QAbstractButton::clicked, this, [this, Result] { FModalResult = Result; });
        }
    }
}

void TForm::BindLayout() {
    QList<QObject*> Objects{this};
    Objects += findChildren<QObject*>();
    for (QObject* O : Objects) {
        for (const QByteArray& Name : O->dynamicPropertyNames()) {
            if (!Name.startsWith("On") || Name.size() < 3 || !QChar(Name[2]).isUpper())
                continue;
            const QByteArray Handler = O->property(Name).toString().toUtf8();
            if (!Handler.isEmpty())
                Bind(O, Name.constData(), Handler.constData());
        }
        // An editable combo box offers the entries that begin with what is typed (letter case
        // aside) as a list to pick from; Qt's default writes the first of them into the edit,
        // so that Enter takes an entry the user never chose.
        if (auto* Box = qobject_cast<QComboBox*>(O)) {
            if (QCompleter* Completer = Box->completer()) {
                Completer->setCompletionMode(QCompleter::PopupCompletion);
                Completer->setCaseSensitivity(Qt::CaseInsensitive);
                Completer->setMaxVisibleItems(Box->maxVisibleItems());
            }
        }
        if (auto* List = qobject_cast<QTreeWidget*>(O);
            List && List->property("DragMode").toString() == QLatin1String("dmAutomatic")) {
            List->setDragEnabled(true);
            List->setAcceptDrops(true);
            List->viewport()->setAcceptDrops(true);
            List->setDragDropMode(QAbstractItemView::DragDrop);
            List->setDefaultDropAction(Qt::MoveAction);
            List->setDropIndicatorShown(false);
        }
    }
}

void TForm::Bind(QObject* Sender, const char* Event, const char* Handler) {
    const QByteArray Ev(Event);
    const QMetaObject* Meta = metaObject();
    const int Wanted = 1 + ArgumentCountOf(Ev);
    int Index = -1;
    for (int i = Meta->methodCount() - 1; i >= 0 && Index < 0; --i) {
        const QMetaMethod M = Meta->method(i);
        if (M.name() == Handler && M.parameterCount() == Wanted)
            Index = i;
    }
    if (Index < 0)
        throw Exception(QStringLiteral("%1: %2.%3 names the handler \"%4\", which %5 does not have")
                            .arg(objectName(), Sender->objectName(), QString::fromUtf8(Ev),
                                 QString::fromUtf8(Handler), QString::fromUtf8(Meta->className()))
                            .toStdString());
    // One handler per event and sender; a later binding replaces an earlier one.
    FBindings.erase(
        std::remove_if(FBindings.begin(), FBindings.end(),
                       [&](const Binding& B) { return B.Sender == Sender && B.Event == Ev; }),
        FBindings.end());
    FBindings.push_back({Sender, Ev, Index, Sender, Ev == "OnUpdate"});
    if (Sender == this && IsFormEvent(Ev))
        return;
    if (Sender->property(QByteArray("__vcl_bound_" + Ev)).toBool())
        return; // the signal already forwards to whatever is bound now
    Sender->setProperty(QByteArray("__vcl_bound_" + Ev), true);

    auto Forward = [this, Sender, Ev] { Fire(Sender, Ev.constData()); };
    if (Ev == "OnClick" || Ev == "OnChange" || Ev == "OnExecute") {
        if (auto* B = qobject_cast<QAbstractButton*>(Sender))
            connect(B, &QAbstractButton::clicked, this, Forward);
        else if (auto* A = qobject_cast<QAction*>(Sender))
            connect(A, &QAction::triggered, this, Forward);
        else if (auto* C = qobject_cast<QComboBox*>(Sender)) {
            // An editable combo box takes an edit equal to one of its entries for a pick of
            // that entry when the edit loses the focus, and reports it as activated; only a
            // pick from the list is the user's choice.
            if (QLineEdit* Edit = C->lineEdit())
                QObject::disconnect(Edit, &QLineEdit::editingFinished, C, nullptr);
            connect(C, qOverload<int>(&QComboBox::activated), this, Forward);
        } else if (auto* L = qobject_cast<QLineEdit*>(Sender))
            connect(L, &QLineEdit::textEdited, this, Forward);
        else if (auto* P = qobject_cast<QPlainTextEdit*>(Sender))
            connect(P, &QPlainTextEdit::textChanged, this, Forward);
        else if (auto* W = qobject_cast<QWidget*>(Sender)) {
            if (!FHook)
                FHook = new FormHook(this);
            static_cast<FormHook*>(FHook)->WatchClicks(W);
        }
    } else if (Ev == "OnDblClick" || Ev == "OnDragOver" || Ev == "OnDragDrop") {
        if (auto* List = qobject_cast<QTreeWidget*>(Sender)) {
            if (!FHook)
                FHook = new FormHook(this);
            if (!List->property("__vcl_watched").toBool()) {
                List->setProperty("__vcl_watched", true);
                static_cast<FormHook*>(FHook)->WatchList(List);
            }
        }
    } else if (Ev == "OnSelectItem") {
        if (auto* List = qobject_cast<QTreeWidget*>(Sender)) {
            connect(List->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                    [this, List](const QItemSelection& Selected, const QItemSelection& Deselected) {
                        auto Report = [&](const QItemSelection& Sel, bool IsSelected) {
                            for (const QModelIndex& I : Sel.indexes()) {
                                if (I.column() != 0)
                                    continue;
                                QTreeWidgetItem* Item = List->topLevelItem(I.row());
                                bool S = IsSelected;
                                Fire(List, "OnSelectItem", {&Item, &S});
                            }
                        };
                        Report(Deselected, false);
                        Report(Selected, true);
                    });
        }
    }
    // OnUpdate is run by the idle processing; nothing to connect.
}

bool TForm::Fire(QObject* Sender, const char* Event, std::initializer_list<void*> Args) {
    // The plain address first: a key or an idle moment looks through every binding, and each
    // guarded pointer and name lies elsewhere in memory.
    auto It = std::find_if(FBindings.begin(), FBindings.end(), [&](const Binding& B) {
        return B.Bound == Sender && B.Sender == Sender && B.Event == Event;
    });
    if (It == FBindings.end())
        return false;
    const int Method = It->Method;
    std::vector<void*> Argv{nullptr, &Sender};
    Argv.insert(Argv.end(), Args.begin(), Args.end());
    return Dispatch(Sender, [&] {
        QMetaObject::metacall(this, QMetaObject::InvokeMetaMethod, Method, Argv.data());
    });
}

void TForm::UpdateActions() {
    std::vector<QObject*> Actions;
    for (const Binding& B : FBindings)
        if (B.Update && B.Sender)
            Actions.push_back(B.Sender);
    QPointer<TForm> Self(this);
    for (QObject* A : Actions) {
        if (!Self)
            return;
        Fire(A, "OnUpdate");
    }
}

bool TForm::KeyPreview() const {
    return FKeyPreview;
}

QSize TForm::sizeHint() const {
    // Without a Qt layout, what a dock or window should give the form is its designed size.
    return FDesignSize.isValid() ? FDesignSize : QWidget::sizeHint();
}

void TForm::SetFocus() {
    QWidget* Target = nullptr;
    const QString Active = property("ActiveControl").toString();
    if (!Active.isEmpty())
        Target = findChild<QWidget*>(Active);
    // Otherwise the first control in the tab order that can take the focus.
    for (QWidget* W = nextInFocusChain(); !Target && W && W != this; W = W->nextInFocusChain())
        if (isAncestorOf(W) && W->isVisibleTo(this) && W->isEnabled() &&
            (W->focusPolicy() & Qt::TabFocus))
            Target = W;
    (Target ? Target : static_cast<QWidget*>(this))->setFocus(Qt::ActiveWindowFocusReason);
}

void TForm::SetFocusedControl(QWidget* Control) {
    if (Control)
        Control->setFocus(Qt::OtherFocusReason);
}

void TForm::SetClientHeight(int H) {
    if (H < 0)
        H = 0;
    QWidget* Outer = window();
    if (Outer != this && Floating()) {
        // Inside a floating container of the host: the container takes the difference.
        const int Delta = H - height();
        Outer->resize(Outer->width(), Outer->height() + Delta);
        if (height() != H)
            resize(width(), H);
    } else {
        resize(width(), H);
    }
    // A hidden widget gets its resize event only when shown; the children follow now.
    if (!isVisible())
        vcl::Realign(this);
}

void TForm::DoStartDock(TDragDockObject*& DragObject) {
    Fire(this, "OnStartDock", {&DragObject});
}

void TForm::DoEndDock(QWidget* Target, int X, int Y) {
    QObject* T = Target;
    Fire(this, "OnEndDock", {&T, &X, &Y});
}

namespace {
// Asked while the dialog still holds the focus, Qt hands it to the dialog's parent window
// directly, and a window manager that picks the next window itself (openbox) may win; asked
// again once the dialog has let go, the request goes through the manager.
void ReactivateWhenReleased(QPointer<QWidget> Target, QPointer<QWindow> Released, int Tries = 50) {
    QTimer::singleShot(10, Target, [Target, Released, Tries] {
        if (!Target || !Target->isVisible() || Target->isActiveWindow())
            return;
        if (Released && QGuiApplication::focusWindow() == Released) {
            if (Tries > 0)
                ReactivateWhenReleased(Target, Released, Tries - 1);
            return;
        }
        Target->activateWindow();
    });
}
} // namespace

int TForm::ShowModal() {
    if (FModal)
        throw Exception("Cannot make a modal window modal again");
    FModalResult = mrNone;
    FModal = true;
    QPointer<QWidget> Previous = QApplication::focusWidget();
    setWindowModality(Qt::ApplicationModal);
    show();
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        raise(); // the offscreen platform has no stacking and warns about it
    activateWindow();
    while (true) {
        while (FModalResult == mrNone) {
            if (Application && Application->Terminated()) {
                FModalResult = mrCancel;
                break;
            }
            if (!isVisible()) {
                // Hidden from outside the loop: as good as closed.
                FModalResult = mrCancel;
                break;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        CloseModal();
        if (FModalResult != mrNone || (Application && Application->Terminated()))
            break;
    }
    const int Result = FModalResult ? FModalResult : int(mrCancel);
    hide();
    setWindowModality(Qt::NonModal);
    FModal = false;
    if (Previous) {
        Previous->activateWindow();
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            ReactivateWhenReleased(Previous, windowHandle());
    }
    return Result;
}

void TForm::CloseModal() {
    TCloseResponse Action = CloseHides;
    if (!Fire(this, "OnClose", {&Action}) &&
        std::any_of(FBindings.begin(), FBindings.end(),
                    [&](const Binding& B) { return B.Sender == this && B.Event == "OnClose"; })) {
        // The close handler failed: the dialog stays open, nothing is lost.
        FModalResult = mrNone;
        return;
    }
    if (Action == CloseKeepsOpen)
        FModalResult = mrNone;
}

void TForm::Close() {
    if (FModal) {
        FModalResult = mrCancel;
        return;
    }
    TCloseResponse Action = CloseHides;
    Fire(this, "OnClose", {&Action});
    if (Action != CloseKeepsOpen)
        hide();
}

bool TForm::event(QEvent* E) {
    // Qt grabs a caption's mnemonic ("&Go", a label's buddy) for the whole top-level window,
    // anew at every change of the text. Embedded in a host's window beside its editor, the form
    // is a sub-window to Qt instead, whose window keys fire only while the focus is inside it:
    // Alt+letter in the editor or for the host's menus never presses the form's buttons. The
    // type changes without a reparent, since neither type is a window.
    if (E->type() == QEvent::ParentChange && !isWindow() && windowType() == Qt::Widget)
        setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::SubWindow);
    // Read at every key: kept as it is set (by the layout or later) instead of looked up by name.
    if (E->type() == QEvent::DynamicPropertyChange &&
        static_cast<QDynamicPropertyChangeEvent*>(E)->propertyName() == "KeyPreview")
        FKeyPreview = property("KeyPreview").toBool();
    return QWidget::event(E);
}

bool TForm::focusNextPrevChild(bool Next) {
    // A sub-window would keep Tab inside itself; embedded, Tab goes on through the host's
    // window as it does from any of the host's own controls.
    if (windowType() != Qt::SubWindow)
        return QWidget::focusNextPrevChild(Next);
    const Qt::WindowFlags Embedded = windowFlags();
    QPointer<TForm> Self(this); // a focus handler may close the form
    setWindowFlags((Embedded & ~Qt::WindowType_Mask) | Qt::Widget);
    const bool Moved = QWidget::focusNextPrevChild(Next);
    if (Self && windowType() == Qt::Widget && !isWindow())
        setWindowFlags(Embedded);
    return Moved;
}

void TForm::closeEvent(QCloseEvent* E) {
    // The window is never deleted by Qt; closing means Cancel for a modal run, hiding otherwise.
    E->ignore();
    Close();
}

void TForm::showEvent(QShowEvent* E) {
    QWidget::showEvent(E);
    if (E->spontaneous())
        return;
    if (!FPositioned && isWindow()) {
        FPositioned = true;
        const QString Position = property("Position").toString();
        if (Position == QLatin1String("poDesktopCenter") ||
            Position == QLatin1String("poScreenCenter")) {
            if (QScreen* S = screen() ? screen() : QGuiApplication::primaryScreen()) {
                QRect Frame = frameGeometry();
                Frame.moveCenter(S->availableGeometry().center());
                move(Frame.topLeft());
            }
        }
    }
    Fire(this, "OnShow");
}

void TForm::resizeEvent(QResizeEvent* E) {
    QWidget::resizeEvent(E);
    Fire(this, "OnResize");
}
