#pragma once
// The embedded browser control over QtWebEngine. The web engine lives in a library of its own
// (vclweb) that is loaded the first time a browser is created, so a program that never shows
// one does not pay for it. When it cannot be had the constructor throws Exception.
//
// Switched off by the environment variable VCL_DISABLE_WEBENGINE=1 (creation then fails as if
// the engine were not installed); VCL_WEBENGINE_LIBRARY names another library to load.
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

#include "Component.h"
#include "Controls.h"
#include "SysUtils.h"

class QWidget;

// Dispatch numbers of the two properties callers read.
constexpr int DISPID_LOCATIONURL = 211;
constexpr int DISPID_VISIBLE = 402;

class VCL_EXPORT TWebBrowser : public TComponent {
public:
    // Raised before each navigation the control starts (frames included): Sender, the
    // navigating object, URL, Flags, TargetFrameName, PostData, Headers, Cancel.
    using TBeforeNavigate2 =
        std::function<void(QObject* Sender, QObject* pDisp, QVariant& URL, QVariant& Flags,
                           QVariant& TargetFrameName, QVariant& PostData, QVariant& Headers,
                           bool& Cancel)>;

    explicit TWebBrowser(TComponent* AOwner);
    ~TWebBrowser() override;

    void SetParent(QWidget* Parent);
    void SetAlign(TAlign Align);
    void SetVisible(bool Visible);
    bool Visible() const;
    int Height() const;
    QWidget* Widget() const;

    void Navigate(const QString& URL);
    void Refresh();
    QString GetWideStringProp(int DispId) const;
    bool GetWordBoolProp(int DispId) const;

    TBeforeNavigate2 OnBeforeNavigate2;

    // Whether the web engine library can be loaded (loads it when it can).
    static bool Available();

    struct Impl;

private:
    std::unique_ptr<Impl> D;
};
