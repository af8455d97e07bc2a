#pragma once

#include "drivesim/ObjectStoreDecorator.h"

#include <cstdint>
#include <optional>

namespace jov::motion::drive::config {
class CacheEditor;
}

namespace jov::motion::drivesim {

class CatalogueDictionary;
class DriveMotion;

// The drive's operating-mode supervisors as a host switches them through its
// dictionary: the mode configuration it writes (0x20D1) and the mode state it
// reads back (0x20D3), the waveform generator (0x20C0) that the test
// supervisors put on one loop, homing (the homing bit of the amplifier
// control with the homing configuration) and jogging (the jog direction and
// speed selection of the amplifier control with the jogging configuration),
// and the status bits that tell a host they are busy.
class SupervisorObjects : public ObjectStoreDecorator {
public:
    // The supervisors' codes in the mode configuration.
    static constexpr std::uint16_t kTestMode = 1;
    static constexpr std::uint16_t kOpenLoopTestMode = 13;
    static constexpr std::uint16_t kAngleTestMode = 14;
    static constexpr std::uint16_t kHomingMode = 16;
    static constexpr std::uint16_t kJogMode = 18;

    SupervisorObjects(IObjectStore& next, CatalogueDictionary& dictionary, DriveMotion& motion);

    StoreResult Read(ObjectAddress address, std::vector<std::uint8_t>& value) override;
    StoreResult Write(ObjectAddress address, std::span<const std::uint8_t> data) override;

    // The state a host leaves the drive in when it switched the motion engine on and went:
    // command configuration 0 and the mode configuration over the position loop around the
    // velocity loop, the engine's supervisor enabled (bit 4 of the amplifier control), the motor
    // held where it stands. The bridge is the native objects' (NativeMotionObjects::SwitchBridgeOn).
    void LeaveMotionEngineOn();

private:
    // The waveform generator's settings as the host writes them (0x20C0 from protocol index 9).
    struct WaveWords {
        std::uint16_t type = 0;
        std::uint16_t symmetry = 0;
        std::int32_t amplitude = 0;
        double offset = 0;
        std::uint32_t period = 0;
    };
    // The settings the dictionary holds; none before protocol index 9 (another layout).
    std::optional<WaveWords> ReadWaveWords();

    // The mode word and code of the mode configuration, as the host wrote them.
    void ReadModeConfiguration(drive::config::CacheEditor& editor);
    void ApplyModeConfiguration();
    // The open-loop test supervisor runs the current-loop tests (0x20C1).
    void SelectOpenLoopTest();
    void ConfigureWaveform();
    // A host writes the waveform's settings one sub-index at a time: the drive takes a new wave
    // only once each of them has been written (TakesWholeWave), and starts it at its beginning.
    bool TakesWholeWave(ObjectAddress address);
    void ApplyAmplifierControl(bool controlWritten, bool jogWritten);
    // `restart`: a wave just taken starts at its beginning also when the generator ran already.
    void StartWaveformWhenDue(bool restart = false);
    void ReportState();

    CatalogueDictionary& dictionary_;
    DriveMotion& motion_;
    std::uint16_t modeCode_ = 0;
    std::uint16_t modeWord_ = 0;
    // A homing bit written set starts homing once a supervisor session: again
    // after the bit was written clear or the mode configuration rewritten.
    bool homingStarted_ = false;
    // The mode state names the engine's supervisor while the engine is on, the configuration's
    // mode once it is off.
    bool engineReported_ = false;
    // The waveform settings as the generator runs them (the dictionary holds what was written
    // since: a wave still being written); none until a host writes a whole wave, when the
    // generator runs what the drive started with.
    std::optional<WaveWords> takenWave_;
    // The settings written since the wave was last taken (a bit a sub-index, 1 to 5), and the
    // sub-index written last.
    unsigned waveWritten_ = 0;
    int lastWaveSubIndex_ = 0;
};

}  // namespace jov::motion::drivesim
