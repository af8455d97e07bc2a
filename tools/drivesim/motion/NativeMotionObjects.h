#pragma once

#include "drivesim/ObjectStoreDecorator.h"
#include "drivesim/motion/ServoLoops.h"

#include <optional>

namespace jov::motion::drivesim {

class CatalogueDictionary;
class DriveMotion;
class SimulatorLog;

// The drive's own objects of a drive that moves, as its dictionary holds
// them: the loops run with the gains of the current-loop, velocity-loop and
// position-loop objects and the current limits object, within the velocity
// and position limits and with the peak current's hold and foldback times
// (whenever one of them is written or the configuration restored, so a written
// gain or limit changes the response at once); the amplifier control's disable and stop bits switch the
// bridge and stop the motor; the status word reports the bridge and the power
// bridge's state the DC bus voltage, the position loop's state the measured
// position. Gains no
// drive can run give a parameter fault and are not taken.
class NativeMotionObjects : public ObjectStoreDecorator {
public:
    NativeMotionObjects(IObjectStore& next, CatalogueDictionary& dictionary, DriveMotion& motion, SimulatorLog& log);

    // Gains tuned for the motor (TunedGains) into the dictionary, with the
    // commutation offset that matches the motor: a drive from the factory.
    // Versions without the loop objects keep their values.
    static void WriteFactorySettings(CatalogueDictionary& dictionary, const SimulationSettings& settings);
    // The gains the dictionary holds, or none when its version lacks the loop objects.
    static std::optional<LoopGains> ReadGains(CatalogueDictionary& dictionary);

    StoreResult Read(ObjectAddress address, std::vector<std::uint8_t>& value) override;
    StoreResult Write(ObjectAddress address, std::span<const std::uint8_t> data) override;

    // The bridge on, as a host enables it through the amplifier control: its disable and stop
    // bits clear, the drive's other bits as they are.
    void SwitchBridgeOn();

private:
    void LoadSettings();
    void ApplyAmplifierControl();
    void ReportStatus();
    // The power bridge's state reports the DC bus the drive runs on.
    void ReportBusVoltage();
    // The position loop's state reports where the motor stands.
    void ReportPosition();
    // The velocity-loop state: the measured velocity (parameters 0 and 1) in counts per velocity-loop cycle.
    void ReportVelocity();
    // The current-loop state: the measured current and the phase currents.
    void ReportCurrent();

    CatalogueDictionary& dictionary_;
    DriveMotion& motion_;
    SimulatorLog& log_;
    // As the status last reported them (under the dictionary's lock).
    bool foldedBack_ = false;
    bool zeroVelocity_ = false;
    bool atCommand_ = false;
    bool atHome_ = false;
    bool gainSet1_ = false;  // the gain set the loops run with is set 1
    // The host's enable as its last amplifier control asked for it (the disable bit clear); the
    // drive starts disabled.
    bool hostEnabled_ = false;
};

}  // namespace jov::motion::drivesim
