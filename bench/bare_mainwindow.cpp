// The yardstick of the IDE's start-up benchmark: a bare Qt main window with the IDE's menu bar,
// central editor (an empty QScintilla editor showing what hostide's shows: line numbers and the
// fixed font, no horizontal scroll bar), messages pane at the bottom and status bar, at the
// IDE's default size, and nothing else. Prints "ready" once the window is shown, as hostide
// --trace does, then runs until it is terminated; with --exit, it quits from its
// first turn of the event loop once the window has been painted, as hostide --run-menu "E&xit"
// does (the IDE's window is painted before its first menu item runs).
#include <QApplication>
#include <QDockWidget>
#include <QEvent>
#include <QFontDatabase>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <Qsci/qsciscintilla.h>
#include <cstdio>
#include <cstring>

namespace {
struct QuitAfterPaint : QObject {
    bool eventFilter(QObject* Watched, QEvent* E) override {
        if (E->type() == QEvent::Paint) {
            Watched->removeEventFilter(this);
            QTimer::singleShot(0, qApp, &QApplication::quit);
        }
        return false;
    }
};
} // namespace

int main(int argc, char** argv) {
    QApplication App(argc, argv);
    QMainWindow Window;
    for (const char* Menu : {"&File", "&Edit", "&View", "&Tools", "&Window", "&Help"})
        Window.menuBar()->addMenu(QString::fromLatin1(Menu))->addAction(QStringLiteral("Item"));
    auto* Editor = new QsciScintilla(&Window);
    Editor->setUtf8(true);
    Editor->setMarginType(0, QsciScintilla::NumberMargin);
    // The platform's fixed font for the text and the line numbers, as hostide's editor has.
    const QFont Fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    Editor->setFont(Fixed);
    Editor->setMarginsFont(Fixed);
    Editor->setMarginWidth(0, QStringLiteral("9999"));
    Editor->setCaretLineVisible(true);
    // As hostide's editor: no horizontal scroll bar until a line is that long.
    Editor->SendScintilla(QsciScintilla::SCI_SETSCROLLWIDTHTRACKING, 1);
    Editor->SendScintilla(QsciScintilla::SCI_SETSCROLLWIDTH, 1);
    Window.setCentralWidget(Editor);
    auto* Messages = new QDockWidget(QStringLiteral("Messages"), &Window);
    Messages->setWidget(new QPlainTextEdit(Messages));
    Window.addDockWidget(Qt::BottomDockWidgetArea, Messages);
    Window.statusBar()->showMessage(QStringLiteral("Ready"));
    // The size hostide gives its window when no desktop file says otherwise: a bigger window
    // costs more to paint.
    const QRect Area = QGuiApplication::primaryScreen()->availableGeometry();
    Window.resize(Area.width() * 4 / 5, Area.height() * 9 / 20);
    Window.show();
    Editor->setFocus();
    std::printf("ready\n");
    std::fflush(stdout);
    QuitAfterPaint Quitter;
    if (argc > 1 && std::strcmp(argv[1], "--exit") == 0)
        Window.installEventFilter(&Quitter);
    return App.exec();
}
