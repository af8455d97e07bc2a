#pragma once

#include <memory>

class QString;

namespace jov::mfcext::mvc {
class DriveSession;
}
namespace jov::motion::host::control {
class HomeCommander;
class JogCommander;
class MotionEngineCommander;
class PVTCommander;
}  // namespace jov::motion::host::control

namespace jov::setup::qor::indexing {

// The commanders the motion panel moves the motor with, for one session: the session's
// motion-engine commander and the panel's own homing, jog and PVT commanders on its drive.
// The PVT commander is made on first use (making it sets the drive's point buffer up).
class MotionCommanders {
public:
    explicit MotionCommanders(mfcext::mvc::DriveSession& session);
    ~MotionCommanders();
    MotionCommanders(const MotionCommanders&) = delete;
    MotionCommanders& operator=(const MotionCommanders&) = delete;

    mfcext::mvc::DriveSession& Session() const { return session_; }
    // Null while the session has no drive.
    motion::host::control::MotionEngineCommander* Engine() const;
    // Homes through the engine while the engine is on (the session may have made it again).
    motion::host::control::HomeCommander* Home();
    motion::host::control::JogCommander* Jog() const { return jog_.get(); }
    // Throws what the commander's construction throws.
    motion::host::control::PVTCommander& Pvt();
    // The PVT commander when it was made; null before.
    motion::host::control::PVTCommander* PvtIfMade() const { return pvt_.get(); }
    // The session is connected with full access (the panel's commands need both).
    bool MayCommand() const;
    // The drive's active supervisor is the motion engine: it executes a move, or the host
    // switched it on.
    bool EngineOn() const;

private:
    mfcext::mvc::DriveSession& session_;
    std::unique_ptr<motion::host::control::HomeCommander> home_;
    std::unique_ptr<motion::host::control::JogCommander> jog_;
    std::unique_ptr<motion::host::control::PVTCommander> pvt_;
};

}  // namespace jov::setup::qor::indexing
