// Under a dark platform palette every text, link and glyph of the window and its dialogs stays
// readable, and the empty page area is not a white block.
#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QTest>
#include <QToolButton>

#include "Palette.h"
#include "SearchAboutFrm.h"
#include "TestMain.h"
#include "tst_zenquilform.h"

using namespace zqwindow;

namespace {

// Measures the contrast that the toolbar glyphs and the labels of the About dialog have against
// their background while the application runs with a dark palette. The palette is application-wide
// state: init saves the old one and installs DarkPalette before each test, and cleanup puts it
// back. DarkPalette also gives the expected colour of the empty page area. Glyphs are judged by
// their rendered pixels, labels by their palette, and both must reach a ratio of 4.5.
QPalette DarkPalette() {
    QPalette P;
    P.setColor(QPalette::Window, QColor(32, 32, 32));
    P.setColor(QPalette::WindowText, QColor(230, 230, 230));
    P.setColor(QPalette::Base, QColor(24, 24, 24));
    P.setColor(QPalette::AlternateBase, QColor(40, 40, 40));
    P.setColor(QPalette::Text, QColor(230, 230, 230));
    P.setColor(QPalette::Button, QColor(45, 45, 45));
    P.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    P.setColor(QPalette::Highlight, QColor(42, 130, 218));
    P.setColor(QPalette::HighlightedText, Qt::white);
    P.setColor(QPalette::Link, QColor(42, 130, 218));
    return P;
}

// The least contrast of the opaque pixels of Icon with Background.
double GlyphContrast(const QIcon& Icon, QSize Size, const QColor& Background) {
    const QImage Image = Icon.pixmap(Size).toImage().convertToFormat(QImage::Format_ARGB32);
    // 21 is the ratio of black on white, the top of the WCAG scale, so the first opaque pixel sets
    // the real minimum.
    double Least = 21;
    int Marks = 0;
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X) {
            const QColor C = Image.pixelColor(X, Y);
            // Half-transparent pixels at smoothed edges blend with the background and would give a
            // misleadingly low or high ratio.
            if (C.alpha() < 250)
                continue;
            ++Marks;
            Least = std::min(Least, vcl::ContrastRatio(C, Background));
        }
    // An icon without opaque pixels yields 0, so an empty glyph fails the test instead of passing
    // with the starting 21.
    return Marks ? Least : 0;
}

} // namespace

class TstDarkPalette : public QObject {
    Q_OBJECT
    QPalette FBefore;

private slots:
    void init() {
        // Read before the replacement below, otherwise cleanup would restore the dark palette.
        FBefore = QApplication::palette();
        QApplication::setPalette(DarkPalette());
    }
    void cleanup() { QApplication::setPalette(FBefore); }

    void glyphsAndPageAreaOnDark() {
        Settings S;
        WindowPtr W = NewWindow();
        QVERIFY(W->FWebBrowser);
        const QColor Button = W->palette().color(QPalette::Button);
        for (const char* Name : {"btnUpDown", "btnBack", "btnForward", "btnRefresh"}) {
            auto* B = Child<QToolButton>(W.get(), Name);
            const double Contrast = GlyphContrast(B->icon(), B->iconSize(), Button);
            QVERIFY2(Contrast >= 4.5, qPrintable(QStringLiteral("%1: %2").arg(Name).arg(Contrast)));
        }
        // The page area before any page: the platform's base colour, not white.
        QObject* Page = nullptr;
        // The page object is recognised by its class name, which needs no WebEngine header here.
        for (QObject* O : W->FWebBrowser->Widget()->findChildren<QObject*>())
            if (O->inherits("QWebEnginePage")) {
                Page = O;
            }
        QVERIFY(Page);
        QCOMPARE(Page->property("backgroundColor").value<QColor>(),
                 DarkPalette().color(QPalette::Base));
        // A page gets the white the web assumes, so that its default black text reads.
        zqtest::LoopbackServer Server;
        W->FWebBrowser->Navigate(Server.Url("/plain"));
        // The colour is compared as soon as an address is reported, so the switch to white has to
        // come no later than the address.
        QVERIFY(zqtest::WaitFor(
            [&] { return !W->FWebBrowser->GetWideStringProp(BrowserPropAddress).isEmpty(); }));
        QCOMPARE(Page->property("backgroundColor").value<QColor>(), QColor(Qt::white));
    }

    void aboutLinksOnDark() {
        auto* About = TComponent::Create<TAboutForm>(nullptr);
        About->show();
        QVERIFY(QTest::qWaitForWindowExposed(About));
        const QColor Background = About->palette().color(QPalette::Window);
        // Black on the window colour (32, 32, 32) reaches only about 1.3; on a light background it
        // would exceed 4.5 and the checks below would prove little.
        QVERIFY(vcl::ContrastRatio(Background, Qt::black) < 4.5); // the dark palette holds
        for (const char* Name : {"Label2", "Label6", "Label8", "Label3", "Label5", "Label7"}) {
            auto* L = Child<QLabel>(About, Name);
            const double Contrast =
                vcl::ContrastRatio(L->palette().color(QPalette::WindowText), Background);
            QVERIFY2(Contrast >= 4.5, qPrintable(QStringLiteral("%1: %2").arg(Name).arg(Contrast)));
        }
        TComponent::Free(About);
    }
};
ZQ_TEST(TstDarkPalette)

#include "tst_dark.moc"
