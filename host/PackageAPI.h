#pragma once
// The entry points a package library exports under C names, for the IDE to find with dlsym.
// A package exports at least Register; the others are called when present.

// Bumped whenever the host services change in a way a built package cannot follow.
constexpr unsigned PackageApiVersion = 1;

struct TPackageInfo {
    unsigned ApiVersion;       // PackageApiVersion the package was built against
    const char* Description;   // "Quarvel Zenquil"
    unsigned short Version[4]; // file and product version
    bool DesignOnly;           // loaded into the IDE only, never into a built program
};

using TDescribePackageProc = const TPackageInfo* (*)();
using TPackageProc = void (*)();

constexpr const char* PackageInfoEntry = "DescribePackage";
constexpr const char* PackageInitializeEntry = "Initialize";
constexpr const char* PackageFinalizeEntry = "Finalize";
constexpr const char* PackageRegisterEntry = "Register";

#define PACKAGE_EXPORT extern "C" __attribute__((visibility("default")))
