/*
 * Lets tests drive what they cannot call directly: modal dialogs and message boxes are answered
 * from polling timers, and web requests and desktop openers meet local replacements. The timers
 * work because a modal run spins its own event loop, in which a timer armed beforehand still
 * fires. The server, port and opener classes set themselves up on construction and last until
 * destroyed, so an object's scope bounds its effect. Waiting goes through WaitFor, which keeps
 * events flowing so that timers and sockets can make progress meanwhile.
 */
#include "TestSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include "Form.h"
#include "IniFile.h"

namespace zqtest {

std::vector<std::string>& RecordedExceptions() {
    static std::vector<std::string> R;
    return R;
}

// Application must already exist, because the handler is stored on that object.
void InstallExceptionRecorder() {
    Application->OnException = [](QObject*, const std::exception& E) {
        RecordedExceptions().emplace_back(E.what());
    };
}

void AnswerNextModal(std::function<void(QWidget*)> Answer, int TimeoutMs) {
    QWidget* Before = QApplication::activeModalWidget();
    // The timer owns the poll and goes when it has answered or given up.
    auto* Poll = new QTimer(qApp);
    Poll->setInterval(10);
    // The time runs from this call, not from the opening of the dialog, so slow work between the
    // two uses it up.
    QDeadlineTimer Deadline(TimeoutMs);
    QObject::connect(Poll, &QTimer::timeout, Poll, [=]() {
        QWidget* M = QApplication::activeModalWidget();
        if (M && M != Before && M->isVisible()) {
            // The timer is stopped before Answer runs, because Answer may enter an event loop of
            // its own, where another tick would call it a second time. Deletion is deferred since
            // this code is running inside the timer's own signal.
            Poll->stop();
            Poll->deleteLater();
            Answer(M);
        } else if (Deadline.hasExpired()) {
            qWarning("AnswerNextModal: no modal widget appeared");
            Poll->stop();
            Poll->deleteLater();
        }
    });
    Poll->start();
}

MessageBoxAnswerer::MessageBoxAnswerer(int Key) {
    auto* Poll = new QTimer;
    FPoll.reset(Poll);
    Poll->setInterval(20);
    // Keys are posted, not sent: a key that opened another box would otherwise run that box's
    // loop inside this timer, which then could not answer it.
    QObject::connect(Poll, &QTimer::timeout, Poll, [this, Key] {
        auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!Box || !Box->isVisible())
            return;
        // The tick count is kept on the box itself. A property never set reads as 0, so a box not
        // seen before starts at 0 even when it opens on top of another, and its text is recorded
        // just once.
        const int Ticks = Box->property("zqtest_ticks").toInt();
        Box->setProperty("zqtest_ticks", Ticks + 1);
        if (Ticks == 0)
            FTexts << Box->text();
        // The current text is already in the list here, so the fifth box still gets the key and
        // the sixth goes to the branch below. A box that got its key is rejected at count 25,
        // which is 25 intervals of 20 ms, or about half a second, after the key was posted.
        if (Ticks == 0 && FTexts.size() <= 5) {
            // The key goes to the focused widget, usually a button, as real typing would. If the
            // focus is nowhere or in another window, the box itself receives it.
            QWidget* To = QApplication::focusWidget();
            if (!To || To->window() != Box)
                To = Box;
            QCoreApplication::postEvent(To, new QKeyEvent(QEvent::KeyPress, Key, Qt::NoModifier));
            QCoreApplication::postEvent(To, new QKeyEvent(QEvent::KeyRelease, Key, Qt::NoModifier));
        } else if (Ticks == 0 || Ticks == 25) {
            ++FClosedByHand;
            QMetaObject::invokeMethod(Box, "reject", Qt::QueuedConnection);
        }
    });
    Poll->start();
}

MessageBoxAnswerer::~MessageBoxAnswerer() = default;

// The name box is found by the object name used in Qt's own file dialog. A dialog without such a
// child is left unchanged.
void TypeIntoFileDialog(QWidget* Dialog, const QString& Path) {
    if (auto* Name = Dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        Name->setText(Path);
}

// Cond is tested before the deadline, so it runs at least once even with a timeout of 0, and once
// more after the last wait. It is called repeatedly and should have no side effects that matter.
bool WaitFor(const std::function<bool()>& Cond, int TimeoutMs) {
    QDeadlineTimer Deadline(TimeoutMs);
    while (!Cond()) {
        if (Deadline.hasExpired())
            return false;
        // A real event loop, unlike QTest::qWait, goes idle between events, and the
        // layer's idle-time updates run only then.
        QEventLoop Loop;
        // Wakes the loop after 5 ms even if no event arrives, so that Cond is tested again.
        QTimer::singleShot(5, &Loop, &QEventLoop::quit);
        Loop.exec();
    }
    return true;
}

QStringList SectionLines(const TMemIniFile& Ini, const char* Section) {
    TStringList L;
    Ini.ReadSection(Section, L);
    QStringList Result;
    for (const AnsiString& K : L.Lines())
        Result << ToWide(K) + QLatin1Char('=') + ToWide(Ini.ReadString(Section, K, ""));
    return Result;
}

// FHad is needed because qgetenv returns an empty array both for an unset variable and for an
// empty one, and the destructor must restore the right state. Only the pointer to the name is
// kept, so the name must outlive this object; a string literal does.
EnvOverride::EnvOverride(const char* Name, const QByteArray& Value)
    : FName(Name), FHad(qEnvironmentVariableIsSet(Name)), FOld(qgetenv(Name)) {
    qputenv(Name, Value);
}

EnvOverride::~EnvOverride() {
    if (FHad)
        qputenv(FName, FOld);
    else
        qunsetenv(FName);
}

bool KillRenderer(QWidget* View) {
    QObject* Page = nullptr;
    // The page is recognised by class name at run time, so this file needs no web engine header.
    // If there are several pages, the last one found is used.
    for (QObject* O : View->findChildren<QObject*>())
        if (O->inherits("QWebEnginePage"))
            Page = O;
    if (!Page)
        return false;
    const qint64 Pid = Page->property("renderProcessPid").toLongLong();
    if (Pid <= 0 || ::kill(pid_t(Pid), SIGKILL) != 0)
        return false;
    // A changed process id is the sign that the page has noticed the loss of its renderer.
    return WaitFor([&] { return Page->property("renderProcessPid").toLongLong() != Pid; });
}

namespace {

// A server whose connections start with a TLS handshake, with the certificate in tls/.
class TlsServer : public QTcpServer {
public:
    TlsServer() {
        QFile Cert(QStringLiteral(ZQTEST_TLS_DIR "/loopback.crt"));
        QFile Key(QStringLiteral(ZQTEST_TLS_DIR "/loopback.key"));
        if (Cert.open(QIODevice::ReadOnly) && Key.open(QIODevice::ReadOnly)) {
            FCertificate = QSslCertificate(&Cert, QSsl::Pem);
            FKey = QSslKey(&Key, QSsl::Rsa, QSsl::Pem);
        }
    }

protected:
    // Replaces the plain socket QTcpServer would create with an encrypting one. The certificate
    // and key have to be set before the handshake starts. Queuing the socket as pending lets
    // LoopbackServer treat it like a plain connection, since readyRead then delivers decrypted
    // bytes.
    void incomingConnection(qintptr Descriptor) override {
        auto* Socket = new QSslSocket(this);
        if (!Socket->setSocketDescriptor(Descriptor)) {
            delete Socket;
            return;
        }
        Socket->setLocalCertificate(FCertificate);
        Socket->setPrivateKey(FKey);
        Socket->startServerEncryption();
        addPendingConnection(Socket);
    }

private:
    QSslCertificate FCertificate;
    QSslKey FKey;
};

} // namespace

LoopbackServer::LoopbackServer(bool Tls)
    : FServer(Tls ? std::unique_ptr<QTcpServer>(std::make_unique<TlsServer>())
                  : std::make_unique<QTcpServer>()),
      FTls(Tls) {
    // Port 0 lets the system choose a free port, which Port() reads back.
    FServer->listen(QHostAddress::LocalHost, 0);
    QObject::connect(FServer.get(), &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* S = FServer->nextPendingConnection()) {
            // A request may arrive in several pieces, so each connection gathers its bytes in a
            // buffer shared with its handler. Nothing is answered until the blank line that ends
            // the headers has arrived.
            auto Buffer = std::make_shared<QByteArray>();
            QObject::connect(S, &QTcpSocket::readyRead, S, [this, S, Buffer] {
                Buffer->append(S->readAll());
                const int End = Buffer->indexOf("\r\n\r\n");
                if (End < 0)
                    return;
                // For "GET /search?q=a HTTP/1.1" the second word gives the target "/search?q=a",
                // which is what gets recorded. The part before the question mark, "/search", is
                // the key for Pages, Redirects and the other maps.
                const QList<QByteArray> Line = Buffer->left(Buffer->indexOf("\r\n")).split(' ');
                const QString Target = Line.size() > 1 ? QString::fromLatin1(Line[1]) : QString();
                Buffer->remove(0, End + 4);
                const QString Path = Target.section(QLatin1Char('?'), 0, 0);
                QByteArray Body;
                QByteArray Status = "200 OK";
                QByteArray Type = "text/html; charset=utf-8";
                QByteArray Location;
                if (Path == QLatin1String("/favicon.ico")) {
                    FIconRequests << Target;
                    Type = "image/x-icon";
                    Body = Pages.value(Path);
                } else if (Redirects.contains(Path)) {
                    FRequests << Target;
                    Status = "302 Found";
                    Location = "Location: " + Redirects.value(Path) + "\r\n";
                } else {
                    FRequests << Target;
                    Body = Pages.contains(Path)
                               ? Pages.value(Path)
                               : "<html><body>page " + Target.toHtmlEscaped().toUtf8() +
                                     "</body></html>";
                }
                // A cut answer with a 100-byte body announces 200 bytes, then the connection
                // closes after the 100 that exist.
                const bool Cut = Truncated.contains(Path);
                const QByteArray Answer =
                    "HTTP/1.1 " + Status + "\r\n" + Location + "Content-Type: " + Type +
                    "\r\nContent-Length: " + QByteArray::number(Body.size() * (Cut ? 2 : 1)) +
                    "\r\n" + Headers.value(Path) + "Connection: close\r\n\r\n" + Body;
                // Closing early is what breaks a Truncated answer off.
                const auto Send = [S, Answer] {
                    // Set before disconnecting, so that the disconnected handler below can tell an
                    // answered request from an abandoned one.
                    S->setProperty("answered", true);
                    S->write(Answer);
                    S->disconnectFromHost();
                };
                if (Silent.contains(Path) || Delays.contains(Path)) {
                    QObject::connect(S, &QTcpSocket::disconnected, this, [this, S, Target] {
                        if (!S->property("answered").toBool())
                            FAbandoned << Target;
                    });
                    // The socket is the timer's context, so a client that leaves early takes the
                    // pending answer with it. A path that is only in Silent starts no timer and
                    // stays unanswered.
                    if (Delays.contains(Path))
                        QTimer::singleShot(Delays.value(Path), S, Send);
                    return;
                }
                Send();
            });
            // Deletion is deferred, so the handler that looks for abandoned requests can still
            // read the socket's property.
            QObject::connect(S, &QTcpSocket::disconnected, S, &QObject::deleteLater);
        }
    });
}

LoopbackServer::~LoopbackServer() = default;

quint16 LoopbackServer::Port() const {
    return FServer->serverPort();
}
QString LoopbackServer::Url(const QString& PathAndQuery) const {
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(FTls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(Port())
        .arg(PathAndQuery);
}
QStringList LoopbackServer::Requests() const {
    return FRequests;
}
QStringList LoopbackServer::IconRequests() const {
    return FIconRequests;
}
QStringList LoopbackServer::Abandoned() const {
    return FAbandoned;
}
void LoopbackServer::ClearRequests() {
    FRequests.clear();
    FAbandoned.clear();
    FIconRequests.clear();
}

RefusingPort::RefusingPort() {
    FSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t Length = sizeof Address;
    // The port in Address is still zero, so bind takes a free one and getsockname writes the
    // number back into Address.
    if (FSocket < 0 || ::bind(FSocket, reinterpret_cast<sockaddr*>(&Address), Length) != 0 ||
        ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&Address), &Length) != 0)
        qFatal("no loopback port to refuse connections on");
    FPort = ntohs(Address.sin_port);
}

RefusingPort::~RefusingPort() {
    ::close(FSocket);
}

QString RefusingPort::Url(const QString& Path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(FPort).arg(Path);
}

RecordingOpener::RecordingOpener() : FOldPath(qgetenv("PATH")) {
    const QString Script = FDir.filePath(QStringLiteral("xdg-open"));
    QFile F(Script);
    F.open(QIODevice::WriteOnly);
    F.write("#!/bin/sh\n"
            "for a in \"$@\"; do printf '%s\\0' \"$a\"; done >> \"$(dirname \"$0\")/calls.log\"\n"
            "printf '\\n' >> \"$(dirname \"$0\")/calls.log\"\n");
    F.close();
    F.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The old PATH stays behind the new directory because the script itself runs dirname, which is
    // found there.
    qputenv("PATH", FDir.path().toLocal8Bit() + ':' + FOldPath);
}

RecordingOpener::~RecordingOpener() {
    qputenv("PATH", FOldPath);
}

std::vector<QStringList> RecordingOpener::Calls() const {
    std::vector<QStringList> Result;
    QFile F(FDir.filePath(QStringLiteral("calls.log")));
    // The log is created by the first call, so a file that cannot be opened reads as no calls.
    if (!F.open(QIODevice::ReadOnly))
        return Result;
    for (const QByteArray& Line : F.readAll().split('\n')) {
        if (Line.isEmpty())
            continue;
        QStringList Args;
        for (const QByteArray& A : Line.split('\0'))
            Args << QString::fromUtf8(A);
        Args.removeLast(); // after the final NUL
        Result.push_back(Args);
    }
    return Result;
}

bool RecordingOpener::WaitForCalls(size_t N, int TimeoutMs) const {
    return WaitFor([&] { return Calls().size() >= N; }, TimeoutMs);
}

FailingOpener::FailingOpener(Kind What) : FOldPath(qgetenv("PATH")) {
    // The override is made only to save the old value, which it puts back when this object's
    // members are destroyed. The next line then removes the variable, since set but empty is not
    // the same as unset.
    FNoOpener = std::make_unique<EnvOverride>("VCL_OPENER", QByteArray());
    qunsetenv("VCL_OPENER");
    if (What != Missing) {
        QFile F(FDir.filePath(QStringLiteral("xdg-open")));
        F.open(QIODevice::WriteOnly);
        F.write(What == Broken ? "#!/nonexistent/interpreter\n" : "#!/bin/sh\nexit 3\n");
        F.close();
        F.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // PATH holds this directory alone, so no installed xdg-open can be found. The NoProgram script
    // still runs because it names its shell by absolute path and uses only the built-in exit.
    qputenv("PATH", QFile::encodeName(FDir.path()));
}

FailingOpener::~FailingOpener() {
    qputenv("PATH", FOldPath);
}

} // namespace zqtest
