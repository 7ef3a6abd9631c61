/*
 * Below Qt 6, this checks that a statement throws a given exception type and turns matching
 * warnings into test failures. The warning half rests on one trap shared by the whole program:
 * failOnWarning stores the pattern with the running test function and data row, then puts
 * TrapWarnings in as Qt's message handler. The handler compares each message with that state and
 * passes it on to the handler it replaced, so ordinary logging continues. Nothing clears the trap;
 * it stops matching once another function or row is running.
 */
#pragma once
// What the tests use of QtTest 6 that Qt 5.15 lacks, for the Qt 5 build; the build includes it
// ahead of every test source, so the tests read the same under both.
#include <QRegularExpression>
#include <QString>
#include <QTest>
#include <QtGlobal>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)

// An exception derived from ExceptionType counts as well, since it is caught by reference. The
// failing branches return from the function the macro stands in, so that function must return
// void.
#define QVERIFY_THROWS_EXCEPTION(ExceptionType, ...)                                               \
    do {                                                                                           \
        bool ZqCaught_ = false;                                                                    \
        try {                                                                                      \
            __VA_ARGS__;                                                                           \
        } catch (const ExceptionType&) {                                                           \
            ZqCaught_ = true;                                                                      \
        } catch (...) {                                                                            \
            QTest::qFail("Expected exception of type " #ExceptionType                              \
                         " but another exception was thrown",                                      \
                         __FILE__, __LINE__);                                                      \
            return;                                                                                \
        }                                                                                          \
        if (!ZqCaught_) {                                                                          \
            QTest::qFail("Expected exception of type " #ExceptionType " but none was thrown",      \
                         __FILE__, __LINE__);                                                      \
            return;                                                                                \
        }                                                                                          \
    } while (false)

namespace zqtest::qt5 {
struct WarningTrap {
    QRegularExpression Pattern;
    // The test function and data row that armed it; it ends with them.
    QByteArray Function;
    QByteArray DataTag;
    QtMessageHandler Previous = nullptr;
};
inline WarningTrap& Trap() {
    static WarningTrap T;
    return T;
}
inline void TrapWarnings(QtMsgType Type, const QMessageLogContext& Context, const QString& Text) {
    WarningTrap& T = Trap();
    const char* Current = QTest::currentTestFunction();
    // The tag is null in a test without data rows. Both this comparison and failOnWarning turn
    // null into an empty string, so such a test still matches itself.
    const char* Tag = QTest::currentDataTag();
    if (Type == QtWarningMsg && !T.Function.isEmpty() && Current && T.Function == Current &&
        T.DataTag == QByteArray(Tag ? Tag : "") && T.Pattern.match(Text).hasMatch())
        QTest::qFail(
            qPrintable(QStringLiteral("Received a warning that resulted in a failure: ") + Text),
            Context.file ? Context.file : "", Context.line);
    if (T.Previous)
        T.Previous(Type, Context, Text);
}
} // namespace zqtest::qt5

namespace QTest {
// Any warning matching Pattern fails the current test function from here to its end.
inline void failOnWarning(const QRegularExpression& Pattern) {
    zqtest::qt5::WarningTrap& T = zqtest::qt5::Trap();
    T.Pattern = Pattern;
    // The name is copied, so the later comparison is by text. Outside a test function it is null
    // and leaves Function empty, which keeps the trap from matching.
    T.Function = QTest::currentTestFunction();
    const char* Tag = QTest::currentDataTag();
    T.DataTag = Tag ? Tag : "";
    QtMessageHandler Previous = qInstallMessageHandler(zqtest::qt5::TrapWarnings);
    // On a second call the handler being replaced is TrapWarnings itself. Storing that as Previous
    // would make it call itself without end.
    if (Previous != zqtest::qt5::TrapWarnings)
        T.Previous = Previous;
}
} // namespace QTest

#endif
