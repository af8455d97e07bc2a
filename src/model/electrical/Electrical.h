#pragma once

#include "model/devices/DeviceSet.h"
#include "model/electrical/Commutation.h"
#include "model/electrical/HardwareRecords.h"
#include "model/electrical/Motor.h"
#include "model/electrical/PowerBoard.h"

#include <memory>

namespace jov::motion::drive::model {

// The electrical part of a drive model: the motor's commutation (none until one is set), the
// drive's devices, the motor, the power board and the servo timing.
class Electrical {
public:
    Electrical();
    Electrical(const Electrical&) = delete;
    virtual ~Electrical();
    // Commutation (as a new object of the other's type), devices, motor, power board and servo
    // timing.
    virtual void Assign(const Electrical& other);
    // Devices, motor, power board and servo timing; the commutation takes no part.
    virtual bool Equals(const Electrical& other) const;

    electrical::Commutation* GetCommutation() { return commutation_.get(); }
    const electrical::Commutation* GetCommutation() const { return commutation_.get(); }
    // Holds a copy of the given commutation (none for null).
    void SetCommutation(const electrical::Commutation* commutation);
    DeviceSet& GetDeviceSet() { return devices_; }
    const DeviceSet& GetDeviceSet() const { return devices_; }
    electrical::Motor& GetMotor() { return motor_; }
    const electrical::Motor& GetMotor() const { return motor_; }
    electrical::PowerBoard& GetPowerBoard() { return powerBoard_; }
    const electrical::PowerBoard& GetPowerBoard() const { return powerBoard_; }
    ServoTiming& GetServoTiming() { return servoTiming_; }
    const ServoTiming& GetServoTiming() const { return servoTiming_; }

    // Installs a copy of the feedback device at the drive level, removing the device of the
    // encoder source it replaces (encoder 0 for a device on signal number 0, else encoder 1).
    void SetFeedbackDevice(const Device& device);

private:
    std::unique_ptr<electrical::Commutation> commutation_;
    DeviceSet devices_;
    electrical::Motor motor_;
    electrical::PowerBoard powerBoard_;
    ServoTiming servoTiming_;
};

}  // namespace jov::motion::drive::model
