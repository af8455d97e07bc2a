#pragma once

#include "framework/editors/TransferEditor.h"
#include "model/control/Biquad.h"

#include <cstdint>
#include <memory>

namespace jov::motion::analysis::drive {
class BiQuadCalculatorBase;
}
namespace jov::motion::drive::model {
class CommandConfiguration;
}

namespace jov::setup::qor {

// Edits one biquad stage of a command configuration (0 or 1): where the stage sits in the
// signal chain, its design (low-pass or notch from a frequency and Q, or custom coefficients) and
// the six coefficients. A stage whose location is "Disabled" may instead show one of the drive's
// two dedicated current filters (the current-monitor and the redundant-current filter); which
// stage shows which is shared by every editor of the session, so that at most one stage owns each.
class BiquadEditor : public mfcext::mvc::TransferEditor {
public:
    enum Param : int {
        Location = 0,
        K = 1,
        B0 = 2,
        B1 = 3,
        B2 = 4,
        A1 = 5,
        A2 = 6,
        Type = 7,
        Frequency = 8,
        Q = 9,
    };
    // Location values; 7 and 8 are never stored as a stage location.
    enum LocationValue : int {
        Disabled = 0,
        VelocityFeedback = 1,
        PositionFeedback = 2,
        CommandSource = 3,
        CurrentCommand = 4,
        VelocityCommand = 5,
        CurrentMonitor = 7,
        RedundantCurrent = 8,
    };
    enum FilterType : std::uint32_t { None = 0, LowPass = 1, Notch = 2, Custom = 3 };
    // A pending-assignment value and an owner entry that name no stage.
    static constexpr int kNoStage = 8;

    explicit BiquadEditor(mfcext::mvc::IFormSession& session);
    ~BiquadEditor() override;

    // Makes sure the drive configuration, the filter stages and (when the drive has them) the
    // current filters are loaded.
    bool initialize() override;
    // Loads stage `stage` of configuration `configuration`; std::invalid_argument "Invalid Biquad
    // filter assignment." for a stage the drive model does not have.
    void select(int configuration, int stage);
    bool apply() override;
    void revertChanges() override;
    bool isValid() override;
    void collectGroups(std::vector<int>& groups) override;

    bool getLabel(int id, QString& text) override;
    bool getEnumEntries(int id, EnumEntries& entries) override;
    bool getEnumParam(int id, int& value) override;
    bool acceptEnumParam(int id, int value) override;
    // Coefficients (K to A2) of the stage shown; Frequency and Q of its design.
    bool getDoubleParam(int id, double& value) override;
    bool acceptDoubleParam(int id, double value) override;
    int GetTransferIndex(int id) override;
    // The coefficients are values of the stage's configuration object.
    int GetParamObjectId(int id) override;
    int GetParamFieldId(int id) override;

    // A design value (Frequency or Q) into the calculator and the working copy; false without a
    // calculator or for another id. The calculator's std::invalid_argument passes through.
    bool setDesign(int id, double value);
    // The calculator's coefficients (the pass-through set without one) through acceptDoubleParam;
    // true when all were accepted.
    bool pushCoefficients();

    std::uint32_t type() const { return working_.type; }
    double frequency() const { return working_.frequency; }
    double q() const { return working_.q; }
    // The Nyquist frequency of the design calculator; 0 without one.
    double nyquistFrequency() const;
    // The rate (Hz) at which the drive runs the stage where it sits.
    double sampleRate() const;
    int stage() const { return stage_; }
    int configurationIndex() const { return configuration_; }
    // The drive has the current-monitor filter, the redundant-current filter.
    bool hasMonitorFilter() const;
    bool hasRedundantFilter() const;

    // Forgets which stages show the dedicated filters (a session was connected or loaded).
    static void ResetSelection();
    // The stages that show the current-monitor and the redundant-current filter (kNoStage: none).
    static int PendingMonitorStage();
    static int PendingRedundantStage();

private:
    struct WorkingStage {
        motion::drive::model::BiquadCoefficients coefficients;
        std::uint32_t type = None;
        double frequency = 1.0;
        double q = motion::drive::model::BiquadStage::kDefaultQ;
    };
    // 0 the current-monitor filter, 1 the redundant-current filter.
    enum Dedicated : int { Monitor = 0, Redundant = 1 };

    motion::drive::model::CommandConfiguration* Configuration() const;
    motion::drive::model::BiquadStage* DedicatedRecord(int which) const;
    // Which dedicated filter the stage shows; -1 for none.
    int ShownDedicated() const;
    bool TakeDedicated(int which);
    void LoadFrom(const motion::drive::model::BiquadStage& stage);
    void RebuildCalculator();
    void WriteWorkingToModel();
    int ObjectOf(int which) const;
    int ProtocolIndex() const;

    int configuration_ = 0;
    int stage_ = 0;
    WorkingStage working_;
    std::unique_ptr<motion::analysis::drive::BiQuadCalculatorBase> calculator_;
    bool assignmentChanged_ = false;
};

}  // namespace jov::setup::qor
