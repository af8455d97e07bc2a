#pragma once

#include "framework/editors/TransferEditor.h"

#include <cstdint>

namespace jov::motion::drive::model::status {
class Waveform;
}
namespace jov::motion::drive::model {
class CommandConfiguration;
}

namespace jov::setup::qor {

// The waveform generator's settings: which loop the test signal drives, its shape, frequency,
// amplitude, offset and duty cycle. The wave lives in the working model copy from the first target
// other than "Not Connected" until "Not Connected" is chosen again; without it every value is
// refused. Amplitude and offset are shown in the user's position or velocity units when the wave
// drives a position or velocity.
class WaveFormGeneratorEditor : public mfcext::mvc::TransferEditor {
public:
    enum Param : int { Target = 0, Type = 1, Frequency = 2, Amplitude = 3, Offset = 4, DutyCycle = 5 };
    // Target choices; the wave's target is the choice minus one.
    enum TargetChoice : int {
        NotConnected = 0,
        CurrentLoop = 1,
        VelocityLoop = 2,
        PositionLoop = 3,
        CommandLimiter = 4,
        FluxReference = 6,
    };
    static constexpr double kLowestFrequency = 0.061;
    static constexpr double kHighestFrequency = 999.3935;
    static constexpr const char* kNotActivated = "WaveForm Generator is not activated: select Target!";

    explicit WaveFormGeneratorEditor(mfcext::mvc::IFormSession& session);

    bool initialize() override;
    // Writes the wave (with its shape values derived from the duty cycle) to the drive; true
    // without a wave.
    bool apply() override;
    int GetTransferIndex(int /*id*/) override;
    void collectGroups(std::vector<int>& /*groups*/) override {}
    void markSessionPending() override {}
    bool isValid() override;
    bool getLabel(int id, QString& text) override;
    bool getDoubleParam(int id, double& value) override;
    bool getEnumParam(int id, int& value) override;
    bool acceptDoubleParam(int id, double value) override;
    bool acceptEnumParam(int id, int value) override;
    bool getEnumEntries(int id, EnumEntries& entries) override;
    double toDisplayUnits(int id, double value) override;
    double fromDisplayUnits(int id, double value) override;
    void syncTransfer();

    // The command configuration (0 or 1) the drive runs: it decides the targets offered and the
    // units; anything else counts as 0.
    void setConfigurationIndex(std::int32_t index) { configurationIndex_ = (index == 1) ? 1 : 0; }
    std::int32_t configurationIndex() const { return configurationIndex_; }
    motion::drive::model::status::Waveform* waveform() const;
    std::int32_t signalType() const { return signalType_; }
    bool isPositionTarget() const;
    bool isVelocityTarget() const;
    // The operating mode of the configuration in force; 0 without a drive model.
    std::int32_t operatingMode() const;
    // The user's unit of the wave's amplitude and offset: position, velocity, "Amps", or empty.
    QString amplitudeUnit() const;
    // The measured position in the user's units, read from the drive.
    double measuredPositionInUserUnits() const;

private:
    const motion::drive::model::CommandConfiguration* configuration() const;
    bool validate(int id, double value);
    // Base units a drive count of set 0 or 1 stands for (1 without a calibration or working units).
    double countScale(int set) const;

    std::int32_t configurationIndex_ = 0;
    std::int32_t signalType_ = 4;
};

}  // namespace jov::setup::qor
