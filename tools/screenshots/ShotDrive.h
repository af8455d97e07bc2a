#pragma once

#include "app/FormSession.h"
#include "app/session/HostDriveSession.h"
#include "channel/EthernetChannel.h"
#include "drivesim/RunningDrive.h"

#include <memory>

namespace jov::setup::qor {

class CQORApp;

// A simulated drive's objects served on UDP with a drive session connected to them, uploaded and
// writable, whose form session is the program's current one while the shot drive lives. A drive
// that does not connect is said on stderr, with what the shots call it.
class ShotDrive {
public:
    ShotDrive(CQORApp& app, motion::drivesim::IObjectStore& store, const char* name);
    ~ShotDrive();
    ShotDrive(const ShotDrive&) = delete;
    ShotDrive& operator=(const ShotDrive&) = delete;

    bool Connected() const { return forms_ != nullptr; }
    FormSession& Forms() { return *forms_; }
    drive::HostDriveSession& Session() { return session_; }

private:
    CQORApp& app_;
    motion::drivesim::RunningUdpDrive served_;
    motion::fieldbus::EthernetChannel channel_;
    drive::HostDriveSession session_{drive::SessionEnvironment{}};
    std::unique_ptr<FormSession> forms_;
};

}  // namespace jov::setup::qor
