#pragma once
// The engines' site icons, kept by site in the user's cache folder
// ($XDG_CACHE_HOME/zenquil/icons), so that they show at once at the next start without asking
// any server. An icon is stored when a page of the engine's site has given it, or when the
// user asks for it; a missing or unreadable one is simply no icon.
#include <QIcon>
#include <QString>
#include <QStringList>
#include <functional>

#include "Text.h"

class QImage;

// The site an address belongs to, as a file name: its host (lower case, IDNA) and, when not
// the scheme's default, its port ("example.org", "127.0.0.1_8080"). Empty for an address that
// is not http or https.
QString EngineIconSite(const QString& Address);
QString EngineIconFolder();
// The cached icon of the site of Address, or a null icon.
QIcon CachedEngineIcon(const QString& Address);
// Stores Image as the icon of the site of Address; false when there is no such site or the
// file cannot be written.
bool StoreEngineIcon(const QString& Address, const QImage& Image);

class QObject;

// Asks each site of Addresses once for its icon (/favicon.ico; http and https only, 5 s and
// 256 KiB at most) and stores the readable ones. Done gets how many sites gave an icon of how
// many were asked; it is not called once Context is gone.
void FetchEngineIcons(const QStringList& Addresses, QObject* Context,
                      std::function<void(int Fetched, int Asked)> Done);
