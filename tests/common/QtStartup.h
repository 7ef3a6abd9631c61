#pragma once
// How every test and benchmark program starts Qt, called before its application object
// exists: the offscreen platform unless the caller chose another, Chromium's sandbox off only
// when running as root (it will not start as root with it on), and OpenGL contexts shared,
// which the web engine needs when it is loaded after the application object exists.
#include <QCoreApplication>
#include <unistd.h>

namespace zqsupport {

inline void PrepareQtStart() {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

} // namespace zqsupport
