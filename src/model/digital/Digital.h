#pragma once

#include "model/digital/Functionality.h"
#include "model/digital/ProgLimitSwitch.h"
#include "model/digital/Registers.h"
#include "model/digital/SignalSet.h"

namespace jov::motion::drive::model {

// The digital part of a drive model: what describes the control board and its firmware — the
// signal set, the firmware functionality, the programmable limit switch and the registers.
class Digital {
public:
    Digital() = default;
    Digital(const Digital&) = delete;
    Digital& operator=(const Digital& other);
    bool operator==(const Digital& other) const;

    SignalSet& GetSignalSet() { return signalSet_; }
    const SignalSet& GetSignalSet() const { return signalSet_; }
    Functionality& GetFunctionality() { return functionality_; }
    const Functionality& GetFunctionality() const { return functionality_; }
    ProgLimitSwitch& GetLimitSwitches() { return limitSwitches_; }
    const ProgLimitSwitch& GetLimitSwitches() const { return limitSwitches_; }
    digital::Registers& GetRegisters() { return registers_; }
    const digital::Registers& GetRegisters() const { return registers_; }

private:
    SignalSet signalSet_;
    Functionality functionality_;
    ProgLimitSwitch limitSwitches_;
    digital::Registers registers_;
};

}  // namespace jov::motion::drive::model
