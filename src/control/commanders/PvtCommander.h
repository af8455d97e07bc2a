#pragma once

#include "comm/PVTSpooler.h"
#include "control/commanders/DriveCommander.h"

#include <memory>

namespace jov::motion::fieldbus {
class ICommInterface;
}

namespace jov::motion::host::control {

// A commander that moves the motor along points it streams to the drive.
class PositionCommander : public DriveCommander {
public:
    using DriveCommander::DriveCommander;

    comm::IPointSource* GetPointSource() const { return source_; }

    virtual bool CanStart() = 0;
    virtual bool IsRunning() = 0;
    virtual bool Start() = 0;
    virtual bool Engage() = 0;
    virtual bool Stop() = 0;
    virtual void GetCurrentPoint(comm::PvtPoint& point) = 0;
    virtual void ClearPoints() = 0;

protected:
    void SetPointSource(comm::IPointSource* source) { source_ = source; }

private:
    comm::IPointSource* source_ = nullptr;
};

// Streams position-velocity-time points to the drive in its PVT supervisor:
// owns the spooler that the channel's cyclic exchange feeds from, attaches it
// to the channel and switches the supervisor. A running stream is stopped
// when the commander goes.
class PVTCommander : public PositionCommander {
public:
    // Throws std::runtime_error "Failed to set PVT execution mode." when the
    // drive refuses the execution mode of its point buffer.
    explicit PVTCommander(DriveController* controller);
    ~PVTCommander() override;

    comm::PVTSpooler& GetSpooler() { return *spooler_; }
    fieldbus::ICommInterface* GetChannel() const;

    // Why Start would not start a stream now, in the order CanStart asks (kNone: it would).
    // `activeMode` gets the supervisor of kOtherMode.
    enum class StartBlock { kNone, kBridgeOff, kStopActive, kOtherMode, kNotPositionMode, kNoPoints, kRunning };
    StartBlock WhyNotStart(int* activeMode = nullptr);

    bool CanStart() override;
    bool IsRunning() override;
    // Attaches the spooler to the channel and selects the PVT supervisor.
    bool Start() override;
    // Enables the supervisor and the channel's cyclic exchange.
    bool Engage() override;
    bool Stop() override;
    void GetCurrentPoint(comm::PvtPoint& point) override;
    void ClearPoints() override;

private:
    bool DisableSupervisor(ModeController& modes);
    void Detach();

    std::unique_ptr<comm::PVTSpooler> spooler_;
};

}  // namespace jov::motion::host::control
