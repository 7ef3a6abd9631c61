#pragma once
// What the search window's tests share: a settings file the window reads its engines from,
// a window made as the IDE makes it, and the controls by their names.
#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <initializer_list>
#include <memory>
#include <utility>

#include "Form.h"
#include "IniFile.h"
#include "SearchEngines.h"
#include "TestSupport.h"

using zqtest::EnvOverride;
#include "HostServices.h"
#include "ZenquilFrm.h"

namespace zqwindow {

inline TMemIniFile*& CurrentSettings() {
    static TMemIniFile* Settings = nullptr;
    return Settings;
}
inline TCustomIniFile* TestSettings() {
    return CurrentSettings();
}

// The IDE's settings file in a temporary folder, offered through IDEIniFile for one scope.
class Settings {
public:
    Settings() : FFile(std::make_unique<TMemIniFile>(FromWide(FDir.filePath("settings.ini")))) {
        CurrentSettings() = FFile.get();
        IDEIniFile = &TestSettings;
    }
    ~Settings() {
        IDEIniFile = nullptr;
        CurrentSettings() = nullptr;
    }
    TMemIniFile& File() { return *FFile; }
    QString Path(const char* Name) const { return FDir.filePath(QString::fromLatin1(Name)); }

    void SetEngines(std::initializer_list<std::pair<const char*, QString>> Engines) {
        FFile->EraseSection(CIniSearchEngines());
        for (const auto& [Name, Search] : Engines)
            FFile->WriteString(CIniSearchEngines(), Name, FromWide(Search));
    }

private:
    QTemporaryDir FDir;
    std::unique_ptr<TMemIniFile> FFile;
};

// Frees the window the way its owner would, also when a test fails half-way.
struct FreeForm {
    void operator()(TZenquilForm* F) const {
        if (F)
            F->Free();
    }
};
using WindowPtr = std::unique_ptr<TZenquilForm, FreeForm>;

// The window as the menu command makes it: owned by the application, in ZenquilForm. Without
// a browser when NoBrowser (the web engine switched off while it is created).
inline WindowPtr NewWindow(bool Show = true, bool NoBrowser = false) {
    std::unique_ptr<EnvOverride> Off;
    if (NoBrowser)
        Off = std::make_unique<EnvOverride>("VCL_DISABLE_WEBENGINE", "1");
    WindowPtr W(TComponent::Create<TZenquilForm>(Application));
    ::ZenquilForm = W.get();
    if (Show) {
        W->show();
        W->activateWindow();
        if (!QTest::qWaitForWindowActive(W.get()))
            qWarning("the window did not become active");
    }
    return W;
}

template <class T = QWidget> T* Child(QObject* Form, const char* Name) {
    T* C = Form->findChild<T*>(QString::fromLatin1(Name));
    if (!C)
        qFatal("no control %s", Name);
    return C;
}
inline QComboBox* Query(QObject* F) {
    return Child<QComboBox>(F, "cmbxQuery");
}
inline QComboBox* Engines(QObject* F) {
    return Child<QComboBox>(F, "cmbxEngines");
}
inline QAction* Action(QObject* F, const char* Name) {
    return Child<QAction>(F, Name);
}

inline QStringList Items(const QComboBox* Box) {
    QStringList L;
    for (int I = 0; I < Box->count(); ++I)
        L << Box->itemText(I);
    return L;
}

// Keys as the user's arrive: at the window of the focused control, from where Qt hands them
// on (to a list open over the control, for one). A window not shown gets them at Target.
inline void TypeKeys(QWidget* Target, const QString& Text) {
    QWindow* Window = Target->window()->windowHandle();
    const bool Shown = Window && Window->isVisible();
    for (const QChar C : Text) {
        if (C.unicode() < 128 && Shown) {
            QTest::keyClick(Window, char(C.unicode()));
        } else if (C.unicode() < 128) {
            QTest::keyClick(Target, char(C.unicode()));
        } else { // QTest has key codes for ASCII only; a key event carries any text
            for (const auto Action : {QTest::Press, QTest::Release}) {
                if (Shown)
                    QTest::sendKeyEvent(Action, Window, Qt::Key_unknown, QString(C),
                                        Qt::NoModifier);
                else
                    QTest::sendKeyEvent(Action, Target, Qt::Key_unknown, QString(C),
                                        Qt::NoModifier);
            }
        }
    }
}
inline void PressKey(QWidget* Target, Qt::Key Key) {
    QWindow* Window = Target->window()->windowHandle();
    if (Window && Window->isVisible())
        QTest::keyClick(Window, Key);
    else
        QTest::keyClick(Target, Key);
}

// Types the query into the query box as the user would and presses Enter there.
inline void TypeAndEnter(TZenquilForm* F, const QString& Text) {
    QComboBox* Box = Query(F);
    Box->setFocus();
    Box->lineEdit()->selectAll();
    TypeKeys(Box, Text);
    PressKey(Box, Qt::Key_Return);
}

} // namespace zqwindow
