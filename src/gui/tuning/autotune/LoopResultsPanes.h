#pragma once

#include "gui/tuning/autotune/AutoTuneResultsPane.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace jov::setup::qor {

class CurrentLoopEditor;
class LoopGainEditor;
class PositionLoopEditor;
class VelocityLoopEditor;

// What the four loop panes share: the loop's gain editor (which writes the gains the page
// applies), the gains found when the pane was made (given back to the drive when the page closes
// without a successful Apply), and the confirmation texts.
class LoopResultsPane : public AutoTuneResultsPaneBase {
    Q_OBJECT
public:
    ~LoopResultsPane() override;

    QString GetIdentifyText() const override { return identifyText_; }
    QString GetAutoTuneText() const override { return autoTuneText_; }
    QString GetStepText() const override { return stepText_; }
    QString GetSweepText() const override { return sweepText_; }
    QString GetOvershootUnits() const override { return signalTexts_[MeasuredUnits]; }
    SignalTexts GetSignalTexts() const override { return signalTexts_; }
    double GetMaxFrequencyLimit() const override { return maxFrequencyLimit_; }
    double GetMinFrequencyLimit() const override { return minFrequencyLimit_; }
    double GetMaxKp() const override;
    double GetMaxKi() const override;
    double GetMaxKd() const override;
    QString LimitsRefusal() const override;
    void ReloadDriveData() override;

    bool applied() const { return applied_; }
    LoopGainEditor& editor() const { return *editor_; }
    // The drive's protocol version index (-1 without a drive).
    int protocolIndex() const;

protected:
    LoopResultsPane(int loopKey, mfcext::mvc::IFormSession& session, double minimumFrequency, double maximumFrequency,
                    std::unique_ptr<LoopGainEditor> editor, QWidget* parent);

    // The record's gains into the editor, then the editor's groups (and `extraGroups` first) to
    // the drive, waiting off the user-interface thread; `store` puts the gains into the model.
    // AutoTuneException "Failed to apply changes." (5), or `refusal`, when the drive refuses.
    void StoreGains(const std::function<void()>& store, const std::vector<int>& extraGroups, const char* refusal);
    // The gains found when the pane was made, back into the editor and to the drive.
    void RestoreFoundGains();
    motion::host::AutoTune::AutoTuneTestSettings TestSettings() const;
    // Drive position or velocity unit per user unit (unit set 0 or 1).
    double UnitFactor(int set) const;
    // The user's name of the unit set's unit.
    QString UnitName(int set) const;
    // The velocity step of the velocity loop: a tenth of the positive velocity limit.
    double VelocityStep() const;
    // Half an electrical cycle in user position units: the position loops' closed-loop step.
    double HalfElectricalCycle() const;
    // The closed loop of the record kept for the inner loop; AutoTuneException (1) with `missing`
    // when that loop has not been tuned.
    motion::host::AutoTune::TransferFunctionData InnerLoop(int key, const char* missing) const;
    // The signal and confirmation texts, from the drive's limits as the pane last read them.
    virtual void BuildTexts() = 0;
    // The loop's runs take their size from the velocity limits (a tenth of the positive one).
    virtual bool UsesVelocityLimits() const { return true; }
    // The operating mode the configuration the drive runs must have (0: any). The drive steps and
    // sweeps its position loop on the loop that configuration uses: gains tuned for the position
    // loop around the velocity loop would act on the current loop itself, and the other way round.
    virtual std::int32_t RequiredLoopMode() const { return 0; }
    // Why the configuration the drive runs refuses the pane's runs; empty when it does not.
    QString LoopModeRefusal() const;

    SignalTexts signalTexts_;
    QString identifyText_;
    QString autoTuneText_;
    QString stepText_;
    QString sweepText_;
    std::unique_ptr<LoopGainEditor> editor_;
    std::vector<double> foundGains_;
    bool applied_ = false;

private:
    double minFrequencyLimit_;
    double maxFrequencyLimit_;
};

class AutoTuneCurResultsPane : public LoopResultsPane {
    Q_OBJECT
public:
    AutoTuneCurResultsPane(mfcext::mvc::IFormSession& session, QWidget* parent = nullptr);
    ~AutoTuneCurResultsPane() override;

    void InitControls() override;
    void ApplyResults() override;
    std::unique_ptr<Tuner> CreateTuner(double minimumFrequency, double maximumFrequency) override;
    double GetStepAmplitude(int mode) const override;
    double GetMaxBandwidthLimit() const override { return 1000.0; }
    bool HasBandwidthTargets() const override { return false; }
    int GetDefaultLayout(int) const override { return 0; }
    double GetMaxKd() const override { return 0.0; }

protected:
    void BuildTexts() override;
    bool UsesVelocityLimits() const override { return false; }
};

class AutoTuneVelResultsPane : public LoopResultsPane {
    Q_OBJECT
public:
    AutoTuneVelResultsPane(mfcext::mvc::IFormSession& session, QWidget* parent = nullptr);
    ~AutoTuneVelResultsPane() override;

    void ApplyResults() override;
    void SetGain(int index, double value) override;
    std::unique_ptr<Tuner> CreateTuner(double minimumFrequency, double maximumFrequency) override;
    double GetStepAmplitude(int mode) const override;
    double GetMaxBandwidthLimit() const override;
    bool HasBandwidthTargets() const override { return true; }
    int GetDefaultLayout(int mode) const override { return mode == 0 ? 1 : 0; }
    VelocityLoopEditor& velocityEditor() const;

protected:
    void BuildTexts() override;
};

class AutoTunePosCurResultsPane : public LoopResultsPane {
    Q_OBJECT
public:
    AutoTunePosCurResultsPane(mfcext::mvc::IFormSession& session, QWidget* parent = nullptr);
    ~AutoTunePosCurResultsPane() override;

    void ApplyResults() override;
    std::unique_ptr<Tuner> CreateTuner(double minimumFrequency, double maximumFrequency) override;
    double GetStepAmplitude(int mode) const override;
    double GetMaxBandwidthLimit() const override;
    bool HasBandwidthTargets() const override { return true; }
    int GetDefaultLayout(int mode) const override { return mode == 0 ? 1 : 0; }
    std::int32_t RequiredLoopMode() const override;

protected:
    void BuildTexts() override;
};

class AutoTunePosVelResultsPane : public LoopResultsPane {
    Q_OBJECT
public:
    AutoTunePosVelResultsPane(mfcext::mvc::IFormSession& session, QWidget* parent = nullptr);
    ~AutoTunePosVelResultsPane() override;

    void ApplyResults() override;
    std::unique_ptr<Tuner> CreateTuner(double minimumFrequency, double maximumFrequency) override;
    double GetStepAmplitude(int mode) const override;
    double GetMaxBandwidthLimit() const override;
    bool ChecksStepDeparture() const override { return true; }
    std::int32_t RequiredLoopMode() const override;
    bool HasBandwidthTargets() const override { return true; }
    int GetDefaultLayout(int mode) const override { return mode == 0 ? 1 : 0; }

protected:
    void BuildTexts() override;
};

}  // namespace jov::setup::qor
