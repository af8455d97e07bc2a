#pragma once

#include "control/commanders/commutation/CommutationCommander.h"

#include <memory>

namespace jov::motion::drive::model::status {
class Waveform;
}

namespace jov::motion::host::control {

// Manual commutation: the engineer steps and sweeps the field by hand and
// holds the rotor at the angle found. On drives without a commutation
// commander the commander keeps its own copy of the waveform it last gave
// the drive, so that a move continues from the present angle.
class ManualCommCommander : public CommutationCommander {
public:
    explicit ManualCommCommander(DriveController* controller);
    ~ManualCommCommander() override;

    bool Restore() override;
    double GetTracePeriod() const override { return GetSweepPeriod() / 360.0; }
    bool SetAngle(double degrees) override;
    bool SweepAngleDown() override { return Sweep(true); }
    bool SweepAngleUp() override { return Sweep(false); }
    void SetCommutationCurrent(double amperes) override;

    // Holds the rotor at the angle found: the field stays there and the
    // commander's motion ends.
    bool HoldAtAngle(double degrees);
    bool SetSweepPeriod(double seconds);
    // One electrical turn from the present angle: up (false) or down (true).
    bool MoveOneCycle(bool down);
    void SyncWaveformCopy();

    const drive::model::status::Waveform* GetWaveformCopy() const { return copy_.get(); }

private:
    bool UsesWaveform() const { return protocolIndex_ <= kLastClassicProtocol; }
    bool Sweep(bool down);

    int protocolIndex_;
    bool lastDown_ = false;
    std::unique_ptr<drive::model::status::Waveform> copy_;
};

}  // namespace jov::motion::host::control
