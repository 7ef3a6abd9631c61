#include "EngineIcons.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QMetaObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <memory>

#include "Fetch.h"

namespace {

constexpr int CIconSize = 32; // large enough for a high-density screen's 16-pixel icon

QString IconFileName(const QString& Site) {
    return Site + QLatin1String(".png");
}

QString IconFile(const QString& Folder, const QString& Site) {
    return Folder + QLatin1Char('/') + IconFileName(Site);
}

// A file that is missing, unreadable or no PNG is no icon. The file is opened here, not by
// QImage: given a name it cannot open, QImage tries that name with each image format's suffix
// too, some ten more files, which made a site without an icon cost more than one with.
QIcon IconOfFile(const QString& Path) {
    QFile File(Path);
    QImage Image;
    if (!File.open(QIODevice::ReadOnly) || !Image.load(&File, "PNG"))
        return {};
    return QIcon(QPixmap::fromImage(Image));
}

} // namespace

QString EngineIconSite(const QString& Address) {
    // A search string holds "%s" where the query goes; it is no part of the site.
    const QUrl Url(QString(Address).replace(QLatin1String("%s"), QLatin1String("x")));
    const QString Scheme = Url.scheme().toLower();
    if (Scheme != QLatin1String("http") && Scheme != QLatin1String("https"))
        return {};
    QString Site = Url.host(QUrl::FullyEncoded).toLower();
    // The file name is made of the site alone: nothing that could name another folder.
    for (const QChar C : std::as_const(Site))
        if (!(C.isLetterOrNumber() && C.unicode() < 128) && C != QLatin1Char('.') &&
            C != QLatin1Char('-'))
            return {};
    if (Site.isEmpty() || Site.startsWith(QLatin1Char('.')))
        return {};
    const int Port = Url.port();
    if (Port > 0 && Port != (Scheme == QLatin1String("https") ? 443 : 80))
        Site += QLatin1Char('_') + QString::number(Port);
    return Site;
}

QString EngineIconFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QLatin1String("/zenquil/icons");
}

QIcon CachedEngineIcon(const QString& Address) {
    const QString Site = EngineIconSite(Address);
    return Site.isEmpty() ? QIcon() : IconOfFile(IconFile(EngineIconFolder(), Site));
}

TEngineIconFolder::TEngineIconFolder(int Engines) : FFolder(EngineIconFolder()) {
    const QFileInfo Folder(FFolder);
    FHoldsNone = !Folder.isDir();
    // A try (an open that finds no file) costs about as much as reading three entries of the
    // listing, and an entry takes some 20 to 50 bytes of the folder's size (tmpfs, ext4): a
    // list of more engines than a third of the entries reads the listing, a shorter one tries
    // its sites' files and pays nothing for a folder that kept many other sites' icons.
    constexpr qint64 CEntriesPerTry = 3, CFolderBytesPerEntry = 32;
    if (FHoldsNone || qint64(Engines) * CEntriesPerTry * CFolderBytesPerEntry < Folder.size())
        return;
    // Names only: whether an entry is a readable file shows when it is read.
    QDirIterator Entries(FFolder,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (Entries.hasNext()) {
        Entries.next();
        FFiles.insert(Entries.fileName());
    }
    FListed = true;
    FHoldsNone = FFiles.isEmpty();
}

QIcon TEngineIconFolder::Icon(const QString& Address) {
    if (FHoldsNone)
        return {};
    const QString Site = EngineIconSite(Address);
    if (Site.isEmpty())
        return {};
    auto Known = FIcons.constFind(Site);
    if (Known == FIcons.cend())
        Known = FIcons.insert(Site, !FListed || FFiles.contains(IconFileName(Site))
                                        ? IconOfFile(IconFile(FFolder, Site))
                                        : QIcon());
    return *Known;
}

bool StoreEngineIcon(const QString& Address, const QImage& Image) {
    const QString Site = EngineIconSite(Address);
    if (Site.isEmpty() || Image.isNull() || !QDir().mkpath(EngineIconFolder()))
        return false;
    const QImage Scaled =
        Image.width() > CIconSize || Image.height() > CIconSize
            ? Image.scaled(CIconSize, CIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            : Image;
    QSaveFile File(IconFile(EngineIconFolder(), Site));
    return File.open(QIODevice::WriteOnly) && Scaled.save(&File, "PNG") && File.commit();
}

void FetchEngineIcons(const QStringList& Addresses, QObject* Context,
                      std::function<void(int Fetched, int Asked)> Done) {
    constexpr int CTimeoutMs = 5000;
    constexpr qint64 CMaxIconBytes = 256 * 1024;
    // One request per site, to the address its first engine names.
    QMap<QString, QUrl> Sites;
    for (const QString& Address : Addresses) {
        const QString Site = EngineIconSite(Address);
        if (Site.isEmpty() || Sites.contains(Site))
            continue;
        QUrl Url(QString(Address).replace(QLatin1String("%s"), QLatin1String("x")));
        Url.setPath(QStringLiteral("/favicon.ico"));
        Url.setQuery(QString());
        Url.setFragment(QString());
        Url.setUserInfo(QString());
        Sites.insert(Site, Url);
    }
    auto* Fetch = new TFetchSession(Context);
    struct TState {
        int Pending = 0, Fetched = 0, Asked = 0;
    };
    auto State = std::make_shared<TState>();
    State->Asked = State->Pending = int(Sites.size());
    const auto Finish = [Fetch, State, Done] {
        if (--State->Pending > 0)
            return;
        Fetch->deleteLater();
        if (Done)
            Done(State->Fetched, State->Asked);
    };
    if (Sites.isEmpty()) {
        ++State->Pending;
        // Posted to Fetch, so it goes with it (a single-shot timer would stay with the event
        // dispatcher, holding this code, if the IDE quit first).
        QMetaObject::invokeMethod(Fetch, Finish, Qt::QueuedConnection);
        return;
    }
    TFetchOptions Options;
    Options.TransferTimeoutMs = CTimeoutMs;
    Options.MaxBytes = CMaxIconBytes;
    for (auto I = Sites.cbegin(); I != Sites.cend(); ++I) {
        const QString Address = I.value().toString();
        Fetch->Get(I.value(), Options, [Address, State, Finish](const TFetchAnswer& A) {
            QImage Image;
            if (A.Status == TFetchAnswer::Ok && Image.loadFromData(A.Body) &&
                StoreEngineIcon(Address, Image))
                ++State->Fetched;
            Finish();
        });
    }
}
