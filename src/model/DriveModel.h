#pragma once

#include "config/units/UnitExpression.h"
#include "model/control/Control.h"
#include "model/devices/AnalogFeedbackDevices.h"
#include "model/devices/DeviceSet.h"
#include "model/digital/Digital.h"
#include "model/electrical/Calibration.h"
#include "model/electrical/Electrical.h"
#include "model/motion/Motion.h"
#include "model/protocol/Protocol.h"
#include "model/status/Status.h"
#include "model/units/AxisUnits.h"
#include "model/units/WorkingUnits.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace jov::motion::drive::config {
class ConfigVersion;
}

namespace jov::motion::drive::model {

// The drive's name and firmware name as the user keeps them in the drive.
struct UserParameters {
    std::string driveName;
    std::string firmwareName;

    bool operator==(const UserParameters& other) const = default;
};

// Room for two four-quantity axis-unit sets and a unit; nothing creates the sets yet.
class AxisUnitsSelection {
public:
    static constexpr int kAxisCount = 2;

    AxisUnitsSelection();
    AxisUnitsSelection(const AxisUnitsSelection& other) { *this = other; }
    AxisUnitsSelection& operator=(const AxisUnitsSelection& other);
    bool operator==(const AxisUnitsSelection& other) const;

    // Replaces set n (0 or 1) by a new one for the axis kind and returns it.
    AxisUnits& CreateAxisUnits(int n, std::int32_t linear);
    // Null when absent (or n is not 0 or 1).
    AxisUnits* GetAxisUnits(int n);
    const config::UnitExpression& GetUnit() const { return unit_; }
    void SetUnit(const config::UnitExpression& unit) { unit_ = unit; }

private:
    config::UnitExpression unit_;
    std::array<std::unique_ptr<AxisUnits>, kAxisCount> axes_;
};

// The application part: user parameters and the user's units. Copy and equality cover the user
// parameters and the working units, not the axis units.
class Application {
public:
    Application() = default;
    Application(const Application&) = delete;
    Application& operator=(const Application& other);
    bool operator==(const Application& other) const;

    UserParameters userParameters;
    AxisUnitsSelection axisUnits;
    WorkingUnitsSelection workingUnits;
};

// The in-memory model of one drive: seven parts, copied deeply by assignment. Each drive has two
// in the registry (DriveModelRegistry.h): slot 0 mirrors the parameter cache, slot 1 is what
// forms and procedures change. A model may also stand alone as a backup of a working copy.
//
// Models take no lock; the procedure that owns a drive and the user-interface thread take turns.
class DriveModel {
public:
    // Configuration index of the drive-level sources in the look-ups below.
    static constexpr std::int32_t kDriveLevel = 2;

    DriveModel() = default;
    DriveModel(const DriveModel&) = delete;
    // Every part; the two feedback calibrations stay as they are.
    DriveModel& operator=(const DriveModel& other);
    // Every part by its own equality (the electrical part's leaves out the commutation).
    bool operator==(const DriveModel& other) const;

    Application& GetApplication() { return application_; }
    const Application& GetApplication() const { return application_; }
    Control& GetControl() { return control_; }
    const Control& GetControl() const { return control_; }
    Digital& GetDigital() { return digital_; }
    const Digital& GetDigital() const { return digital_; }
    Electrical& GetElectrical() { return electrical_; }
    const Electrical& GetElectrical() const { return electrical_; }
    Motion& GetMotion() { return motion_; }
    const Motion& GetMotion() const { return motion_; }
    Protocol& GetProtocol() { return protocol_; }
    const Protocol& GetProtocol() const { return protocol_; }
    Status& GetStatus() { return status_; }
    const Status& GetStatus() const { return status_; }

    // The device serving source slot n of configuration c (0, 1, or kDriveLevel); null when none.
    Device* GetDevice(int n, std::int32_t c) const;
    // The quantity code of configuration c's command source; throws std::runtime_error "Internal
    // software error" for a configuration other than 0 or 1.
    std::int32_t GetSourceKind(std::int32_t c) const;
    // The linear calibration of the device behind the source; null when none.
    electrical::Calibration_Linear* GetSourceCalibration(int n, std::int32_t c) const;
    // That calibration applied to 1.0, in base units; 1.0 without one.
    double GetSourceScale(int n, std::int32_t c) const;
    // The calibration of the feedback source of configuration c's controlled quantity; an
    // interface input gets a calibration of the model's own, made on first need.
    electrical::Calibration_Linear* GetFeedbackCalibration(std::int32_t c);
    // Gives the calibration the input unit and the feedback calibration's output unit, and, with
    // a sensor, installs it there (the sensor takes it). False, and nothing changed, when the
    // configuration has no feedback calibration.
    bool SetFeedbackCalibration(std::int32_t c, electrical::Sensor* sensor,
                                std::unique_ptr<electrical::Calibration_Linear>& calibration,
                                const config::UnitExpression& inputUnit);

    // Binds the signal of the signal set: as a candidate with `add`, else as primary signal.
    void AttachSignal(Device& device, std::int32_t kind, std::int32_t number, bool add) const;
    // Removes from the list, for each signal of the device, the first entry of that kind and
    // number.
    static void RemoveDeviceSignals(std::vector<const digital::ControlSignal*>& signals, Device& device);
    static void UnbindSignals(std::vector<const digital::ControlSignal*>& signals, std::int32_t kind);
    // False when the board lacks the signal; else true when no device uses it, the conflicting
    // signals appended to the list.
    bool IsSignalFree(std::int32_t kind, std::int32_t number,
                      std::vector<const digital::ControlSignal*>& conflicts) const;
    // Another kind of device uses one of the device's signals.
    bool HasSignalConflict(Device& device) const;

private:
    const control::ControlSource* SourceOf(int n, std::int32_t c) const;

    Application application_;
    Control control_;
    Digital digital_;
    Electrical electrical_;
    Motion motion_;
    Protocol protocol_;
    Status status_;
    std::unique_ptr<electrical::Calibration_Linear> feedbackCalibrationA_;  // drive-level sources 3 and 5
    std::unique_ptr<electrical::Calibration_Linear> feedbackCalibrationB_;  // drive-level source 4
};

// Creates the analog-feedback device of the subtype on analog input `number` and appends it to
// the drive-level devices (nothing is replaced). Throws for an unknown subtype.
Device_AnalogFeedback& CreateAnalogFeedbackDevice(DriveModel& model, std::int32_t subtype, std::int32_t number,
                                                  const config::ConfigVersion* version);
void RemoveAnalogFeedbackDevice(DriveModel& model, const Device* device);
// The drive-level analog-feedback device of the subtype on analog input `number`; null when none.
Device* FindDeviceEntry(const DriveModel& model, std::int32_t subtype, std::int32_t number);

}  // namespace jov::motion::drive::model
