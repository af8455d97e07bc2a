#pragma once

#include "framework/editors/TransferEditor.h"

#include <memory>

namespace jov::motion::host::control {
class AbsNTZCommander;
class PhaseDetectCommander;
}  // namespace jov::motion::host::control

namespace jov::setup::qor {

// The settings of the motor diagnostics: holding current (kept by the commander that applies
// it), holding time and commanded phase angle. A value entered never marks the form modified:
// nothing of it is written to the drive's configuration.
class MotorDiagnosticsEditor : public mfcext::mvc::TransferEditor {
public:
    enum Param : int { kHoldingCurrent = 0, kHoldingTime = 1, kPhaseAngle = 2 };

    explicit MotorDiagnosticsEditor(mfcext::mvc::IFormSession& session);
    ~MotorDiagnosticsEditor() override;

    bool initialize() override;
    // The waveform the commutation run replaced, back into the drive.
    bool apply() override;
    bool isValid() override;
    bool isDeferred(int id) override { return id >= kHoldingCurrent && id <= kPhaseAngle; }
    bool discardChanges() override;
    void collectGroups(std::vector<int>&) override {}
    void markSessionPending() override {}
    int GetTransferIndex(int) override;
    int GetParamClassId(int) override { return kNoClass; }
    bool getLabel(int id, QString& text) override;
    bool getDoubleParam(int id, double& value) override;
    bool getIntParam(int id, int& value) override;
    bool acceptDoubleParam(int id, double value) override;
    bool acceptIntParam(int id, int value) override;

    motion::host::control::AbsNTZCommander& GetAbsNTZCommander();
    motion::host::control::PhaseDetectCommander& GetPhaseDetectCommander();
    void ReloadWaveform();
    // The drive's peak current rating, rounded to whole amperes: the most the hold may use.
    double MaxHoldingCurrent() const;

private:
    // Stores a value within its range (the range message otherwise).
    bool Store(int id, double value);

    std::unique_ptr<motion::host::control::AbsNTZCommander> commander_;
    std::unique_ptr<motion::host::control::PhaseDetectCommander> phaseDetect_;
    double phaseAngle_ = 0.0;
    double holdingTime_ = 5.0;
};

}  // namespace jov::setup::qor
