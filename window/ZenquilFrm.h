#pragma once
// The "Web Search" tool window: an engine picker, a query box with its history, an embedded
// browser with a history of its own, and the window's state in the IDE's desktop file.
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "DockableForm.h"
#include "OpenSearch.h"
#include "StringList.h"
#include "WebBrowser.h"
#include "ui_ZenquilFrm.h"

class QCompleter;
class QProgressBar;
class QTimer;
class QStringListModel;
class TQuerySuggestions;

enum TDockState { dsDocked, dsUndocked };

// Equally sized images drawn through their masks, so that only their marks are opaque.
class TImageList {
public:
    TImageList(int Width, int Height) : FWidth(Width), FHeight(Height) {}
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int Count() const { return int(FImages.size()); }
    // Image and Mask are Width x Height; the mask's set pixels are the opaque ones.
    int Add(const QImage& Image, const QImage& Mask);
    // Gives Bitmap the images' size (keeping its pixels when it has it already) and draws
    // image Index over it.
    void GetBitmap(int Index, QPixmap& Bitmap) const;

private:
    int FWidth;
    int FHeight;
    std::vector<QImage> FImages; // premultiplied, transparent outside the mask
};

class TZenquilForm : public TDockableForm, private Ui::ZenquilForm {
    Q_OBJECT
public:
    using TDockableForm::TDockableForm;

    void SaveWindowState(TMemIniFile* Desktop, bool IsProject) override;
    void LoadWindowState(TMemIniFile* Desktop) override;

    void SetWebBrowserShowing(bool Value);
    void SetUseSameWindow(bool Value);
    void SetSearchComboBox();
    // Query into the query box and searched as Enter there does; Engine, when not negative, is
    // chosen in the engine box first (its place there). Virtual, as CurrentEngine: hostide's
    // package calls both from its registering library, which holds none of the window's code.
    virtual void SearchFor(const AnsiString& Query, int Engine);
    // The place of the engine chosen in the engine box, or -1.
    virtual int CurrentEngine() const;
    void BrowseToHistoryIndex();
    void WebBrowserBeforeNavigate2(QObject* Sender, QObject* pDisp, QVariant& URL, QVariant& Flags,
                                   QVariant& TargetFrameName, QVariant& PostData, QVariant& Headers,
                                   bool& Cancel);

    TImageList imglstUpDown{52, 5};

    bool FWebBrowserShowing = false;
    std::unique_ptr<TStringList> FSearchEngines;
    int FBrowserHeight = 300;
    TWebBrowser* FWebBrowser = nullptr;
    bool FUseSameWindow = false;
    std::unique_ptr<TStringList> FHistory;
    int FHistoryIndex = -1;
    AnsiString FPendingURL;
    TDockState FDockState = dsUndocked;

public slots:
    void FormCreate(QObject* Sender) override;
    void FormDestroy(QObject* Sender) override;
    void FormShow(QObject* Sender);
    void FormResize(QObject* Sender);
    void FormStartDock(QObject* Sender, TDragDockObject*& DragObject);
    void FormEndDock(QObject* Sender, QObject* Target, int X, int Y);

    void btnSearchClick(QObject* Sender);
    void btnCustomizeClick(QObject* Sender);
    void btnUpDownClick(QObject* Sender);
    void About1Click(QObject* Sender);
    void OpenInBrowser1Click(QObject* Sender);
    void CopyAddress1Click(QObject* Sender);

    void actnBackExecute(QObject* Sender);
    void actnForwardExecute(QObject* Sender);
    void actnRefreshExecute(QObject* Sender);
    void actnBackUpdate(QObject* Sender);
    void actnForwardUpdate(QObject* Sender);
    void actnRefreshUpdate(QObject* Sender);

    void EditCopy1Execute(QObject* Sender);
    void EditCut1Execute(QObject* Sender);
    void EditPaste1Execute(QObject* Sender);
    void EditUndo1Execute(QObject* Sender);
    void EditSelectAll2Execute(QObject* Sender);

protected:
    void SetupLayout() override;
    void CMDialogKey(TDialogKeyMessage& Msg) override;

public:
    // Fetches the description at Description and, once the user has confirmed the engine in
    // the engine editor, adds it to the engine list.
    void AddSearchEngineFrom(const QUrl& Description);
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void FindDescriptionLinks();
    void UpdateDescriptionItems();
    void ConnectBrowserEvents();
    void PageIcon(const QString& URL, const QIcon& Icon);
    // Gives each entry of the engine box its site's cached icon, once the list has changed;
    // ShowCachedEngineIcons does the same for the list as it is.
    void ShowEngineIcons();
    void ShowCachedEngineIcons();
    void SetupQuerySuggestions();
    void QueryEdited(const QString& Text);
    void ShowQueryChoices();
    AnsiString SuggestionTemplate() const;
    void ShowLoadState();
    void UpdateBrowserToolTip();
    void PageLoadFailed(const QString& URL, TLoadError Kind, const QString& Reason);
    void AddToQueryHistory(const QString& QueryText);
    void SelectQuery();
    void CompleteSearch();
    void DownloadChanged(const TDownloadInfo& Download);

    QAction* N1 = nullptr; // the popup menu's separator
    QAction* N2 = nullptr; // the separator after the page's items
    QPixmap FUpDownGlyph;  // btnUpDown's glyph bitmap
    // The sites of the list's engines, worked out at the first page icon after the list changed,
    // not at each: parsing 13,000 addresses takes some 15 ms.
    std::optional<QSet<QString>> FEngineSites;
    // The descriptions of search engines the page at FDescriptionPage offers, and the popup
    // menu's items for them.
    std::vector<TDescriptionLink> FDescriptionLinks;
    QString FDescriptionPage;
    std::vector<QAction*> FDescriptionItems;
    // Loading, as a thin bar over the page's top edge: the strip above keeps its layout.
    QProgressBar* FLoadBar = nullptr;
    bool FPageLoading = false;
    int FPagePercent = 0;
    // Whether the browser shows a page, as Refresh needs to know at every idle moment: asking
    // the browser costs more than the rest of the idle work, and the answer changes only in
    // the course of a load, so it is asked again only after the load has moved on.
    bool FShowsPage = false;
    bool FShowsPageStale = true;
    std::map<int, TDownloadInfo> FDownloads; // the running ones, by id
    // The query box's popup: the history entries that match what is typed, then the
    // selected engine's suggestions for it (when it has them and they are switched on).
    QCompleter* FQueryCompleter = nullptr;
    QStringListModel* FQueryChoices = nullptr;
    TQuerySuggestions* FSuggest = nullptr;
    QStringList FSuggestions;
    QString FSuggestionsFor;
    TStringList FSuggestionTemplates, FSuggestionsOn;
    // Off while a search comes from outside the query box (the editor's selection): the
    // engine was chosen there, and a selection that starts with a keyword is still text.
    bool FKeywordsApply = true;
    // A search's page is asked for first; what the page does not need (the query's history
    // entry, its selection, the loading bar's first showing, and the painting of all that)
    // follows once the page's request is on its way, so that it never holds the request up.
    // Until then the search is pending: anything the user does next, another search, or a
    // while without the request completes it first.
    bool FSearchPending = false;
    bool FSearchLoadStarted = false; // the pending search's load has begun
    QString FPendingQuery;
    QTimer* FSearchCompletion = nullptr;
    QObject* FSearchInputWatch = nullptr;
};

// Defined apart from the window's code and exported: hostide's package registers its address
// before it loads that code, from a library of its own that then uses this variable.
extern __attribute__((visibility("default"))) TZenquilForm* ZenquilForm;

// A new search window owned by Owner. Where the window's code is linked in, it makes one;
// hostide's package loads the code first (and throws Exception when it cannot).
TZenquilForm* CreateSearchWindow(TComponent* Owner);

// "About Stuff Here" in a plain message box.
void ShowAboutWebSearch();
