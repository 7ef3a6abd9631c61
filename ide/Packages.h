#pragma once
// Loading add-in packages with dlopen and unloading them again in the order the host
// services need: finalisation, then the registrations go, then the library closes.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "HostRegistry.h"
#include "PackageAPI.h"

struct TLoadedPackage {
    QString Path; // canonical path; also the package id of its registrations
    void* Handle = nullptr;
    QString Description;
    QString Version;
    TPackageProc Finalize = nullptr;
    host::TPackageId Id() const { return FromWide(Path); }
};

class TPackageManager {
public:
    // Report: a message for the user (the package could not be loaded ...).
    // BeforeUnload: the IDE lets go of whatever it built on the package (menu items).
    TPackageManager(std::function<void(const QString&)> Report,
                    std::function<void(const QString&)> Trace,
                    std::function<void(const TLoadedPackage&)> BeforeUnload);
    ~TPackageManager();
    TPackageManager(const TPackageManager&) = delete;
    TPackageManager& operator=(const TPackageManager&) = delete;

    // Loads, initialises and registers the package; on any failure reports why, leaves
    // nothing of it behind and returns false.
    bool Load(const QString& Path);
    // Newest first.
    void UnloadAll();
    const std::vector<std::unique_ptr<TLoadedPackage>>& Packages() const { return FPackages; }

private:
    void Unload(TLoadedPackage& P);
    std::function<void(const QString&)> FReport;
    std::function<void(const QString&)> FTrace;
    std::function<void(const TLoadedPackage&)> FBeforeUnload;
    std::vector<std::unique_ptr<TLoadedPackage>> FPackages;
};
