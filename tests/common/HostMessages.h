#pragma once
// The lines the add-in gives the host's messages, recorded for one scope. For the test programs
// that link the host services.
#include <QStringList>
#include <functional>

#include "HostRegistry.h"

namespace zqtest {

class HostMessages {
public:
    HostMessages() : FOld(host::Hooks().Message) {
        host::Hooks().Message = [this](const AnsiString& Text, bool Error) {
            FLines << (Error ? QStringLiteral("error: ") : QString()) + ToWide(Text);
        };
    }
    ~HostMessages() { host::Hooks().Message = FOld; }
    HostMessages(const HostMessages&) = delete;
    HostMessages& operator=(const HostMessages&) = delete;
    // Each line, "error: " before a failure's.
    QStringList Lines() const { return FLines; }

private:
    std::function<void(const AnsiString&, bool)> FOld;
    QStringList FLines;
};

} // namespace zqtest
