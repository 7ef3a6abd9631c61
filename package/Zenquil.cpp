// The package unit: what the IDE asks of every package besides Register.
#include "PackageAPI.h"
#include "ZenquilMnu.h"

PACKAGE_EXPORT const TPackageInfo* DescribePackage() {
    static const TPackageInfo Info{PackageApiVersion, "Quarvel Zenquil", {1, 0, 0, 0}, true};
    return &Info;
}

PACKAGE_EXPORT void Initialize() {}

PACKAGE_EXPORT void Finalize() {
    ZenquilMnuFinalization();
}
