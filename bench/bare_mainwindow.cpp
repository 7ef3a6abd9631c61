// The yardstick of the IDE's start-up benchmark: a bare Qt main window showing what hostide's
// window with the Zenquil package shows at its first paint, built by hand and nothing else: the
// menu bar's titles (the package's Search menu among them), the editor's tab bar with its one
// closable "Untitled 1" tab over an empty QScintilla editor (line numbers, the fixed font, the
// palette's colours, no horizontal scroll bar), the messages pane in a strip at the bottom with
// its placeholder text and only a close button, and the status bar, at the IDE's default size.
// Prints "ready" once the window is shown, as hostide --trace does, then runs until it is
// terminated; with --exit, it quits from its first turn of the event loop once the window has
// been painted, as hostide --run-menu "E&xit" does (the IDE's window is painted before its
// first menu item runs).
#include <QApplication>
#include <QDockWidget>
#include <QEvent>
#include <QFontDatabase>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <Qsci/qsciscintilla.h>
#include <algorithm>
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
    for (const char* Menu : {"&File", "&Edit", "&View", "&Tools", "&Search", "&Window", "&Help"})
        Window.menuBar()->addMenu(QString::fromLatin1(Menu))->addAction(QStringLiteral("Item"));
    auto* Tabs = new QTabWidget(&Window);
    Tabs->setDocumentMode(true);
    Tabs->setTabsClosable(true);
    Tabs->setMovable(true);
    Tabs->setUsesScrollButtons(true);
    auto* Editor = new QsciScintilla(Tabs);
    Editor->setUtf8(true);
    Editor->setMarginType(0, QsciScintilla::NumberMargin);
    Editor->setMarginWidth(1, 0);
    Editor->setCaretLineVisible(true);
    // The platform's fixed font for the text and the line numbers and the palette's colours,
    // as hostide's editor has.
    const QFont Fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QPalette Palette = QApplication::palette();
    Editor->setFont(Fixed);
    Editor->setPaper(Palette.color(QPalette::Base));
    Editor->setColor(Palette.color(QPalette::Text));
    Editor->setMarginsFont(Fixed);
    Editor->setMarginsBackgroundColor(Palette.color(QPalette::Window));
    Editor->setMarginsForegroundColor(Palette.color(QPalette::PlaceholderText));
    Editor->setCaretForegroundColor(Palette.color(QPalette::Text));
    Editor->setCaretLineBackgroundColor(Palette.color(QPalette::Base).darker(106));
    Editor->setMarginWidth(0, QStringLiteral("9999"));
    // As hostide's editor: no horizontal scroll bar until a line is that long.
    Editor->SendScintilla(QsciScintilla::SCI_SETSCROLLWIDTHTRACKING, 1);
    Editor->SendScintilla(QsciScintilla::SCI_SETSCROLLWIDTH, 1);
    Tabs->addTab(Editor, QStringLiteral("Untitled 1"));
    Window.setCentralWidget(Tabs);
    auto* Messages = new QDockWidget(QStringLiteral("Messages"), &Window);
    Messages->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    auto* Text = new QPlainTextEdit(Messages);
    Text->setReadOnly(true);
    Text->setPlaceholderText(QStringLiteral("Messages of the IDE and its packages appear here."));
    Messages->setWidget(Text);
    // As small as hostide lets them be.
    Tabs->setMinimumSize(120, 60);
    Text->setMinimumSize(120, 24);
    Window.addDockWidget(Qt::BottomDockWidgetArea, Messages);
    Window.statusBar()->showMessage(QStringLiteral("Ready"));
    // The size hostide gives its window when no desktop file says otherwise: a bigger window
    // costs more to paint.
    const QRect Area = QGuiApplication::primaryScreen()->availableGeometry();
    Window.resize(Area.width() * 4 / 5, Area.height() * 9 / 20);
    Window.show();
    // The messages take a strip at the bottom, as in hostide.
    Window.resizeDocks({Messages}, {std::max(Window.height() / 6, 60)}, Qt::Vertical);
    Window.activateWindow();
    Editor->setFocus();
    std::printf("ready\n");
    std::fflush(stdout);
    QuitAfterPaint Quitter;
    if (argc > 1 && std::strcmp(argv[1], "--exit") == 0)
        Window.installEventFilter(&Quitter);
    return App.exec();
}
