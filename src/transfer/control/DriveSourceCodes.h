#pragma once

#include "model/control/ControlSource.h"

namespace jov::motion::drive::config {
class ConfigVersion;
}

namespace jov::motion::drive::model {
class DriveModel;
}

namespace jov::motion::drive::transfer::control {

// The drive's numbers for the sources of its configuration (the source codes of the control
// configuration object) and the sources they stand for. One table serves every slot; the slot
// decides some codes. Decoding a code also records what it says of the drive: the kind of
// feedback device on a port, and whether the PWM input runs in its second form (option 6).
class DriveSourceCodes {
public:
    // Codes with a fixed meaning.
    static constexpr int kNone = 0;
    static constexpr int kPwmInput = 16;
    static constexpr int kPwmInputAlternate = 17;
    static constexpr int kStepAndDirection = 18;
    static constexpr int kAnalogInputFirst = 20;
    static constexpr int kInterfaceInputFirst = 24;
    static constexpr int kHostController = 28;
    static constexpr int kHallSensors = 29;
    // The code of a source no code stands for.
    static constexpr int kNoCode = 255;
    // The drive option whose bit runs the PWM input in its second form.
    static constexpr int kPwmAlternateOption = 6;

    // Works on the given copy of the drive model; the version tells the serial-encoder kind.
    DriveSourceCodes(model::DriveModel& model, const config::ConfigVersion* version) : model_(model), version_(version)
    {}

    // Sets source to what code stands for; code 29 (Hall sensors) takes hallNumber as its number,
    // code 16 keeps the source's number, and a code without meaning here becomes an unknown code
    // that gives the same code back.
    void SourceFromCode(int code, model::control::ControlSource& source, int hallNumber);
    // The code of the source in the drive-level slot (feedback devices depend on the slot).
    int CodeFromSource(const model::control::ControlSource& source, int slot) const;

private:
    void SetPortFeedback(int port, int deviceType, int detail);

    model::DriveModel& model_;
    const config::ConfigVersion* version_;
};

}  // namespace jov::motion::drive::transfer::control
