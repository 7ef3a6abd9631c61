/*
 * Loads add-in packages as shared libraries, runs their entry points and takes them down again.
 * Load first turns away files that are missing, already loaded or without a Register entry point,
 * and then runs the package's own start-up under a scope carrying the package id. From that point
 * a failure is undone through the same Unload that serves an ordinary exit. The canonical path
 * ties the steps together: it detects duplicates and is the id under which registrations are made
 * and later released. Everything that may still run package code has to happen before the library
 * is closed.
 */
#include "Packages.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <set>

#include "DesktopForm.h"
#include "Form.h"

namespace {
// dlerror hands out its message once and then forgets it, so this has to be called right after the
// failing call and only once for it.
QString DlError() {
    const char* E = dlerror();
    return E ? QString::fromLocal8Bit(E) : QStringLiteral("unknown error");
}

// dlsym also searches the libraries a package depends on; an entry point counts only when the
// package itself defines it.
void* OwnSymbol(void* Handle, const char* Name) {
    void* Sym = dlsym(Handle, Name);
    if (!Sym)
        return nullptr;
    // The loader's file name for the handle is compared with the file in which the symbol's
    // address lies. If a package without Register links to a library that has one, dlsym finds
    // that one, the names differ and the result is null.
    link_map* Map = nullptr;
    Dl_info Info{};
    if (dlinfo(Handle, RTLD_DI_LINKMAP, &Map) != 0 || !Map || !dladdr(Sym, &Info))
        return nullptr;
    return Info.dli_fname && std::strcmp(Info.dli_fname, Map->l_name) == 0 ? Sym : nullptr;
}

// The same comparison for any address, used to tell whether a window's class comes from a given
// package.
bool DefinedIn(const void* Address, void* Handle) {
    link_map* Map = nullptr;
    Dl_info Info{};
    return dlinfo(Handle, RTLD_DI_LINKMAP, &Map) == 0 && Map && dladdr(Address, &Info) &&
           Info.dli_fname && std::strcmp(Info.dli_fname, Map->l_name) == 0;
}

// Used by Unload only. When the library is kept, its code stays mapped and its static data keeps
// its values, although the package counts as unloaded.
void CloseLibrary(void* Handle) {
#if defined(ZENQUIL_KEEP_PACKAGES_LOADED) || defined(__SANITIZE_ADDRESS__)
    // Reports about code that has been unmapped are unreadable; keep it until exit.
    (void)Handle;
#else
    dlclose(Handle);
#endif
}

// Rethrowing is the way to get at the type behind an exception_ptr. The text is copied into a
// QString, so it outlives both the exception and the library that threw it.
QString ExceptionText(std::exception_ptr E) {
    try {
        std::rethrow_exception(E);
    } catch (const std::exception& Ex) {
        return QString::fromUtf8(Ex.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}
} // namespace

// Report is called without a test and must be set; Trace and BeforeUnload may be empty.
TPackageManager::TPackageManager(std::function<void(const QString&)> Report,
                                 std::function<void(const QString&)> Trace,
                                 std::function<void(const TLoadedPackage&)> BeforeUnload)
    : FReport(std::move(Report)), FTrace(std::move(Trace)), FBeforeUnload(std::move(BeforeUnload)) {
}

// Unloading calls the three callbacks, so whatever they refer to must still exist when the manager
// is destroyed.
TPackageManager::~TPackageManager() {
    UnloadAll();
}

bool TPackageManager::Load(const QString& Path) {
    const QFileInfo File(Path);
    // Resolving links lets two symbolic links to one library compare equal below. The result is
    // empty when nothing exists at Path; a directory does have a canonical path, hence the isFile
    // test too.
    const QString Canonical = File.canonicalFilePath();
    if (Canonical.isEmpty() || !File.isFile()) {
        FReport(QStringLiteral("Cannot load the package %1: there is no such file.").arg(Path));
        return false;
    }
    for (const auto& P : FPackages) {
        if (P->Path == Canonical) {
            FReport(QStringLiteral("The package %1 is already loaded.").arg(Path));
            return false;
        }
    }
    dlerror();
    // RTLD_NOW makes an unresolved function fail here, with a message, instead of at its first
    // call in mid-session. RTLD_LOCAL keeps the symbols out of the lookups of other libraries, as
    // each package exports the same entry point names.
    void* Handle = dlopen(QFile::encodeName(Canonical).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!Handle) {
        FReport(QStringLiteral("Cannot load %1: it is not a package library (%2).")
                    .arg(Path, DlError()));
        return false;
    }
    // The same library under another name (a hard link, a copy the loader knows by its soname).
    for (const auto& P : FPackages) {
        // dlopen returned the existing handle and raised its reference count. This dlclose gives
        // back just that extra reference, and the package loaded earlier stays open.
        if (P->Handle == Handle) {
            dlclose(Handle);
            FReport(QStringLiteral("The package %1 is already loaded (as %2).").arg(Path, P->Path));
            return false;
        }
    }
    auto Register = reinterpret_cast<TPackageProc>(OwnSymbol(Handle, PackageRegisterEntry));
    if (!Register) {
        dlclose(Handle);
        FReport(QStringLiteral("Cannot load %1: the library has no Register entry point, so it is "
                               "not a package.")
                    .arg(Path));
        return false;
    }
    auto Package = std::make_unique<TLoadedPackage>();
    Package->Path = Canonical;
    Package->Handle = Handle;
    // The description entry is optional: a library without it loads with an empty description and
    // version.
    if (auto Info = reinterpret_cast<TDescribePackageProc>(OwnSymbol(Handle, PackageInfoEntry))) {
        const TPackageInfo* I = Info();
        if (!I || I->ApiVersion != PackageApiVersion) {
            dlclose(Handle);
            FReport(QStringLiteral("Cannot load %1: it was built for another version of the host "
                                   "services (%2, this IDE has %3).")
                        .arg(Path)
                        .arg(I ? I->ApiVersion : 0)
                        .arg(PackageApiVersion));
            return false;
        }
        Package->Description = QString::fromUtf8(I->Description ? I->Description : "");
        Package->Version = QStringLiteral("%1.%2.%3.%4")
                               .arg(I->Version[0])
                               .arg(I->Version[1])
                               .arg(I->Version[2])
                               .arg(I->Version[3]);
    }
    // Finalize is looked up before any start-up code runs, so that Unload has it even if
    // Initialize throws. Both entry points may be absent.
    Package->Finalize = reinterpret_cast<TPackageProc>(OwnSymbol(Handle, PackageFinalizeEntry));
    auto Initialize = reinterpret_cast<TPackageProc>(OwnSymbol(Handle, PackageInitializeEntry));

    // Splits the wizard list into those registered earlier and those this package adds. With 3
    // before and 5 after, the check below compares entries 3 and 4 with entries 0 to 2.
    const size_t WizardsBefore = host::Wizards().size();
    QString Failure;
    try {
        // The scope covers both calls and ends with the try block, also when one of them throws.
        // Its id is the one Unload passes to ReleasePackage.
        const host::TPackageScope Scope(Package->Id());
        if (Initialize)
            Initialize();
        Register();
    } catch (...) {
        Failure = QStringLiteral("Registering the package %1 failed: %2")
                      .arg(Path, ExceptionText(std::current_exception()));
    }
    // Two wizards with one identifier would be two menu items nobody can tell apart, and most
    // likely the same package twice under different file names.
    if (Failure.isEmpty()) {
        const auto& W = host::Wizards();
        for (size_t i = WizardsBefore; i < W.size() && Failure.isEmpty(); ++i) {
            const AnsiString Id = W[i].Wizard->GetIDString();
            for (size_t j = 0; j < WizardsBefore; ++j) {
                if (W[j].Wizard->GetIDString() == Id) {
                    Failure = QStringLiteral("The package %1 registers the wizard %2, which %3 has "
                                             "registered already; it is not loaded.")
                                  .arg(Path, ToWide(Id), ToWide(W[j].Package));
                    break;
                }
            }
        }
    }
    // The package joins the list even when it failed, because its start-up may have registered
    // things or made windows that Unload must clear away. Package is empty after the move, so the
    // code below goes through back().
    FPackages.push_back(std::move(Package));
    if (!Failure.isEmpty()) {
        FReport(Failure);
        // This calls Finalize even if Initialize or Register threw halfway, so a package's
        // Finalize has to cope with an unfinished start.
        Unload(*FPackages.back());
        FPackages.pop_back();
        return false;
    }
    const TLoadedPackage& P = *FPackages.back();
    if (FTrace)
        FTrace(QStringLiteral("package loaded %1 \"%2\" %3").arg(P.Path, P.Description, P.Version));
    return true;
}

// Leaves the entry in FPackages, so the caller must pop it afterwards. BeforeUnload comes first,
// while the package is still whole, and an exception from Finalize is reported without stopping
// the remaining steps.
void TPackageManager::Unload(TLoadedPackage& P) {
    if (FBeforeUnload)
        FBeforeUnload(P);
    if (P.Finalize) {
        try {
            P.Finalize();
        } catch (...) {
            FReport(QStringLiteral("Finalising the package %1 failed: %2")
                        .arg(P.Path, ExceptionText(std::current_exception())));
        }
    }
    // A window of the package's classes that its finalisation left behind would run unloaded
    // code when the application frees it later: it goes now, while its code is still there.
    if (Application) {
        // A copy, because freeing a window changes the application's own list during the loop. If
        // freeing A also frees B, B is still in the copy but no longer in Live, and is skipped
        // before its pointer is used.
        const std::vector<TForm*> Forms = Application->Forms();
        for (TForm* F : Forms) {
            const auto& Live = Application->Forms();
            if (std::find(Live.begin(), Live.end(), F) == Live.end())
                continue; // freed with an earlier one
            if (!F->Destroying() && DefinedIn(F->metaObject(), P.Handle)) {
                if (FTrace)
                    FTrace(QStringLiteral("freeing %1 left by %2").arg(F->objectName(), P.Path));
                Dispatch(F, [F] { F->Free(); });
            }
        }
    }
    // Letting go of registered objects can run their destructors, which are package code, so this
    // has to come before the library closes.
    host::ReleasePackage(P.Id());
    if (FTrace)
        FTrace(QStringLiteral("package unloaded %1").arg(P.Path));
    CloseLibrary(P.Handle);
    P.Handle = nullptr;
}

// Going from the back means a package is gone before those loaded ahead of it, which it may rely
// on. The entry is popped only after Unload has finished with it. With an empty list nothing
// happens, so a second call does no harm.
void TPackageManager::UnloadAll() {
    while (!FPackages.empty()) {
        Unload(*FPackages.back());
        FPackages.pop_back();
    }
}
