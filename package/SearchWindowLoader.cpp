// hostide's package makes its window through the window library, loaded from beside the
// package's own file the first time and kept until the process ends: a start that never shows
// the window neither maps nor binds that code.
#include <QCoreApplication>
#include <dlfcn.h>
#include <string>

#include "SearchWindowLibrary.h"
#include "ZenquilFrm.h"

namespace {
AnsiString SCannotOpenWindow() {
    return FromWide(QCoreApplication::translate(
        "ZenquilMnu", "The Web Search window cannot be opened: its library %1 cannot be loaded "
                      "(%2)."));
}

AnsiString CannotOpen(const std::string& Library, const std::string& Reason) {
    return FromWide(ToWide(SCannotOpenWindow())
                        .arg(QString::fromLocal8Bit(Library.c_str()),
                             QString::fromLocal8Bit(Reason.c_str())));
}

// The package's own folder as the loader knows it (the IDE opens packages by their full path),
// never the current directory or the loader's search path.
std::string WindowLibraryPath() {
    Dl_info Info{};
    if (!dladdr(reinterpret_cast<const void*>(&CreateSearchWindow), &Info) || !Info.dli_fname ||
        Info.dli_fname[0] != '/')
        throw Exception(CannotOpen(ZENQUIL_WINDOW_LIBRARY, "the package's folder is not known"));
    std::string Path = Info.dli_fname;
    Path.resize(Path.rfind('/') + 1);
    return Path + ZENQUIL_WINDOW_LIBRARY;
}

TCreateSearchWindowProc LoadWindowLibrary() {
    const std::string Path = WindowLibraryPath();
    dlerror();
    // Bound now, as the IDE binds packages: a library that lacks a symbol is refused here, with
    // the loader's reason, rather than failing later in the middle of the window's work.
    void* Library = dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!Library) {
        const char* Error = dlerror();
        std::string Reason = Error ? Error : "unknown error";
        // The loader starts with the file's name, which the message gives already.
        if (Reason.starts_with(Path + ": "))
            Reason.erase(0, Path.size() + 2);
        throw Exception(CannotOpen(Path, Reason));
    }
    auto Create = reinterpret_cast<TCreateSearchWindowProc>(dlsym(Library, SearchWindowEntry));
    if (!Create)
        throw Exception(CannotOpen(Path, std::string("it has no entry point ") + SearchWindowEntry));
    return Create;
}
} // namespace

TZenquilForm* CreateSearchWindow(TComponent* Owner) {
    // The library is never closed, so its entry point stays good; a failed load is tried
    // again at the next use, when the user may have put the library back.
    static TCreateSearchWindowProc Create = nullptr;
    if (!Create)
        Create = LoadWindowLibrary();
    return Create(Owner);
}
