#pragma once
// Helpers of the dialog tests: a settings file of their own and modal runs that cannot hang.
#include <QApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Form.h"
#include "IniFile.h"
#include "SearchEngines.h"
#include "TestSupport.h"
#include "HostServices.h"

namespace dlgtest {

// A settings file in a temporary directory, handed out by IDEIniFile while this lives.
class TTempSettings {
public:
    TTempSettings()
        : FIni(std::make_unique<TMemIniFile>(FromWide(FDir.filePath("settings.ini")))),
          FPrevious(IDEIniFile) {
        Current = FIni.get();
        IDEIniFile = []() -> TCustomIniFile* { return Current; };
    }
    ~TTempSettings() {
        IDEIniFile = FPrevious;
        Current = nullptr;
    }
    TTempSettings(const TTempSettings&) = delete;
    TTempSettings& operator=(const TTempSettings&) = delete;

    TMemIniFile& Ini() { return *FIni; }

    // Replaces the stored engine list; Engines are "name=search string" lines.
    void Store(const QStringList& Engines) {
        const AnsiString Section = CIniSearchEngines();
        FIni->EraseSection(Section);
        for (const QString& E : Engines)
            FIni->WriteString(Section, FromWide(E.section(QLatin1Char('='), 0, 0)),
                              FromWide(E.section(QLatin1Char('='), 1)));
    }
    // The stored engine list as "name=search string" lines, in the file's order.
    QStringList Stored() const {
        const AnsiString Section = CIniSearchEngines();
        TStringList Keys;
        FIni->ReadSection(Section, Keys);
        QStringList Result;
        for (const AnsiString& K : Keys.Lines())
            Result << ToWide(K + "=" + FIni->ReadString(Section, K, ""));
        return Result;
    }
    bool SectionExists() const { return FIni->SectionExists(CIniSearchEngines()); }

private:
    inline static TMemIniFile* Current = nullptr;
    QTemporaryDir FDir;
    std::unique_ptr<TMemIniFile> FIni;
    TCustomIniFile* (*FPrevious)();
};

// The rows of a list view as "caption=first sub-item" lines.
inline QStringList Rows(const QTreeWidget* List) {
    QStringList Result;
    for (int I = 0; I < List->topLevelItemCount(); ++I) {
        const QTreeWidgetItem* Item = List->topLevelItem(I);
        Result << Item->text(0) + QLatin1Char('=') + Item->text(1);
    }
    return Result;
}

inline int SelectedRow(const QTreeWidget* List) {
    const QList<QTreeWidgetItem*> S = List->selectedItems();
    return S.isEmpty() ? -1 : List->indexOfTopLevelItem(S.first());
}

// Ends every modal run still open after TimeoutMs, innermost first, and remembers that it had
// to: a test that fails to answer a dialog then fails instead of hanging the run.
class TModalWatchdog {
public:
    explicit TModalWatchdog(int TimeoutMs = 15000) {
        FTimer.setInterval(TimeoutMs);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            QWidget* M = QApplication::activeModalWidget();
            if (!M)
                return;
            FFired = true;
            qWarning("a modal dialog was left open: %s", qPrintable(M->objectName()));
            if (auto* F = dynamic_cast<TForm*>(M))
                F->Close();
            else
                M->close();
            FTimer.setInterval(200);
        });
        FTimer.start();
    }
    bool Fired() const { return FFired; }

private:
    QTimer FTimer;
    bool FFired = false;
};

// Runs Form modally, with Answer driving it from inside its modal loop.
inline int RunModal(TForm* Form, std::function<void(QWidget*)> Answer) {
    TModalWatchdog Watchdog;
    zqtest::AnswerNextModal(std::move(Answer));
    const int Result = Form->ShowModal();
    return Watchdog.Fired() ? -1 : Result;
}

// Gives W the keyboard focus in its (active) window.
inline bool Focus(QWidget* W) {
    QWidget* Window = W->window();
    Window->activateWindow();
    // Offscreen (and under X without a window manager) a window shown again after hiding
    // gets the platform's focus but not the application's active window back.
    if (!Window->isActiveWindow() && Window->windowHandle() && Window->windowHandle()->isActive())
        QApplication::setActiveWindow(Window);
    W->setFocus(Qt::OtherFocusReason);
    return zqtest::WaitFor([W] { return W->hasFocus(); }, 2000);
}

// A double click as the window system delivers it: press, release, double click, release.
// (QTest::mouseDClick alone sends only the double-click event.)
inline void DoubleClick(QWidget* W, QPoint At) {
    QTest::mouseClick(W, Qt::LeftButton, {}, At);
    QTest::mouseDClick(W, Qt::LeftButton, {}, At);
    QTest::mouseRelease(W, Qt::LeftButton, {}, At);
}

} // namespace dlgtest
