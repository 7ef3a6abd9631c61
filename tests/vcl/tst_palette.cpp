// Colours a form chose for itself stay readable on whatever background the platform gives.
#include <QTest>

#include "Palette.h"
#include "TestMain.h"

// Asks for a readable form of a wanted colour on a given background and measures the result with
// the same library's contrast function. That function is itself pinned down by contrastRatio(),
// since readableOn() relies on it.
class TstPalette : public QObject {
    Q_OBJECT
private slots:
    void readableOn_data() {
        QTest::addColumn<QColor>("Wanted");
        QTest::addColumn<QColor>("Background");
        QTest::addColumn<bool>("Kept");
        QTest::newRow("link blue on light grey")
            << QColor(0, 0, 255) << QColor(240, 240, 240) << true;
        QTest::newRow("link blue on near-black")
            << QColor(0, 0, 255) << QColor(30, 30, 30) << false;
        QTest::newRow("black glyph on dark button")
            << QColor(Qt::black) << QColor(53, 53, 53) << false;
        QTest::newRow("navy arrow on white") << QColor(0, 0, 128) << QColor(Qt::white) << true;
        QTest::newRow("white on white") << QColor(Qt::white) << QColor(Qt::white) << false;
        QTest::newRow("green on mid grey") << QColor(0, 128, 0) << QColor(128, 128, 128) << false;
    }
    void readableOn() {
        QFETCH(QColor, Wanted);
        QFETCH(QColor, Background);
        QFETCH(bool, Kept);
        const QColor Shown = vcl::ReadableOn(Wanted, Background);
        // 4.5 is the WCAG minimum for normal text. As this holds for the colour shown, a row with
        // Kept true also proves that the wanted colour passed by itself.
        QVERIFY2(vcl::ContrastRatio(Shown, Background) >= 4.5, qPrintable(Shown.name()));
        QCOMPARE(Shown == Wanted, Kept);
    }

    void contrastRatio() {
        // (1 + 0.05) / (0 + 0.05) = 21, rounded because the quotient need not be exact.
        QCOMPARE(qRound(vcl::ContrastRatio(Qt::black, Qt::white)), 21);
        QCOMPARE(vcl::ContrastRatio(Qt::red, Qt::red), 1.0);
        // The lighter colour is divided by the darker, whichever comes first.
        QCOMPARE(vcl::ContrastRatio(Qt::white, Qt::blue), vcl::ContrastRatio(Qt::blue, Qt::white));
    }
};
ZQ_TEST(TstPalette)

#include "tst_palette.moc"
