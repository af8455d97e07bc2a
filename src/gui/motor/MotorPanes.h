#pragma once

#include "framework/views/CJOVEditPane.h"
#include "gui/motor/MotorSubscribers.h"

class QGridLayout;

namespace jov::mfcext::mvc {
class IFormSession;
}

namespace jov::setup::qor {

class MotorACInductionEditor;
class MotorBrakingEditor;
class MotorPMEditor;

// The motor data of brushed, voice-coil, brushless, linear brushless and stepper motors, each
// value with its unit.
class CMotorPMPane : public mfcext::mvc::CJOVEditPane, public IMotorChangeSubscriber {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1278;
    enum ControlIds : int {
        IdPeakCurrent = 3618,
        IdPeakCurrentLabel = 3668,
        IdPeakCurrentUnits = 3678,
        IdContinuousCurrent = 3687,
        IdContinuousCurrentLabel = 3667,
        IdContinuousCurrentUnits = 3677,
        IdMaxSpeed = 3681,
        IdMaxSpeedLabel = 3669,
        IdSpeedUnit = 3690,
        IdPoles = 3682,
        IdPolesLabel = 3670,
        IdPolePitchUnit = 3691,
        IdResistance = 3683,
        IdResistanceLabel = 3672,
        IdResistanceUnits = 3679,
        IdInductance = 3684,
        IdInductanceLabel = 3673,
        IdInductanceUnits = 3680,
        IdKe = 3685,
        IdKeLabel = 3674,
        IdKeUnit = 3692,
        IdKt = 3686,
        IdKtLabel = 3675,
        IdKtUnit = 3693,
        IdMaxTemperature = 3689,
        IdMaxTemperatureLabel = 3676,
        IdTemperatureUnit = 1182,
    };

    CMotorPMPane(mfcext::mvc::IFormSession& session, bool brushless, QWidget* parent = nullptr);

    bool RequiresStore() override { return true; }
    bool RequiresReboot() override { return false; }
    int GetTemplateId() const override { return kTemplateId; }
    void InitControls() override;
    void UpdateControls() override;
    void OnDetached() override;
    void RevertChanges() override;
    bool IsControlEnabled(int id) override;
    void OnMotorChanged(int reason) override;
    // The encoder panes that hear of pole-pitch unit changes (the motor form's list).
    void SetMotorNotifyList(MotorNotifyList* list) { notifyList_ = list; }
    MotorPMEditor* Editor() const;

private:
    void CreateEditor();
    void ConfigureControls();
    // Commits the edit, shows the value again and tells the form when it moved.
    void CommitTracked(int id, int control);
    // Shows the value; one the drive keeps in steps in the fewest digits that stand for it.
    void ShowValue(int id, int control);
    void PostPaneChanged();

    mfcext::mvc::IFormSession& session_;
    bool brushless_;
    int lastSpeedUnitSel_ = -1;
    MotorNotifyList* notifyList_ = nullptr;
};

// The name-plate and equivalent-circuit data of an AC induction motor.
class CMotorACInductionPane : public mfcext::mvc::CJOVEditPane, public IMotorChangeSubscriber {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1284;
    enum ControlIds : int {
        IdNoLoadCurrent = 1548,
        IdRatedCurrent = 3630,
        IdPeakCurrent = 3618,
        IdMaxSpeed = 3681,
        IdRatedSpeed = 3741,
        IdPoles = 3695,
        IdBaseFrequency = 3696,
        IdRatedVoltage = 3697,
        IdMaxTemperature = 3689,
        IdPower = 1545,
        IdStatorResistance = 3732,
        IdStatorInductance = 3737,
        IdPowerFactor = 3746,
        IdEfficiency = 3752,
        IdSpeedUnit = 3690,
        IdRatedSpeedUnit = 3915,
        IdPolePitchUnit = 3715,
        IdTemperatureUnit = 3726,
        IdPowerUnit = 3725,
        IdPolesLabel = 3699,
        IdNoLoadUnits = 3711,
        IdPeakUnits = 3712,
        IdBaseFrequencyUnits = 3713,
        IdRatedVoltageUnits = 3716,
        IdRatedCurrentUnits = 3718,
    };

    CMotorACInductionPane(mfcext::mvc::IFormSession& session, bool linear, QWidget* parent = nullptr);

    bool RequiresStore() override { return true; }
    bool RequiresReboot() override { return false; }
    int GetTemplateId() const override { return kTemplateId; }
    void InitControls() override;
    void UpdateControls() override;
    void OnDetached() override;
    void RevertChanges() override;
    bool IsControlEnabled(int id) override;
    void OnMotorChanged(int reason) override;
    MotorACInductionEditor* Editor() const;

private:
    void ConfigureControls();
    void CommitTracked(int id, int control, bool peak);
    // A value kept in steps in the fewest digits that stay within half a step, else in `digits`.
    void ShowValue(int id, int digits, int control);

    mfcext::mvc::IFormSession& session_;
    bool linear_;
    int lastSpeedUnitSel_ = -1;
};

// The "Braking" group: brake control and its two delays.
class CMotorBrakingPane : public mfcext::mvc::CJOVEditPane, public IMotorChangeSubscriber {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1311;
    enum ControlIds : int {
        IdBrake = 3625,
        IdApplyDelay = 2761,
        IdReleaseDelay = 2762,
        IdApplyDelayLabel = 2841,
        IdReleaseDelayLabel = 2842,
        IdApplyDelayUnits = 4586,
        IdReleaseDelayUnits = 4587,
    };

    explicit CMotorBrakingPane(mfcext::mvc::IFormSession& session, QWidget* parent = nullptr);

    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    int GetTemplateId() const override { return kTemplateId; }
    void InitControls() override;
    void UpdateControls() override;
    void OnDetached() override;
    void RevertChanges() override;
    // The delays only with brake control on, however often the form enables its controls.
    bool IsControlEnabled(int id) override;
    void OnMotorChanged(int reason) override;
    MotorBrakingEditor* Editor() const;

private:
    void OnBrakeClicked();
    // The delays are edited only with brake control on; off, both become 0.
    void ApplyEnableRule(bool brake);

    mfcext::mvc::IFormSession& session_;
};

}  // namespace jov::setup::qor
