// The yardstick of the editor start-up benchmark: a bare QScintilla window that opens the file
// named on its command line as the IDE's editor shows one (C++ colouring, line numbers, the
// current line marked), with a menu bar and nothing else. Prints "ready" once the window is
// shown, as hostide --trace does, then runs until it is terminated.
#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QMainWindow>
#include <QMenuBar>
#include <Qsci/qscilexercpp.h>
#include <Qsci/qsciscintilla.h>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication App(argc, argv);
    QMainWindow Window;
    for (const char* Menu : {"&File", "&Edit", "&View", "&Tools", "&Window", "&Help"})
        Window.menuBar()->addMenu(QString::fromLatin1(Menu))->addAction(QStringLiteral("Item"));
    auto* Editor = new QsciScintilla(&Window);
    Editor->setUtf8(true);
    auto* Lexer = new QsciLexerCPP(Editor);
    Lexer->setDefaultFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Editor->setLexer(Lexer);
    Editor->setMarginType(0, QsciScintilla::NumberMargin);
    Editor->setMarginWidth(0, QStringLiteral("99999"));
    Editor->setCaretLineVisible(true);
    if (argc > 1) {
        QFile File(QString::fromLocal8Bit(argv[1]));
        if (File.open(QIODevice::ReadOnly))
            Editor->setText(QString::fromUtf8(File.readAll()));
    }
    Window.setCentralWidget(Editor);
    Window.resize(1024, 360);
    Window.show();
    Editor->setFocus();
    std::printf("ready\n");
    std::fflush(stdout);
    return App.exec();
}
