#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

namespace jov::setup::qor {

// The one network request of the update check: an HTTPS GET with the system's certificate checks.
// It lives in a module of its own (app/updatefetch), loaded when a check starts, so that the
// network libraries are loaded only by a program that checks for updates.
class UpdateFetch {
public:
    struct Answer {
        QString error;   // empty when the transfer worked
        int status = 0;  // the HTTP status
        QByteArray body;
    };

    virtual ~UpdateFetch() = default;
    // Starts the request; `done` is called once, on the thread that asked, from its event loop.
    // `extraAuthorities` are PEM certificates trusted besides the system's.
    virtual void Get(const QUrl& url, const QByteArray& extraAuthorities, std::chrono::milliseconds timeout,
                     std::function<void(const Answer&)> done) = 0;
};

// The module's one export: a new request maker, owned by the caller.
using CreateUpdateFetchFunction = UpdateFetch* (*)();
inline constexpr const char* kCreateUpdateFetch = "qor_create_update_fetch";
// The module's file name beside the program.
inline constexpr const char* kUpdateFetchModule = "qor_updatefetch";

}  // namespace jov::setup::qor
