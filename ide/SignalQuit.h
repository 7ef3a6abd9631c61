#pragma once
// SIGTERM, SIGINT and SIGHUP end the IDE the way File > Exit does: the handler only writes a
// byte to a pipe, and the event loop reads it and calls Quit.
#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

class TSignalQuit : public QObject {
public:
    explicit TSignalQuit(std::function<void(int Signal)> Quit, QObject* Parent = nullptr);
    ~TSignalQuit() override;

private:
    std::function<void(int)> FQuit;
    std::unique_ptr<QSocketNotifier> FNotifier;
};
