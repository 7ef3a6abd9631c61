#pragma once
// A host that records what the add-in asks of it: the routine variables (set or left unset),
// every registration in order, FocusWindow and the destroy steps of desktop windows.
#include <QRect>
#include <string>
#include <vector>

#include "HostRegistry.h"

class RecordingHost {
public:
    explicit RecordingHost(bool SetRoutines = true);
    ~RecordingHost();
    RecordingHost(const RecordingHost&) = delete;
    RecordingHost& operator=(const RecordingHost&) = delete;

    static std::vector<std::string>& Log();
    // The addresses RegisterFieldAddress received, by name, until withdrawn.
    static std::vector<std::pair<std::string, void*>>& Fields();

    QRect MainWindow{100, 50, 600, 200};
    std::vector<TForm*> Focused;
};
