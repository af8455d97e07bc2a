#pragma once

#include <functional>
#include <string>

namespace jov::motion::host {
class DriveController;
}

namespace jov::setup::qor::drive {

// How the reporter and the error policy of a session find its drive controller when they act:
// null while the session has none.
using DriveControllerLookup = std::function<motion::host::DriveController*()>;

// One message the session layer wants the user to see.
struct SessionNotice {
    enum class Icon { None, Information, Warning, Error };
    std::string text;
    Icon icon = Icon::None;
};

// What a drive session needs of the program around it: the names and folders of the application's
// configuration and a way to tell the user. The application fills it in; tests record the notices.
struct SessionEnvironment {
    std::string productName;
    // The application log; empty when the program keeps none.
    std::string applicationLogPath;
    // The folder of the per-drive communication logs, created when missing; empty: the current one.
    std::string commLogFolder;
    // Shows a notice (a message box in the program); without one notices are dropped.
    std::function<void(const SessionNotice&)> notify;

    void Notify(const std::string& text, SessionNotice::Icon icon) const
    {
        if (notify)
            notify(SessionNotice{text, icon});
    }
};

}  // namespace jov::setup::qor::drive
