// A shared library that looks like a package but has no Register entry point.
#include "PackageAPI.h"

PACKAGE_EXPORT const TPackageInfo* DescribePackage() {
    static const TPackageInfo Info{PackageApiVersion, "No Register", {1, 0, 0, 0}, true};
    return &Info;
}
