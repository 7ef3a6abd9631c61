#pragma once
// The engines' site icons, kept by site in the user's cache folder
// ($XDG_CACHE_HOME/zenquil/icons), so that they show at once at the next start without asking
// any server. An icon is stored when a page of the engine's site has given it, or when the
// user asks for it; a missing or unreadable one is simply no icon.
#include <QHash>
#include <QIcon>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "Text.h"

class QImage;

// The site an address belongs to, as a file name: its host (lower case, IDNA) and, when not
// the scheme's default, its port ("example.org", "127.0.0.1_8080"). Empty for an address that
// is not http or https.
QString EngineIconSite(const QString& Address);
QString EngineIconFolder();
// The cached icon of the site of Address, or a null icon: for one engine; for a list, see
// TEngineIconFolder.
QIcon CachedEngineIcon(const QString& Address);

// The cached icons as the folder holds them now, for giving every engine of a list its own:
// without the folder no file is asked for; each site's file is read at most once and its icon
// shared by the site's engines; and a list of many engines reads the folder's listing once
// and opens only the files it names, where asking CachedEngineIcon for each of 13,000 engines
// tried some 13,000 files that mostly were not there. Made afresh for each refill of a list,
// so that an icon stored or deleted since shows at the next.
class TEngineIconFolder {
public:
    // Engines: how many engines will ask (it decides between the listing and a try per site).
    explicit TEngineIconFolder(int Engines);
    // The cached icon of the site of Address, or a null icon.
    QIcon Icon(const QString& Address);
    // The icon to give an entry of a list that shows one already (Shown) or none, for the
    // address AddressOf() gives, or nothing when the entry is to be left as it is: one without
    // an icon that gets none is left alone (after a list is filled that is every entry, and
    // giving each a null icon took longer than filling the list), and with no icons to be had
    // the address is not asked for.
    template <class TAddressOf>
    std::optional<QIcon> IconToGive(bool Shown, const TAddressOf& AddressOf) {
        if (!Shown && FHoldsNone)
            return std::nullopt;
        QIcon Found = Icon(AddressOf());
        if (!Shown && Found.isNull())
            return std::nullopt;
        return Found;
    }

private:
    QString FFolder;
    bool FHoldsNone = false; // every icon is null: no folder, or a listing naming no file
    bool FListed = false;
    QSet<QString> FFiles;         // the names the listing held, when it was read
    QHash<QString, QIcon> FIcons; // by site, those asked for so far; null when none is readable
};

// Stores Image as the icon of the site of Address; false when there is no such site or the
// file cannot be written.
bool StoreEngineIcon(const QString& Address, const QImage& Image);

class QObject;

// Asks each site of Addresses once for its icon (/favicon.ico; http and https only, 5 s and
// 256 KiB at most) and stores the readable ones. Done gets how many sites gave an icon of how
// many were asked; it is not called once Context is gone.
void FetchEngineIcons(const QStringList& Addresses, QObject* Context,
                      std::function<void(int Fetched, int Asked)> Done);
