#pragma once

#include "transfer/control/ControlTransfer.h"

namespace jov::motion::drive::model {
struct StartupOptions;
}

namespace jov::motion::drive::transfer::control {

// What the drive does at power-up (object 42): the start-up sequence flags, phase detection,
// the real-time trigger (protocol index 17 on) and crash-stop detection (index 23 on). The words
// are edited field by field and always sent as a whole object.
class StartupOptionsTransfer : public ControlTransfer {
public:
    static constexpr int kPowerUpObject = 42;
    static constexpr int kSequenceParameter = 0;
    static constexpr int kPhaseDetectParameter = 1;
    static constexpr int kRealtimeTriggerParameter = 2;
    static constexpr int kCrashStopParameter = 3;
    static constexpr int kFirstRealtimeTriggerVersion = 17;
    static constexpr int kFirstCrashStopVersion = 23;

    StartupOptionsTransfer(DriveController* drive, ITransferHost* host);

    bool ToCache(bool writeEachParameter, bool wait) override;
    bool FromCache(int model) override;
    bool Exchange(bool wait) override;
    void Sync() override;

private:
    model::StartupOptions& Options(int copy) const;
    bool ReadField(int parameter, unsigned field, unsigned short& value) const;
    void WriteField(int parameter, unsigned field, unsigned short value);
};

}  // namespace jov::motion::drive::transfer::control
