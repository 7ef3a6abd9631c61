#include "ZenquilFrm.h"

#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <QStringListModel>
#include <QTimer>
#include <QUrl>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <utility>

#include "ControlText.h"
#include "EditorService.h"
#include "EngineIcons.h"
#include "Palette.h"
#include "QuerySuggestions.h"
#include "SearchEditFrm.h"
#include "SearchEngineFrm.h"
#include "SearchEngines.h"
#include "ShellAndMessages.h"
#include "SystemBrowser.h"

TZenquilForm* CreateSearchWindow(TComponent* Owner) {
    return TComponent::Create<TZenquilForm>(Owner);
}

namespace {

// Names of the window's sections and keys in the IDE's desktop file.
AnsiString CIniSavedQueries() {
    //: Section of the IDE's desktop file holding the query history. Part of the file format:
    //: do not translate it.
    return FromWide(QCoreApplication::translate("ZenquilFrm", "Zenquil Saved Queries"));
}
AnsiString CIniLastQuery() {
    //: Key of the IDE's desktop file. Part of the file format: do not translate it.
    return FromWide(QCoreApplication::translate("ZenquilFrm", "Last Query"));
}
AnsiString CIniLastSearchEngine() {
    //: Key of the IDE's desktop file. Part of the file format: do not translate it.
    return FromWide(QCoreApplication::translate("ZenquilFrm", "Last Search Engine"));
}
AnsiString CIniUseSameWindow() {
    //: Key of the IDE's desktop file. Part of the file format: do not translate it.
    return FromWide(QCoreApplication::translate("ZenquilFrm", "Use Same Window"));
}
AnsiString CIniWebBrowserShowing() {
    //: Key of the IDE's desktop file. Part of the file format: do not translate it.
    return FromWide(QCoreApplication::translate("ZenquilFrm", "WebBrowser Showing"));
}

QString SSearchResults() {
    return QCoreApplication::translate("ZenquilFrm", "Search results");
}

AnsiString SAboutWebSearch() {
    return FromWide(QCoreApplication::translate("ZenquilFrm", "About Stuff Here"));
}

AnsiString SNotAWebAddress(const AnsiString& URL) {
    //: %1 is the address that was not opened.
    return FromWide(
        QCoreApplication::translate(
            "ZenquilFrm", "\"%1\" was not opened: Web Search opens only http and https addresses.")
            .arg(ToReadableWide(URL)));
}

// Only web pages are opened: an engine list may come from anyone, and a javascript: or data:
// address would run its script in the page shown, a file: address would show local files.
bool IsWebScheme(const QString& Scheme) {
    return Scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 ||
           Scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}
// What the embedded browser makes of the address decides (it completes one without a scheme).
bool OpensAsWebPage(const AnsiString& URL) {
    return IsWebScheme(QUrl(TWebBrowser::AddressToOpen(ToWide(URL))).scheme());
}
// The desktop's opener takes the text as it stands: it must begin with the scheme.
bool IsWebAddress(const AnsiString& URL) {
    const QString Text = ToWide(URL);
    return Text.startsWith(QLatin1String("http:"), Qt::CaseInsensitive) ||
           Text.startsWith(QLatin1String("https:"), Qt::CaseInsensitive);
}

AnsiString SPageFailed(const QString& URL, const QString& Reason) {
    return FromWide(QCoreApplication::translate("ZenquilFrm", "The page %1 could not be loaded: %2")
                        .arg(URL, Reason));
}
AnsiString SCertificateRefused(const QString& URL, const QString& Reason) {
    return FromWide(
        QCoreApplication::translate(
            "ZenquilFrm", "The page %1 was not shown: its certificate is not trusted (%2)")
            .arg(URL, Reason));
}
AnsiString SDownloading(const QString& URL, const QString& FileName) {
    return FromWide(
        QCoreApplication::translate("ZenquilFrm", "Downloading %1 to %2").arg(URL, FileName));
}
AnsiString SDownloaded(const QString& URL, const QString& FileName) {
    return FromWide(
        QCoreApplication::translate("ZenquilFrm", "Downloaded %1 to %2").arg(URL, FileName));
}
AnsiString SDownloadFailed(const QString& URL, const QString& FileName, const QString& Reason) {
    return FromWide(QCoreApplication::translate("ZenquilFrm", "The download of %1 to %2 failed: %3")
                        .arg(URL, FileName, Reason));
}
AnsiString SDownloadCancelled(const QString& URL) {
    return FromWide(
        QCoreApplication::translate("ZenquilFrm", "The download of %1 was cancelled").arg(URL));
}

constexpr int CTopHeight = 70;
constexpr int CLoadBarHeight = 3;
constexpr int CDefaultBrowserHeight = 300;
// How long a search's page request may take to leave before the rest of the search is
// done anyway: a request leaves within about a millisecond, and none leaves for an address
// within the page shown. Short enough that the user sees no delay.
constexpr int CSearchCompletionMs = 30;

// Sees what the user does anywhere in the program before it is handled, and calls Before
// first. Key releases and mouse moves change nothing a search leaves to do, and are let pass.
class TInputWatch final : public QObject {
public:
    TInputWatch(QObject* Parent, std::function<void()> Before)
        : QObject(Parent), FBefore(std::move(Before)) {}

protected:
    bool eventFilter(QObject*, QEvent* E) override {
        switch (E->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
        case QEvent::DragEnter:
        case QEvent::Drop:
            FBefore();
            break;
        default:
            break;
        }
        return false;
    }

private:
    std::function<void()> FBefore;
};

// The page's progress along its top edge. QProgressBar repaints at once when a new value moves
// it, in the middle of the engine's signal and with everything else waiting to be painted; this
// one is painted with the rest of the window, and asked to be only when what it draws changes.
class LoadBar final : public QProgressBar {
public:
    using QProgressBar::QProgressBar;

    void SetProgress(int Minimum, int Maximum, int Value) {
        if (minimum() == Minimum && maximum() == Maximum && value() == Value)
            return;
        // Qt repaints at once at either end and when busy, and otherwise only when the bar
        // has moved further from what was painted than this width can show.
        const bool Moves =
            !isHidden() && (Maximum <= Minimum || Value == Minimum || Value == Maximum ||
                            DrawnWidth(Minimum, Maximum, Value) != FPainted);
        if (!Moves) {
            setRange(Minimum, Maximum);
            setValue(Value);
            return;
        }
        setUpdatesEnabled(false);
        setRange(Minimum, Maximum);
        setValue(Value);
        setUpdatesEnabled(true); // asks for the paint
    }

protected:
    void paintEvent(QPaintEvent* E) override {
        QProgressBar::paintEvent(E);
        FPainted = DrawnWidth(minimum(), maximum(), value());
    }

private:
    int DrawnWidth(int Minimum, int Maximum, int Value) const {
        if (Maximum <= Minimum)
            return -1;
        return int(qint64(width()) * (Value - Minimum) / (qint64(Maximum) - Minimum));
    }

    int FPainted = -1;
};

// The combo box's own search for an exact entry: letter case aside.
int IndexOfText(const QComboBox* Box, const QString& Text) {
    for (int I = 0; I < Box->count(); ++I)
        if (SameText(Box->itemText(I), Text))
            return I;
    return -1;
}

// ---- Glyphs

// btnUpDown's marks: a small filled triangle at each end with a dotted line between them.
void AddUpDownImage(TImageList& List, bool Up, const QColor& Color) {
    QImage Image(List.Width(), List.Height(), QImage::Format_RGB32);
    Image.fill(Qt::white);
    QImage Mask(List.Width(), List.Height(), QImage::Format_Mono);
    Mask.fill(0);
    const auto Mark = [&](int X, int Y) {
        Image.setPixel(X, Y, Color.rgb());
        Mask.setPixel(X, Y, 1);
    };
    const int Last = List.Height() - 1;
    for (int Y = 0; Y <= Last; ++Y) {
        const int Half = Up ? Y : Last - Y;
        for (int DX = -Half; DX <= Half; ++DX) {
            Mark(Last + DX, Y);
            Mark(List.Width() - 1 - Last + DX, Y);
        }
    }
    for (int X = 2 * Last + 2; X < List.Width() - 2 * Last - 2; X += 2)
        Mark(X, List.Height() / 2);
    List.Add(Image, Mask);
}

enum class TGlyph { CircularArrow, LeftArrow, RightArrow };

void PaintGlyph(QPainter& P, TGlyph Shape, const QColor& Color) {
    if (Shape == TGlyph::CircularArrow) {
        // Three quarters and more of a circle, open at the top, with its head at the right end.
        const QPointF Centre(9, 9);
        const double Radius = 5.5;
        const double Start = 120, Span = 300;
        P.setPen(QPen(Color, 2.2, Qt::SolidLine, Qt::FlatCap));
        P.setBrush(Qt::NoBrush);
        P.drawArc(QRectF(Centre.x() - Radius, Centre.y() - Radius, 2 * Radius, 2 * Radius),
                  int(Start * 16), int(Span * 16));
        const double End = (Start + Span) * std::numbers::pi / 180;
        const QPointF Tip = Centre + QPointF(Radius * std::cos(End), -Radius * std::sin(End));
        const QPointF Along(-std::sin(End), -std::cos(End)); // the way the arc runs
        const QPointF Out(std::cos(End), -std::sin(End));
        P.setPen(Qt::NoPen);
        P.setBrush(Color);
        const QPointF Head[] = {Tip + 3.5 * Along, Tip + 3.5 * Out, Tip - 3.5 * Out};
        P.drawPolygon(Head, 3);
        return;
    }
    QPolygonF Arrow(QVector<QPointF>{{2, 9}, {9, 2}, {9, 6}, {16, 6}, {16, 12}, {9, 12}, {9, 16}});
    if (Shape == TGlyph::RightArrow)
        for (QPointF& Pt : Arrow)
            Pt.setX(18 - Pt.x());
    P.setPen(Qt::NoPen);
    P.setBrush(Color);
    P.drawPolygon(Arrow);
}

// An 18 x 18 glyph with its normal image and the greyed one a disabled button shows.
QIcon MakeGlyph(TGlyph Shape, const QColor& Color) {
    const auto Draw = [](const std::function<void(QPainter&)>& Paint) {
        QPixmap Pixmap(18, 18);
        Pixmap.fill(Qt::transparent);
        QPainter P(&Pixmap);
        P.setRenderHint(QPainter::Antialiasing);
        Paint(P);
        return Pixmap;
    };
    QIcon Icon;
    Icon.addPixmap(Draw([&](QPainter& P) { PaintGlyph(P, Shape, Color); }), QIcon::Normal);
    // Greyed as the classic toolbars did: grey, embossed by a white copy one pixel down right.
    Icon.addPixmap(Draw([&](QPainter& P) {
                       P.translate(1, 1);
                       PaintGlyph(P, Shape, Qt::white);
                       P.translate(-1, -1);
                       PaintGlyph(P, Shape, QColor(128, 128, 128));
                   }),
                   QIcon::Disabled);
    return Icon;
}

// A menu item standing for an action of the base form: it shows the action's state and runs it.
void LinkToAction(QAction* Item, QAction* Action) {
    const auto Sync = [Item, Action] {
        Item->setText(Action->text());
        Item->setToolTip(Action->toolTip());
        Item->setCheckable(Action->isCheckable());
        Item->setChecked(Action->isChecked());
        Item->setEnabled(Action->isEnabled());
        Item->setVisible(Action->isVisible());
    };
    Sync();
    QObject::connect(Action, &QAction::changed, Item, Sync);
    QObject::connect(Item, &QAction::triggered, Action, [Action] { Action->trigger(); });
}

} // namespace

// ---- TImageList

int TImageList::Add(const QImage& Image, const QImage& Mask) {
    QImage Masked = Image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage Bits = Mask.convertToFormat(QImage::Format_Mono);
    for (int Y = 0; Y < FHeight; ++Y)
        for (int X = 0; X < FWidth; ++X)
            if (!Bits.pixelIndex(X, Y))
                Masked.setPixel(X, Y, 0);
    FImages.push_back(std::move(Masked));
    return Count() - 1;
}

void TImageList::GetBitmap(int Index, QPixmap& Bitmap) const {
    if (Bitmap.size() != QSize(FWidth, FHeight)) {
        Bitmap = QPixmap(FWidth, FHeight);
        Bitmap.fill(Qt::transparent);
    }
    QPainter P(&Bitmap);
    P.drawImage(0, 0, FImages.at(size_t(Index)));
}

// ---- Creation and layout

void TZenquilForm::SetupLayout() {
    setupUi(this);

    // The glyphs' own colours, or lighter ones where the platform's buttons are dark.
    const QColor Button = palette().color(QPalette::Button);
    const auto OnButton = [&](const QColor& C) { return vcl::ReadableOn(C, Button); };
    AddUpDownImage(imglstUpDown, true, OnButton(Qt::black));
    AddUpDownImage(imglstUpDown, false, OnButton(Qt::black));

    actnRefresh->setIcon(MakeGlyph(TGlyph::CircularArrow, OnButton(QColor(0, 128, 0))));
    actnBack->setIcon(MakeGlyph(TGlyph::LeftArrow, OnButton(QColor(0, 0, 128))));
    actnForward->setIcon(MakeGlyph(TGlyph::RightArrow, OnButton(QColor(0, 0, 128))));
    for (auto [Button, Action] : {std::pair{btnRefresh, actnRefresh}, std::pair{btnBack, actnBack},
                                  std::pair{btnForward, actnForward}}) {
        Button->setDefaultAction(Action);
        Button->setIconSize(QSize(18, 18));
    }

    N1 = new QAction(this);
    N1->setObjectName(QStringLiteral("N1"));
    N1->setSeparator(true);
    popRightClick->insertAction(About1, N1);
    N2 = new QAction(this);
    N2->setObjectName(QStringLiteral("N2"));
    N2->setSeparator(true);
    popRightClick->insertAction(mnuDockable, N2);
    // The page's items need a page; without a browser there is none to be had.
    connect(popRightClick, &QMenu::aboutToShow, this, [this] {
        const bool Page =
            FWebBrowser && !FWebBrowser->GetWideStringProp(BrowserPropAddress).isEmpty();
        for (QAction* Item : {OpenInBrowser1, CopyAddress1, N2})
            Item->setVisible(FWebBrowser != nullptr);
        OpenInBrowser1->setEnabled(Page);
        CopyAddress1->setEnabled(Page);
    });
    LinkToAction(mnuDockable, DockableCmd);
    LinkToAction(mnuStayOnTop, StayOnTopCmd);
    vcl::SetPopupMenu(this, popRightClick);
    vcl::SetPopupMenu(Panel1, popRightClick);
    connect(popRightClick, &QMenu::aboutToShow, this, [this] { UpdateDescriptionItems(); });

    // The standard action: select all of the focused edit control, if it is one.
    connect(EditSelectAll1, &QAction::triggered, this, [] {
        QWidget* Focused = QApplication::focusWidget();
        if (auto* Edit = qobject_cast<QLineEdit*>(Focused))
            Edit->selectAll();
        else if (auto* Memo = qobject_cast<QPlainTextEdit*>(Focused))
            Memo->selectAll();
    });

    for (QAction* Action : {actnRefresh, actnBack, EditCopy1, EditCut1, actnForward, EditPaste1,
                            EditSelectAll1, EditUndo1, EditSelectAll2})
        DockActionList.Add(Action);
}

void TZenquilForm::FormCreate(QObject* Sender) {
    TDockableForm::FormCreate(Sender);
    FPendingURL.clear();
    FDockState = dsUndocked;
    FBrowserHeight = CDefaultBrowserHeight;
    FSearchEngines = std::make_unique<TStringList>();
    FHistory = std::make_unique<TStringList>();
    FHistoryIndex = -1;
    FUpDownGlyph = QPixmap();
    SetupQuerySuggestions();
    FSearchCompletion = new QTimer(this);
    FSearchCompletion->setSingleShot(true);
    FSearchCompletion->setInterval(CSearchCompletionMs);
    connect(FSearchCompletion, &QTimer::timeout, this,
            [this] { Dispatch(this, [this] { CompleteSearch(); }); });
    FSearchInputWatch =
        new TInputWatch(this, [this] { Dispatch(this, [this] { CompleteSearch(); }); });
    try {
        FWebBrowser = new TWebBrowser(this);
        FWebBrowser->SetAlign(alClient);
        FWebBrowser->SetParent(this);
        // What screen readers call the browser area; the page inside speaks for itself.
        FWebBrowser->Widget()->setAccessibleName(SSearchResults());
        FWebBrowser->OnBeforeNavigate2 =
            [this](QObject* Sender, QObject* pDisp, QVariant& URL, QVariant& Flags,
                   QVariant& TargetFrameName, QVariant& PostData, QVariant& Headers, bool& Cancel) {
                WebBrowserBeforeNavigate2(Sender, pDisp, URL, Flags, TargetFrameName, PostData,
                                          Headers, Cancel);
            };
        FWebBrowser->OnPageLoaded = [this](bool) { FindDescriptionLinks(); };
        FWebBrowser->OnPageRequestSent = [this](const QString&) { CompleteSearch(); };
        ConnectBrowserEvents();
        SetWebBrowserShowing(true);
        SetUseSameWindow(true);
    } catch (...) {
        // No browser to be had: the window goes on without it and searches go to the
        // system's browser. A control that failed half-way is not left in the window.
        TComponent::Free(FWebBrowser);
        FWebBrowser = nullptr;
        SetWebBrowserShowing(false);
        SetUseSameWindow(false);
    }
    DesktopSection = CIniSection();
    SaveInDesktop = true;
}

void TZenquilForm::FormDestroy(QObject* Sender) {
    // Nobody sees the rest of a search any more.
    if (FSearchPending) {
        FSearchPending = false;
        qApp->removeEventFilter(FSearchInputWatch);
    }
    FSearchEngines.reset();
    FHistory.reset();
    if (FWebBrowser) {
        // The page's widget goes with it: the loading bar no longer follows it, nor do the
        // page's events reach a window on its way out.
        if (QWidget* Page = FWebBrowser->Widget())
            Page->removeEventFilter(this);
        FWebBrowser->OnLoadProgress = nullptr;
        FWebBrowser->OnPageTitle = nullptr;
        FWebBrowser->OnLoadFailed = nullptr;
        FWebBrowser->OnPageIcon = nullptr;
        FWebBrowser->OnDownload = nullptr;
        FWebBrowser->OnNewWindow = nullptr;
        FWebBrowser->OnPageRequestSent = nullptr;
        FWebBrowser->Free();
        FWebBrowser = nullptr;
    }
    FSuggest->Cancel();
    TDockableForm::FormDestroy(Sender);
    // Only this window's own reference: clearing one to another window would lose that one.
    if (::ZenquilForm == this)
        ::ZenquilForm = nullptr;
}

void TZenquilForm::FormShow(QObject*) {
    SetSearchComboBox();
}

void TZenquilForm::FormResize(QObject*) {
    if (FUseSameWindow && FWebBrowser && FWebBrowserShowing && Floating())
        FBrowserHeight = FWebBrowser->Height();
}

// ---- The browser area and the mode

void TZenquilForm::SetWebBrowserShowing(bool Value) {
    if (!FWebBrowser) {
        btnRefresh->hide();
        btnBack->hide();
        btnForward->hide();
        btnUpDown->hide();
    } else {
        FWebBrowser->SetVisible(Value);
        FUpDownGlyph.fill(Qt::transparent);
    }
    if (Value && FWebBrowser) {
        if (Floating()) {
            if (FBrowserHeight < 1)
                FBrowserHeight = CDefaultBrowserHeight;
            SetClientHeight(pnlTop->height() + FBrowserHeight);
        }
        imglstUpDown.GetBitmap(0, FUpDownGlyph);
    } else {
        if (FWebBrowser)
            imglstUpDown.GetBitmap(1, FUpDownGlyph);
        if (Floating())
            SetClientHeight(pnlTop->height());
    }
    btnUpDown->setIcon(QIcon(FUpDownGlyph));
    btnUpDown->setIconSize(FUpDownGlyph.size());
    FWebBrowserShowing = Value;
}

void TZenquilForm::SetUseSameWindow(bool Value) {
    FUseSameWindow = Value;
    btnUpDown->setVisible(Value);
    const int Height =
        FWebBrowser && FUseSameWindow ? CTopHeight : CTopHeight - btnForward->height();
    pnlTop->resize(pnlTop->width(), Height);
    vcl::Realign(this);
}

void TZenquilForm::SetSearchComboBox() {
    // The box's entries are the engine list's names in its order: an entry's index is its
    // engine's, also where a name is no valid UTF-8 and shows otherwise than it is stored.
    const int Selected = cmbxEngines->currentIndex();
    const AnsiString Remembered = Selected > 0 && Selected < FSearchEngines->Count()
                                      ? FSearchEngines->Names(Selected)
                                      : AnsiString();
    cmbxEngines->clear();
    LoadSearchEngines(*FSearchEngines);
    LoadEngineSuggestions(FSuggestionTemplates, FSuggestionsOn);
    for (int I = 0; I < FSearchEngines->Count(); ++I)
        cmbxEngines->addItem(ToReadableWide(FSearchEngines->Names(I)));
    const int Found = Remembered.empty() ? -1 : FSearchEngines->IndexOfName(Remembered);
    if (Found >= 0)
        cmbxEngines->setCurrentIndex(Found);
    if (cmbxEngines->currentIndex() < 0 && cmbxEngines->count() > 0)
        cmbxEngines->setCurrentIndex(0);
    ShowEngineIcons();
}

void TZenquilForm::ShowEngineIcons() {
    FEngineSites.reset();
    ShowCachedEngineIcons();
}

void TZenquilForm::ShowCachedEngineIcons() {
    TEngineIconFolder Icons(cmbxEngines->count());
    for (int I = 0; I < FSearchEngines->Count() && I < cmbxEngines->count(); ++I) {
        const bool Shown = cmbxEngines->itemData(I, Qt::DecorationRole).isValid();
        if (const auto Icon = Icons.IconToGive(
                Shown, [&] { return ToWide(FSearchEngines->Values(FSearchEngines->Names(I))); }))
            cmbxEngines->setItemIcon(I, *Icon);
    }
}

void TZenquilForm::PageIcon(const QString& URL, const QIcon& Icon) {
    const QString Site = EngineIconSite(URL);
    if (Icon.isNull() || Site.isEmpty())
        return;
    // Only the sites of the engines in the list keep their icons.
    if (!FEngineSites) {
        FEngineSites.emplace();
        for (int I = 0; I < FSearchEngines->Count(); ++I)
            FEngineSites->insert(
                EngineIconSite(ToWide(FSearchEngines->Values(FSearchEngines->Names(I)))));
    }
    if (!FEngineSites->contains(Site))
        return;
    QSize Largest;
    for (const QSize& Size : Icon.availableSizes())
        if (Size.width() > Largest.width())
            Largest = Size;
    const QImage Image = Icon.pixmap(Largest.isValid() ? Largest : QSize(16, 16)).toImage();
    if (StoreEngineIcon(URL, Image))
        ShowCachedEngineIcons();
}

void TZenquilForm::btnUpDownClick(QObject*) {
    SetWebBrowserShowing(!FWebBrowserShowing);
    if (FWebBrowserShowing && !FPendingURL.empty()) {
        try {
            FWebBrowser->Navigate(ToWide(FPendingURL));
        } catch (...) {
            // The page of before the drag is a convenience; failing to reopen it is not an error.
        }
        FPendingURL.clear();
    }
}

// ---- Docking

void TZenquilForm::FormStartDock(QObject*, TDragDockObject*&) {
    // Opened again after the drag as if the user had asked for it, so only a page the window
    // would open itself.
    if (FWebBrowser) {
        FPendingURL = FromWide(FWebBrowser->GetWideStringProp(BrowserPropAddress));
        if (!OpensAsWebPage(FPendingURL))
            FPendingURL.clear();
    }
}

void TZenquilForm::FormEndDock(QObject* Sender, QObject* Target, int, int) {
    if (FDockState == dsUndocked && Target)
        FormResize(Sender);
    else if (FDockState == dsDocked && !Target)
        SetWebBrowserShowing(FWebBrowserShowing);
    else
        FPendingURL.clear();
    if (FWebBrowser && !FPendingURL.empty() && FWebBrowserShowing) {
        FWebBrowser->Navigate(ToWide(FPendingURL));
        FPendingURL.clear();
    }
    FDockState = Target ? dsDocked : dsUndocked;
}

// ---- Keys and the edit actions

void TZenquilForm::CMDialogKey(TDialogKeyMessage& Msg) {
    if (Msg.CharCode == KeyReturn) {
        Msg.Result = 1;
        btnSearchClick(nullptr);
    } else {
        TDockableForm::CMDialogKey(Msg);
    }
}

void TZenquilForm::EditCopy1Execute(QObject*) {
    SendMessageA(cmbxQuery, MsgCopy, 0, 0);
}
void TZenquilForm::EditCut1Execute(QObject*) {
    SendMessageA(cmbxQuery, MsgCut, 0, 0);
}
void TZenquilForm::EditPaste1Execute(QObject*) {
    SendMessageA(cmbxQuery, MsgPaste, 0, 0);
}
void TZenquilForm::EditUndo1Execute(QObject*) {
    SendMessageA(cmbxQuery, MsgUndo, 0, 0);
}

void TZenquilForm::EditSelectAll2Execute(QObject*) {
    if (cmbxQuery->hasFocus())
        cmbxQuery->lineEdit()->selectAll();
}

// ---- Configuring and the popup menu

void TZenquilForm::btnCustomizeClick(QObject*) {
    struct TFree {
        void operator()(TComponent* C) const { C->Free(); }
    };
    // Released once its answer has been read, whatever happens on the way.
    const std::unique_ptr<TSearchEngineForm, TFree> Dialog(
        TComponent::Create<TSearchEngineForm>(this));
    Dialog->chkbxUseSameWindow->setChecked(FUseSameWindow);
    Dialog->chkbxUseSameWindow->setEnabled(FWebBrowser != nullptr);
    if (Dialog->ShowModal() != mrOk)
        return;
    if (FWebBrowser) {
        SetUseSameWindow(Dialog->chkbxUseSameWindow->isChecked());
        SetWebBrowserShowing(FUseSameWindow);
    }
    SetSearchComboBox();
}

void TZenquilForm::OpenInBrowser1Click(QObject*) {
    if (!FWebBrowser)
        return;
    const QString Address = FWebBrowser->GetWideStringProp(BrowserPropAddress);
    if (IsWebAddress(FromWide(Address)))
        OpenInSystemBrowser(this, FromWide(Address));
}

void TZenquilForm::CopyAddress1Click(QObject*) {
    if (!FWebBrowser)
        return;
    const QString Address = FWebBrowser->GetWideStringProp(BrowserPropAddress);
    if (!Address.isEmpty())
        QApplication::clipboard()->setText(Address);
}

void ShowAboutWebSearch() {
    ShowMessage(SAboutWebSearch());
}

void TZenquilForm::About1Click(QObject*) {
    ShowAboutWebSearch();
}

// ---- Running a search

void TZenquilForm::btnSearchClick(QObject*) {
    CompleteSearch();
    FSuggest->Cancel();
    FSuggestions.clear();
    FQueryCompleter->popup()->hide();
    const QString QueryText = cmbxQuery->currentText();
    if (QueryText.isEmpty())
        return;
    const AnsiString Typed = FromWide(QueryText);
    // "keyword rest" searches rest with the engine of that keyword; only the keyword, nothing.
    AnsiString Query = Typed;
    int Engine = cmbxEngines->currentIndex();
    if (FKeywordsApply) {
        TStringList Keywords;
        LoadSearchEngineKeywords(Keywords);
        const TKeywordQuery Split = SplitKeywordQuery(Typed);
        const AnsiString Named = EngineOfKeyword(*FSearchEngines, Keywords, Split.Keyword);
        if (!Named.empty()) {
            if (Split.Rest.empty())
                return;
            Query = Split.Rest;
            Engine = FSearchEngines->IndexOfName(Named);
            cmbxEngines->setCurrentIndex(Engine);
        }
    }

    // Without a selected engine there is no URL, and nothing is opened.
    AnsiString URL;
    if (Engine >= 0 && Engine < FSearchEngines->Count())
        URL = SearchURL(FSearchEngines->ValueFromIndex(Engine), Query);
    const bool Embedded = FUseSameWindow && FWebBrowser;
    if (!URL.empty() && Embedded && OpensAsWebPage(URL)) {
        // The page first; the rest once its request is on its way (CompleteSearch).
        FSearchPending = true;
        FSearchLoadStarted = false;
        FPendingQuery = QueryText;
        FSearchCompletion->start();
        qApp->installEventFilter(FSearchInputWatch);
        try {
            if (!FWebBrowserShowing)
                SetWebBrowserShowing(true);
            FWebBrowser->Navigate(ToWide(URL));
        } catch (...) {
            CompleteSearch();
            throw;
        }
        return;
    }
    AddToQueryHistory(QueryText);
    if (!URL.empty()) {
        if (!(Embedded ? OpensAsWebPage(URL) : IsWebAddress(URL)))
            ShowHostMessage(SNotAWebAddress(URL), true);
        else
            OpenInSystemBrowser(this, URL);
    }
    SelectQuery();
}

void TZenquilForm::CompleteSearch() {
    if (!FSearchPending)
        return;
    FSearchPending = false;
    FSearchCompletion->stop();
    qApp->removeEventFilter(FSearchInputWatch);
    AddToQueryHistory(std::exchange(FPendingQuery, QString()));
    SelectQuery();
    ShowLoadState();
}

void TZenquilForm::AddToQueryHistory(const QString& QueryText) {
    if (cmbxQuery->count() > 50)
        cmbxQuery->removeItem(50);
    int Entry = IndexOfText(cmbxQuery, QueryText);
    if (Entry < 0) {
        cmbxQuery->insertItem(0, QueryText);
        Entry = 0;
    }
    // The query's entry is the current one, so the drop-down opens on it. Left to Qt, the
    // first entry a box ever got stays current while every insert above moves it down: the
    // list opened scrolled to the oldest query.
    if (cmbxQuery->currentIndex() != Entry)
        cmbxQuery->setCurrentIndex(Entry);
    // Qt's combo box puts an item's text into the edit when its current item changes; the
    // query stays what the user typed (an entry may differ from it in letter case).
    if (cmbxQuery->currentText() != QueryText)
        cmbxQuery->setEditText(QueryText);
}

void TZenquilForm::SelectQuery() {
    cmbxQuery->lineEdit()->selectAll();
    if (Application->ActiveForm() == this)
        SetFocusedControl(cmbxQuery);
}

// ---- Suggestions as the user types

void TZenquilForm::SetupQuerySuggestions() {
    FQueryChoices = new QStringListModel(this);
    FQueryCompleter = new QCompleter(FQueryChoices, this);
    FQueryCompleter->setObjectName(QStringLiteral("QueryChoices"));
    // As the box's own list did: entries that begin with the text, offered, never filled in.
    FQueryCompleter->setCompletionMode(QCompleter::PopupCompletion);
    FQueryCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    FQueryCompleter->setMaxVisibleItems(cmbxQuery->maxVisibleItems());
    cmbxQuery->setCompleter(FQueryCompleter);
    FSuggest = new TQuerySuggestions(this);
    FSuggest->OnSuggestions = [this](const QString& Query, const QStringList& Suggestions) {
        // An answer for what the box no longer holds is of no use.
        if (cmbxQuery->lineEdit()->text() != Query)
            return;
        FSuggestions = Suggestions;
        FSuggestionsFor = Query;
        ShowQueryChoices();
    };
    // Only the user's typing asks: code that sets the text does not.
    connect(cmbxQuery->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& Text) { QueryEdited(Text); });
    connect(cmbxEngines, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        FSuggest->Cancel();
        FSuggestions.clear();
    });
}

AnsiString TZenquilForm::SuggestionTemplate() const {
    const int Engine = cmbxEngines->currentIndex();
    if (Engine < 0 || Engine >= FSearchEngines->Count())
        return {};
    const AnsiString Name = FSearchEngines->Names(Engine);
    // Off unless switched on: suggestions send what is typed to the engine as it is typed.
    if (FSuggestionsOn.Values(Name) != "1")
        return {};
    return FSuggestionTemplates.Values(Name);
}

void TZenquilForm::QueryEdited(const QString& Text) {
    if (Text != FSuggestionsFor)
        FSuggestions.clear();
    ShowQueryChoices();
    FSuggest->Request(SuggestionTemplate(), Text);
}

void TZenquilForm::ShowQueryChoices() {
    const QString Text = cmbxQuery->lineEdit()->text();
    QStringList Choices;
    for (int I = 0; I < cmbxQuery->count(); ++I)
        if (cmbxQuery->itemText(I).startsWith(Text, Qt::CaseInsensitive))
            Choices << cmbxQuery->itemText(I);
    int Added = 0;
    for (const QString& S : std::as_const(FSuggestions)) {
        if (Added == TQuerySuggestions::CMaxSuggestions)
            break;
        if (S.startsWith(Text, Qt::CaseInsensitive) && !Choices.contains(S, Qt::CaseInsensitive)) {
            Choices << S;
            ++Added;
        }
    }
    FQueryChoices->setStringList(Choices);
    if (Text.isEmpty() || Choices.isEmpty() || !cmbxQuery->hasFocus()) {
        FQueryCompleter->popup()->hide();
        return;
    }
    FQueryCompleter->setCompletionPrefix(Text);
    FQueryCompleter->complete();
}

// ---- What the page tells

void TZenquilForm::ConnectBrowserEvents() {
    FLoadBar = new LoadBar(this);
    FLoadBar->setObjectName(QStringLiteral("pbLoading"));
    FLoadBar->setTextVisible(false);
    FLoadBar->setRange(0, 100);
    FLoadBar->hide();
    FWebBrowser->Widget()->installEventFilter(this);
    FWebBrowser->OnLoadProgress = [this](bool Loading, int Percent) {
        // A search's load that ended without a request (none to be sent, or refused) ends
        // the search too.
        if (FSearchPending) {
            if (Loading && Percent == 0)
                FSearchLoadStarted = true;
            else if (!Loading && FSearchLoadStarted)
                CompleteSearch();
        }
        FShowsPageStale = true;
        FPageLoading = Loading;
        FPagePercent = Percent;
        ShowLoadState();
        if (!Loading)
            UpdateBrowserToolTip();
    };
    FWebBrowser->OnPageTitle = [this](const QString&) { UpdateBrowserToolTip(); };
    FWebBrowser->OnLoadFailed = [this](const QString& URL, TLoadError Kind, const QString& Reason) {
        PageLoadFailed(URL, Kind, Reason);
    };
    FWebBrowser->OnDownload = [this](const TDownloadInfo& D) { DownloadChanged(D); };
    FWebBrowser->OnPageIcon = [this](const QString& URL, const QIcon& Icon) {
        PageIcon(URL, Icon);
    };
    // The same hand-off as a search's, which says in the IDE when it fails.
    FWebBrowser->OnNewWindow = [this](const QString& URL) {
        OpenInSystemBrowser(this, FromWide(URL));
    };
}

bool TZenquilForm::eventFilter(QObject* Watched, QEvent* Event) {
    if (FWebBrowser && Watched == FWebBrowser->Widget() &&
        (Event->type() == QEvent::Resize || Event->type() == QEvent::Move ||
         Event->type() == QEvent::Show || Event->type() == QEvent::Hide))
        ShowLoadState();
    return TDockableForm::eventFilter(Watched, Event);
}

void TZenquilForm::ShowLoadState() {
    // A pending search shows the bar as it completes.
    if (!FLoadBar || !FWebBrowser || FSearchPending)
        return;
    QWidget* Page = FWebBrowser->Widget();
    qint64 Received = 0, Total = 0;
    bool Unknown = false;
    for (const auto& [Id, D] : FDownloads) {
        Received += D.Received;
        if (D.Total > 0)
            Total += D.Total;
        else
            Unknown = true;
    }
    const bool Busy = FPageLoading || !FDownloads.empty();
    if (!Busy || !Page || Page->isHidden() || Page->parentWidget() != this) {
        FLoadBar->hide();
        return;
    }
    auto* Bar = static_cast<LoadBar*>(FLoadBar);
    if (FPageLoading)
        Bar->SetProgress(0, 100, FPagePercent);
    else if (Unknown || Total <= 0)
        Bar->SetProgress(0, 0, Bar->value()); // how much is to come is unknown
    else
        Bar->SetProgress(0, 100, int(Received * 100 / Total));
    const QRect Area = Page->geometry();
    const QRect Strip(Area.left(), Area.top(), Area.width(), CLoadBarHeight);
    // Raising has the strip repainted unless the bar is the parent's last child; it is needed
    // only when the bar comes back or the page has moved, which may have put the page over it.
    const bool Restack = Bar->isHidden() || Bar->geometry() != Strip;
    Bar->setGeometry(Strip);
    Bar->show();
    if (Restack)
        Bar->raise();
}

void TZenquilForm::UpdateBrowserToolTip() {
    if (!FWebBrowser || !FWebBrowser->Widget())
        return;
    const QString Address = FWebBrowser->GetWideStringProp(BrowserPropAddress);
    const QString Title = FWebBrowser->Title();
    // The page chooses its title: escaped, so that it shows as text and never as markup.
    QStringList Lines;
    // A page without a title of its own gets its address as one, scheme left off.
    if (!Title.isEmpty() && !Address.endsWith(Title))
        Lines << Title.toHtmlEscaped();
    if (!Address.isEmpty())
        Lines << Address.toHtmlEscaped();
    FWebBrowser->Widget()->setToolTip(Lines.isEmpty()
                                          ? QString()
                                          : QStringLiteral("<p style='white-space:pre'>%1</p>")
                                                .arg(Lines.join(QStringLiteral("<br>"))));
}

void TZenquilForm::PageLoadFailed(const QString& URL, TLoadError Kind, const QString& Reason) {
    ShowHostMessage(Kind == TLoadError::Certificate ? SCertificateRefused(URL, Reason)
                                                    : SPageFailed(URL, Reason),
                    true);
}

void TZenquilForm::DownloadChanged(const TDownloadInfo& D) {
    const bool Known = FDownloads.count(D.Id) != 0;
    switch (D.Status) {
    case TDownloadInfo::Running:
        if (!Known)
            ShowHostMessage(SDownloading(D.URL, D.FileName));
        FDownloads[D.Id] = D;
        break;
    case TDownloadInfo::Done:
        ShowHostMessage(SDownloaded(D.URL, D.FileName));
        FDownloads.erase(D.Id);
        break;
    case TDownloadInfo::Failed:
        ShowHostMessage(SDownloadFailed(D.URL, D.FileName, D.Error), true);
        FDownloads.erase(D.Id);
        break;
    case TDownloadInfo::Cancelled:
        ShowHostMessage(SDownloadCancelled(D.URL), true);
        FDownloads.erase(D.Id);
        break;
    }
    ShowLoadState();
}

void TZenquilForm::SearchFor(const AnsiString& Query, int Engine) {
    if (Engine >= 0 && Engine < cmbxEngines->count())
        cmbxEngines->setCurrentIndex(Engine);
    cmbxQuery->setEditText(ToWide(Query));
    const QScopedValueRollback<bool> Keywords(FKeywordsApply, false);
    btnSearchClick(nullptr);
    // The caller goes on at once (the editor takes the focus back): the search is whole first.
    CompleteSearch();
}

int TZenquilForm::CurrentEngine() const {
    return cmbxEngines->currentIndex();
}

// ---- The browser's history

void TZenquilForm::WebBrowserBeforeNavigate2(QObject*, QObject* pDisp, QVariant& URL,
                                             QVariant& Flags, QVariant&, QVariant&, QVariant&,
                                             bool&) {
    // The history holds the pages the user went to: a frame inside a page is none of them.
    if (!pDisp)
        return;
    const AnsiString Address = FromWide(URL.toString());
    const int Found = FHistory->IndexOf(Address);
    // A server's redirect takes the place of the address it came from, so that Back never
    // opens an address that only sends the browser on again.
    if (Flags.toInt() == BrowserNavigateRedirect && FHistoryIndex >= 0 &&
        FHistoryIndex < FHistory->Count()) {
        if (Found < 0 || Found == FHistoryIndex) {
            FHistory->SetStrings(FHistoryIndex, Address);
        } else {
            FHistory->Delete(FHistoryIndex);
            FHistoryIndex = Found < FHistoryIndex ? Found : Found - 1;
        }
        return;
    }
    if (Found >= 0) {
        FHistoryIndex = Found;
        return;
    }
    ++FHistoryIndex;
    while (FHistory->Count() > std::max(FHistoryIndex, 0))
        FHistory->Delete(FHistory->Count() - 1);
    FHistoryIndex = FHistory->Add(Address);
}

void TZenquilForm::BrowseToHistoryIndex() {
    if (!FWebBrowser || !FWebBrowser->GetWordBoolProp(BrowserPropVisible))
        return;
    if (FHistoryIndex < 0 || FHistoryIndex >= FHistory->Count())
        return;
    const AnsiString& Address = FHistory->Strings(FHistoryIndex);
    if (OpensAsWebPage(Address))
        FWebBrowser->Navigate(ToWide(Address));
    else
        ShowHostMessage(SNotAWebAddress(Address), true);
}

void TZenquilForm::actnBackExecute(QObject*) {
    CompleteSearch();
    --FHistoryIndex;
    BrowseToHistoryIndex();
}

void TZenquilForm::actnForwardExecute(QObject*) {
    CompleteSearch();
    ++FHistoryIndex;
    BrowseToHistoryIndex();
}

void TZenquilForm::actnRefreshExecute(QObject*) {
    CompleteSearch();
    if (!FWebBrowser)
        return;
    if (const QString Shown = FWebBrowser->GetWideStringProp(BrowserPropAddress);
        !Shown.isEmpty() && !OpensAsWebPage(FromWide(Shown))) {
        ShowHostMessage(SNotAWebAddress(FromWide(Shown)), true);
        return;
    }
    try {
        FWebBrowser->Refresh();
    } catch (...) {
        // A page that cannot be reloaded stays as it is; there is nothing to tell.
    }
}

void TZenquilForm::actnRefreshUpdate(QObject*) {
    // Not while a search's request is still to leave: the engine's progress makes the answer
    // stale at almost every idle moment then, and asking would hold the request up. It is
    // asked at the first idle moment after the search is complete.
    if (FShowsPageStale && FWebBrowser && !FSearchPending) {
        FShowsPage = !FWebBrowser->GetWideStringProp(BrowserPropAddress).isEmpty();
        FShowsPageStale = false;
    }
    actnRefresh->setEnabled(FWebBrowserShowing && FWebBrowser && FShowsPage);
}

void TZenquilForm::actnBackUpdate(QObject*) {
    actnBack->setEnabled(FWebBrowserShowing && FWebBrowser && FHistory->Count() > 0 &&
                         FHistoryIndex > 0);
}

void TZenquilForm::actnForwardUpdate(QObject*) {
    actnForward->setEnabled(FWebBrowserShowing && FWebBrowser && FHistory->Count() > 0 &&
                            FHistoryIndex < FHistory->Count() - 1);
}

// ---- The window's state in the desktop file

void TZenquilForm::LoadWindowState(TMemIniFile* Desktop) {
    CompleteSearch();
    TDockableForm::LoadWindowState(Desktop);
    if (!Desktop)
        return;
    const AnsiString Section = CIniSection();
    cmbxQuery->setEditText(ToWide(Desktop->ReadString(Section, CIniLastQuery(), "")));
    const int Engine =
        FSearchEngines->IndexOfName(Desktop->ReadString(Section, CIniLastSearchEngine(), ""));
    if (Engine >= 0 && Engine < cmbxEngines->count())
        cmbxEngines->setCurrentIndex(Engine);

    // Emptying and filling Qt's list would replace the edit's text; it stays the last query.
    const QString QueryText = cmbxQuery->currentText();
    cmbxQuery->clear();
    const AnsiString Saved = CIniSavedQueries();
    TStringList Keys;
    Desktop->ReadSection(Saved, Keys);
    for (const AnsiString& Key : Keys.Lines()) {
        const AnsiString Query = Desktop->ReadString(Saved, Key, "");
        if (!Query.empty())
            cmbxQuery->addItem(ToWide(Query));
    }
    cmbxQuery->setCurrentIndex(-1);
    cmbxQuery->setEditText(QueryText);

    SetUseSameWindow(Desktop->ReadBool(Section, CIniUseSameWindow(), true));
    SetWebBrowserShowing(Desktop->ReadBool(Section, CIniWebBrowserShowing(), true) &&
                         FUseSameWindow);
}

void TZenquilForm::SaveWindowState(TMemIniFile* Desktop, bool IsProject) {
    CompleteSearch();
    TDockableForm::SaveWindowState(Desktop, IsProject);
    if (!StateToSave || !Desktop)
        return;
    const AnsiString Section = CIniSection();
    Desktop->WriteString(Section, CIniLastQuery(), FromWide(cmbxQuery->currentText()));
    const int Engine = cmbxEngines->currentIndex();
    Desktop->WriteString(Section, CIniLastSearchEngine(),
                         Engine >= 0 && Engine < FSearchEngines->Count()
                             ? FSearchEngines->Names(Engine)
                             : AnsiString());
    const AnsiString Saved = CIniSavedQueries();
    Desktop->EraseSection(Saved);
    if (IsProject)
        for (int I = 0; I < cmbxQuery->count(); ++I)
            Desktop->WriteString(Saved, std::to_string(I), FromWide(cmbxQuery->itemText(I)));
    Desktop->WriteBool(Section, CIniUseSameWindow(), FUseSameWindow);
    Desktop->WriteBool(Section, CIniWebBrowserShowing(), FWebBrowserShowing);
}

// ---- Search engines the page offers

namespace {

QString SAddSearchEngine() {
    return QCoreApplication::translate("ZenquilFrm", "Add Search Engine \"%1\"");
}

QString SCannotAddSearchEngine() {
    return QCoreApplication::translate("ZenquilFrm", "Cannot add the search engine from %1: %2");
}

} // namespace

void TZenquilForm::FindDescriptionLinks() {
    FDescriptionLinks.clear();
    FDescriptionPage.clear();
    if (!FWebBrowser)
        return;
    const QString Page = FWebBrowser->GetWideStringProp(BrowserPropAddress);
    FWebBrowser->RunScript(DescriptionLinksScript(), [this, Page](const QVariant& Result) {
        FDescriptionLinks = DescriptionLinks(Result);
        FDescriptionPage = Page;
    });
}

void TZenquilForm::UpdateDescriptionItems() {
    for (QAction* Item : FDescriptionItems)
        delete Item;
    FDescriptionItems.clear();
    // Only what the page shown now offers.
    if (!FWebBrowser || FDescriptionLinks.empty() ||
        FDescriptionPage != FWebBrowser->GetWideStringProp(BrowserPropAddress))
        return;
    FDescriptionItems.push_back(popRightClick->addSeparator());
    for (const TDescriptionLink& Link : FDescriptionLinks) {
        QAction* Item = popRightClick->addAction(SAddSearchEngine().arg(Link.Title));
        const QUrl Url = Link.Url;
        connect(Item, &QAction::triggered, this,
                [this, Url] { Dispatch(this, [&] { AddSearchEngineFrom(Url); }); });
        FDescriptionItems.push_back(Item);
    }
}

void TZenquilForm::AddSearchEngineFrom(const QUrl& Description) {
    const QString From = Description.toDisplayString();
    FetchOpenSearchDescription(
        this, Description,
        [this](const TOpenSearchEngine& Engine) {
            Dispatch(this, [&] {
                struct TFree {
                    void operator()(TComponent* C) const { C->Free(); }
                };
                TStringList Engines, Keywords, Suggestions, SuggestionsOn;
                LoadSearchEngines(Engines);
                LoadSearchEngineKeywords(Keywords);
                const std::unique_ptr<TSearchEditForm, TFree> Editor(
                    TComponent::Create<TSearchEditForm>(this));
                std::vector<AnsiString> Names;
                for (int I = 0; I < Engines.Count(); ++I)
                    Names.push_back(Engines.Names(I));
                Editor->SetOtherEngineNames(std::move(Names));
                Editor->SetOtherKeywords(Keywords);
                vcl::SetText(Editor->edtEngineName, Engine.Name);
                vcl::SetText(Editor->memUrl, Engine.SearchString);
                vcl::SetText(Editor->edtKeyword, "");
                if (Editor->ShowModal() != mrOk)
                    return;
                const AnsiString Name = vcl::Text(Editor->edtEngineName);
                Engines.SetValues(Name, vcl::Text(Editor->memUrl));
                Keywords.SetValues(Name, vcl::Text(Editor->edtKeyword));
                SaveSearchEngines(Engines);
                SaveSearchEngineKeywords(Keywords);
                if (!Engine.Suggestions.empty()) {
                    LoadEngineSuggestions(Suggestions, SuggestionsOn);
                    Suggestions.SetValues(Name, Engine.Suggestions);
                    SaveEngineSuggestions(Suggestions, SuggestionsOn);
                }
                SetSearchComboBox();
                const int Added = IndexOfText(cmbxEngines, ToWide(Name));
                if (Added >= 0)
                    cmbxEngines->setCurrentIndex(Added);
            });
        },
        [this, From](const AnsiString& Reason) {
            Dispatch(this, [&] {
                throw Exception(FromWide(SCannotAddSearchEngine().arg(From, ToWide(Reason))));
            });
        });
}
