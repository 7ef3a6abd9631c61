/*
 * Turns termination signals into ordinary calls of a callback: the handler passes the signal
 * number through a file-level pipe, and a socket notifier at the other end drains it in the event
 * loop.
 */
#include "SignalQuit.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
int Pipe[2] = {-1, -1};

extern "C" void OnSignal(int Signal) {
    // write may change errno, which the interrupted code may be about to read.
    const int Saved = errno;
    const unsigned char Byte = static_cast<unsigned char>(Signal);
    [[maybe_unused]] const ssize_t N = write(Pipe[1], &Byte, 1);
    errno = Saved;
}

constexpr int Signals[] = {SIGTERM, SIGINT, SIGHUP};
} // namespace

TSignalQuit::TSignalQuit(std::function<void(int)> Quit, QObject* Parent)
    : QObject(Parent), FQuit(std::move(Quit)) {
    // Without a pipe no handler is installed.
    if (pipe2(Pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    FNotifier = std::make_unique<QSocketNotifier>(Pipe[0], QSocketNotifier::Read);
    connect(FNotifier.get(), &QSocketNotifier::activated, this, [this] {
        unsigned char Byte = 0;
        while (read(Pipe[0], &Byte, 1) == 1)
            FQuit(Byte);
    });
    struct sigaction Action {};
    Action.sa_handler = OnSignal;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_RESTART;
    for (int S : Signals)
        sigaction(S, &Action, nullptr);
}

TSignalQuit::~TSignalQuit() {
    // The handlers go first, since OnSignal writes to the pipe closed below.
    struct sigaction Action {};
    Action.sa_handler = SIG_DFL;
    sigemptyset(&Action.sa_mask);
    for (int S : Signals)
        sigaction(S, &Action, nullptr);
    FNotifier.reset();
    if (Pipe[0] >= 0) {
        close(Pipe[0]);
        close(Pipe[1]);
        Pipe[0] = Pipe[1] = -1;
    }
}
