/*
 * Finds a module library and returns one of its entry points, trying a list of candidate paths in
 * order. The first path that both loads and has the symbol wins, and each failure adds its reason
 * to the text the caller may ask for.
 */
#include "LayerModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <dlfcn.h>

namespace {

// The folder libvcl was loaded from: the modules are installed beside it.
QString LayerDirectory() {
    Dl_info Info{};
    if (!dladdr(reinterpret_cast<void*>(&LayerDirectory), &Info) || !Info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(Info.dli_fname)).absolutePath();
}

} // namespace

void* LoadLayerModule(const char* FileName, const char* OverrideVariable, const char* Symbol,
                      const QString& What, QString* Error) {
    QStringList Candidates;
    const QString FromEnv = qEnvironmentVariable(OverrideVariable);
    if (!FromEnv.isEmpty()) {
        // The override is the sole candidate: if it fails to load, the installed module is not
        // tried instead.
        Candidates << FromEnv;
    } else {
        const QString Beside = QDir(LayerDirectory()).filePath(QLatin1String(FileName));
        if (QFileInfo::exists(Beside))
            Candidates << Beside;
        Candidates << QLatin1String(FileName); // the loader's search path
    }
    QStringList Errors;
    for (const QString& Path : Candidates) {
        // dlopen keeps one copy however often it is asked.
        void* Handle = dlopen(QFile::encodeName(Path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!Handle) {
            // dlerror describes the latest failure, so it is read before the next dlopen can
            // replace it.
            Errors << QString::fromLocal8Bit(dlerror());
            continue;
        }
        if (void* Entry = dlsym(Handle, Symbol))
            return Entry;
        Errors << QStringLiteral("%1 is not a %2").arg(Path, What);
    }
    if (Error)
        *Error = Errors.join(QStringLiteral("; "));
    return nullptr;
}
