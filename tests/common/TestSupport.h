#pragma once
// Shared helpers of the widget and browser tests.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;
class TMemIniFile;

namespace zqtest {

// Application->OnException records messages instead of showing boxes.
void InstallExceptionRecorder();
std::vector<std::string>& RecordedExceptions();

// Arms a timer that waits (bounded) for a modal widget other than the ones already modal and
// hands it to Answer. Call before the ShowModal that opens it.
void AnswerNextModal(std::function<void(QWidget* Modal)> Answer, int TimeoutMs = 5000);

// Answers the message boxes that open while it lives, as a user at the keyboard: each new box
// gets Key. A box still open a while after its key, and every box after the fifth, is closed
// by hand, so that a key the box never saw fails a test instead of hanging it.
class MessageBoxAnswerer {
public:
    explicit MessageBoxAnswerer(int Key);
    ~MessageBoxAnswerer();
    MessageBoxAnswerer(const MessageBoxAnswerer&) = delete;
    MessageBoxAnswerer& operator=(const MessageBoxAnswerer&) = delete;

    // The text of each box, in the order they opened.
    const QStringList& Texts() const { return FTexts; }
    // How many boxes the key did not close.
    int ClosedByHand() const { return FClosedByHand; }

private:
    std::unique_ptr<QObject> FPoll;
    QStringList FTexts;
    int FClosedByHand = 0;
};

// A section of an INI file as "key=value" lines, in file order.
QStringList SectionLines(const TMemIniFile& Ini, const char* Section);

// Sets an environment variable for one scope.
class EnvOverride {
public:
    EnvOverride(const char* Name, const QByteArray& Value);
    ~EnvOverride();
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

private:
    const char* FName;
    bool FHad;
    QByteArray FOld;
};

// Kills the page renderer of a browser control's view with SIGKILL and waits until the page
// knows; returns false when there is no renderer to kill or the page never noticed.
bool KillRenderer(QWidget* View);

// Types Path (absolute) into a file dialog's name box, as a user would; accepting the dialog
// then takes it whatever folder the dialog shows.
void TypeIntoFileDialog(QWidget* Dialog, const QString& Path);

// Processes events until Cond holds or the time runs out; returns Cond().
bool WaitFor(const std::function<bool()>& Cond, int TimeoutMs = 10000);

// A loopback HTTP server (127.0.0.1, a free port) that records request targets, answers a
// path in Redirects with a redirect (302) to its target, and serves pages from Pages by path
// (anything else: a small page naming the path). With Tls it speaks https with a self-signed
// certificate that no browser trusts.
class LoopbackServer : public QObject {
public:
    explicit LoopbackServer(bool Tls = false);
    ~LoopbackServer() override;
    quint16 Port() const;
    QString Url(const QString& PathAndQuery) const;
    QStringList Requests() const;     // request targets, in order ("/search?q=two+words")
    QStringList IconRequests() const; // requests for /favicon.ico, kept apart
    void ClearRequests();
    QMap<QString, QByteArray> Pages;
    QMap<QString, QByteArray> Redirects; // path -> the Location sent
    // Raw header lines ("Name: value\r\n") added to the answer for a path.
    QMap<QString, QByteArray> Headers;
    // Paths answered never (the connection stays open and silent), and paths whose answer
    // announces twice its length and breaks off after the first half.
    QStringList Silent, Truncated;
    QMap<QString, int> Delays; // path -> milliseconds before the answer
    // Silent or delayed requests whose connection the client closed before any answer.
    QStringList Abandoned() const;

private:
    std::unique_ptr<QTcpServer> FServer;
    bool FTls = false;
    QStringList FRequests, FIconRequests, FAbandoned;
};

// A loopback port where connections are refused: a socket bound to it that never listens. The
// port stays taken while this lives, so no other program (a test running beside this one) can
// start listening on it between choosing it and connecting.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    quint16 Port() const { return FPort; }
    QString Url(const QString& Path) const;

private:
    int FSocket = -1;
    quint16 FPort = 0;
};

// A recording xdg-open first on PATH: every call appends its arguments, one line per call,
// NUL-separated, to a log file. Restores PATH when destroyed.
class RecordingOpener {
public:
    RecordingOpener();
    ~RecordingOpener();
    // Each call's arguments.
    std::vector<QStringList> Calls() const;
    bool WaitForCalls(size_t N, int TimeoutMs = 5000) const;

private:
    QTemporaryDir FDir;
    QByteArray FOldPath;
};

// The desktop's opener failing: Missing leaves no xdg-open on PATH, Broken puts one first that
// cannot run (its interpreter does not exist), NoProgram one that runs and ends with exit code 3
// as xdg-open does when it finds nothing to open the file with. Restores PATH and VCL_OPENER
// when destroyed.
class FailingOpener {
public:
    enum Kind { Missing, Broken, NoProgram };
    explicit FailingOpener(Kind What);
    ~FailingOpener();
    FailingOpener(const FailingOpener&) = delete;
    FailingOpener& operator=(const FailingOpener&) = delete;

private:
    QTemporaryDir FDir;
    QByteArray FOldPath;
    std::unique_ptr<EnvOverride> FNoOpener;
};

} // namespace zqtest
