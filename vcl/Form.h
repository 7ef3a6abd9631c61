#pragma once
// The application object and forms: handler binding by name, the one exception guard,
// modal runs, key preview and dialog keys, idle-time action updates, docking events.
#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>
#include <vector>

#include "Component.h"
#include "ControlAliases.h"
#include "Text.h"

enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };
enum TCloseResponse { CloseKeepsOpen, CloseHides };

// The dialog-key message: the key code is read, the result may be set to mark it used.
struct TDialogKeyMessage {
    TKeyCode CharCode = 0;
    TShiftState Shift = 0;
    long Result = 0;
};

// What a drag that can dock or undock a window carries; the add-in leaves it untouched.
struct TDragDockObject {
    QWidget* Control = nullptr;
};

class TForm;

class VCL_EXPORT TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    // Shows the exception's message in an error box, or hands it to OnException when set.
    void HandleException(QObject* Sender, const std::exception& E);
    std::function<void(QObject* Sender, const std::exception& E)> OnException;

    // Runs the action updates of every visible form; called when the event loop goes idle.
    void Idle();
    // Ends every modal run with Cancel and quits the event loop (what Exit and SIGTERM do).
    void Terminate();
    bool Terminated() const { return FTerminated; }

    TForm* MainForm = nullptr;
    const std::vector<TForm*>& Forms() const { return FForms; }
    // The form holding the focus (or the active window), or nullptr.
    TForm* ActiveForm() const;
    // The innermost form that contains W (W itself included), or nullptr.
    static TForm* FormOf(const QWidget* W);

private:
    friend class TForm;
    std::vector<TForm*> FForms;
    bool FTerminated = false;
    bool FInIdle = false;
    class QObject* FKeyRouter = nullptr;
};

VCL_EXPORT extern TApplication* Application;

// Runs Call inside the one guard of the layer: an exception never crosses Qt's event loop but
// reaches Application->HandleException. Returns false when Call threw.
VCL_EXPORT bool Dispatch(QObject* Sender, const std::function<void()>& Call);

// A plain message box with an OK button; returns when the user closes it.
VCL_EXPORT void ShowMessage(const AnsiString& Msg);

class VCL_EXPORT TForm : public QWidget, public TComponent {
    Q_OBJECT
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    int ShowModal();
    void Close();
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int R) { FModalResult = R; }
    bool Modal() const { return FModal; }

    bool KeyPreview() const;
    void SetFocusedControl(QWidget* Control);
    // Focuses the "ActiveControl" the layout names, else the first control in the tab order.
    void SetFocus();
    QSize sizeHint() const override;

    // Sizes of the client area; when the form sits inside a floating container (a window
    // of the host), the container grows or shrinks with it.
    int ClientHeight() const { return height(); }
    void SetClientHeight(int H);
    int ClientWidth() const { return width(); }

    // Docking: the host sets the dock site while the form is docked, nullptr while it
    // floats, and raises the two events around a drag that docks or undocks it.
    QWidget* DockedSite() const { return FDockedSite; }
    void SetDockedSite(QWidget* Site) { FDockedSite = Site; }
    bool Floating() const { return FDockedSite == nullptr; }
    void DoStartDock(TDragDockObject*& DragObject);
    void DoEndDock(QWidget* Target, int X, int Y);

    // Calls the handler bound to Event ("OnClick" ...) on Sender, inside the guard. Returns
    // false when nothing is bound. Args are pointers to the handler's arguments after Sender.
    bool Fire(QObject* Sender, const char* Event, std::initializer_list<void*> Args = {});
    // Binds a handler by the name of one of this form's slots; throws when there is none.
    void Bind(QObject* Sender, const char* Event, const char* Handler);

    // Runs the OnUpdate handlers of the form's actions.
    void UpdateActions();

protected:
    // Loads the form's layout (the generated setupUi of its .ui file). A subclass that binds
    // handlers by default (the desktop forms) sets their On... properties before the layout is
    // bound, i.e. before calling TForm::FinishCreate.
    virtual void SetupLayout() {}
    // The dialog keys the focused control left alone: Enter presses the default button,
    // Esc the cancel button. Sets Msg.Result to 1 when it used the key.
    virtual void CMDialogKey(TDialogKeyMessage& Msg);

    void FinishCreate() override;
    void BeginDestroy() override;

    bool event(QEvent* E) override;
    bool focusNextPrevChild(bool Next) override;
    void closeEvent(QCloseEvent* E) override;
    void showEvent(QShowEvent* E) override;
    void resizeEvent(QResizeEvent* E) override;

private:
    friend class TApplication;
    friend class KeyRouter;
    friend class FormHook;
    void BindLayout();
    void BindModalResults();
    void ApplyFonts();
    bool RouteKey(QWidget* Target, class QKeyEvent* E);
    void CloseModal();

    struct Binding {
        QPointer<QObject> Sender;
        QByteArray Event;
        int Method;
        const QObject* Bound; // Sender's address, compared first
        bool Update;          // an OnUpdate, which every idle moment looks for
    };
    std::vector<Binding> FBindings;
    class QObject* FHook = nullptr; // watches labels and list views for mouse and drag events
    struct DragState {
        bool Accepted = false;
    } FDrag;
    bool FPositioned = false;
    bool FKeyPreview = false; // the dynamic property "KeyPreview"
    QSize FDesignSize;
    int FModalResult = mrNone;
    bool FModal = false;
    QWidget* FDockedSite = nullptr;
};
