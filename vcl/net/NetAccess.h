#pragma once
// What the platform layer sees of its network module (vclnet). The layer never links Qt's
// network library: it loads the module with the first fetch and asks its one entry point for a
// session behind this interface.
#include <QString>
#include <functional>
#include <memory>

#include "../Fetch.h"

namespace vcl::net {

using AnswerHandler = std::function<void(const TFetchAnswer&)>;

// One transfer; destroying it breaks it off, and its handler is not called after that.
class Transfer {
public:
    virtual ~Transfer() = default;
};

class Session {
public:
    virtual ~Session() = default;
    // Done runs once, when the transfer ended, unless the transfer was destroyed before.
    virtual std::unique_ptr<Transfer> Get(const QUrl& Url, const TFetchOptions& Options,
                                          AnswerHandler Done) = 0;
};

// Changes whenever Session, Transfer or the structures they take do, so that a stale module is
// refused rather than misused.
constexpr int InterfaceVersion = 1;

// The module's entry point: a new session, or nullptr with the reason in *Error.
using CreateFunction = Session* (*)(int Version, QString* Error);
constexpr const char* CreateSymbol = "vcl_net_create";

} // namespace vcl::net
