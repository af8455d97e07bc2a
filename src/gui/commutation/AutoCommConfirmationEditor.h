#pragma once

#include "framework/editors/TransferEditor.h"
#include "model/status/Events.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

namespace jov::motion::host::control {
class AutoCommCommander;
class MotionEngineCommander;
class PhaseDetectCommander;
}  // namespace jov::motion::host::control
namespace jov::motion::drive::model {
class Device_Feedback;
class Device_Simple_CommutationSensor;
namespace electrical {
class Commutation;
}
}  // namespace jov::motion::drive::model

namespace jov::setup::qor {

// The editor behind the "AutoComm" form: the drive's present feedback, Hall and commutation
// settings as the form shows them beside what a run found, the confirmed values into the working
// model, and the writes of the groups they belong to. The run's measured edges are handed in
// before Apply. User-interface thread only.
class AutoCommutationConfirmationEditor : public mfcext::mvc::TransferEditor {
public:
    enum Param : int {
        kMotorEncoder = 0,
        kAutoMotorEncoder = 1,
        kIndex = 2,
        kAutoIndex = 3,
        kResolution = 4,
        kAutoResolution = 5,
        kResolutionUnits = 6,
        kPolarityText = 7,
        kPolarity = 8,
        kHalls = 9,
        kAutoHalls = 10,
        kHallAngleText = 11,
        kHallAngle = 12,
        kTypeText = 13,
        kType = 14,
        kSyncText = 15,
        kSync = 16,
        kReacquire = 18,
    };
    // How long Apply waits before it checks the feedback sensor of an absolute encoder, and the
    // pause before each try to clear the sensor's error.
    using Pause = std::function<void(std::chrono::milliseconds)>;
    static constexpr int kClearingAttempts = 4;

    explicit AutoCommutationConfirmationEditor(mfcext::mvc::IFormSession& session);
    ~AutoCommutationConfirmationEditor() override;

    bool initialize() override;
    // Motor, feedback, drive configuration, position and velocity loop, pole-phase source and
    // commutation, every one even after a failure; false when any failed, or when the sensor
    // error of an absolute encoder stays set.
    bool apply() override;
    bool discardChanges() override;
    void collectGroups(std::vector<int>&) override {}
    void markSessionPending() override {}
    int GetTransferIndex(int id) override;
    bool getEnumEntries(int id, EnumEntries& entries) override;
    bool getEnumParam(int id, int& value) override;
    bool acceptEnumParam(int id, int value) override;
    bool getIntParam(int id, int& value) override;
    bool acceptIntParam(int id, int value) override;
    bool getStringParam(int id, QString& text) override;

    // The run's findings, in counts of the encoder.
    void SetIndexEdges(double first, double second) { indexEdges_ = {first, second}; }
    void SetHallEdges(double first, double second) { hallEdges_ = {first, second}; }
    void SetCountsPerRevolution(int counts) { countsPerRevolution_ = counts; }
    void SetNtzWiringPolarity(int polarity) { ntzWiringPolarity_ = polarity; }
    void SetNtzOffset(double degrees) { ntzOffset_ = degrees; }

    // The Hall mask and the angles (degrees) of each state into the Hall sensor; the loops'
    // feedback directions from the encoder's; the commander lets the drive go.
    void ApplyHallResult(bool reversed, bool positive, int hallMask, const std::array<double, 8>& degrees);
    // Reads the drive's events; clears the feedback sensor error up to four times while it stays.
    bool ClearFeedbackSensorError();
    bool IsFeedbackSensorError() const;
    // An event as the drive's copy of the model holds it, copied under the transfer set's lock;
    // none without the model.
    std::optional<motion::drive::model::EventEntry> AppliedEvent(std::size_t event) const;
    bool IsQuickStopActive() const;
    bool IsPhaseDetectDone() const;
    bool IsPhaseDetectFault() const;
    bool RefreshEvents();
    void SetCommutationSensorSource(bool on);
    void SetEncoderIndexUse(bool use);
    void SetCommutationPolarity(int polarity);
    void SetHallMethod(int method);
    void ApplyCommutationType(int type);

    motion::host::control::AutoCommCommander& GetAutoCommCommander();
    motion::host::control::MotionEngineCommander& GetMotionEngineCommander();
    motion::host::control::PhaseDetectCommander& GetPhaseDetectCommander();

    motion::drive::model::Device_Feedback* GetFeedbackDevice() const;
    motion::drive::model::Device_Simple_CommutationSensor* GetHallSensor() const;
    motion::drive::model::electrical::Commutation* GetCommutation() const;
    bool IsLinear() const;
    bool IsStepper() const;
    bool IsBrushlessOrStepper() const;
    bool IsDigitalAbsolute() const;
    bool IsIncrementalEncoder() const;
    double PolePairs() const;
    // Tests do not wait out the drive's real pauses.
    void SetPause(Pause pause) { pause_ = std::move(pause); }

private:
    bool IsSourceOfKind(int slot, int kind) const;
    bool HallSourceSelected() const;
    int RegistrationChoice() const;

    std::unique_ptr<motion::host::control::AutoCommCommander> autoComm_;
    std::unique_ptr<motion::host::control::MotionEngineCommander> motionEngine_;
    std::unique_ptr<motion::host::control::PhaseDetectCommander> phaseDetect_;
    std::array<double, 2> indexEdges_{-1, -1};
    std::array<double, 2> hallEdges_{-1, -1};
    int countsPerRevolution_ = 0;
    int ntzWiringPolarity_ = 1;
    double ntzOffset_ = 0;
    Pause pause_;
};

}  // namespace jov::setup::qor
