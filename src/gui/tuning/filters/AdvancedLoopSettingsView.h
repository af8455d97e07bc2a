#pragma once

#include "framework/FormTemplateIds.h"
#include "framework/views/CJOVSetupView.h"
#include "model/control/LoopRecords.h"

#include <QTimer>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace jov::setup::qor {

// The form "Advanced Settings": the velocity and the position integrator decay, each with its
// rate (a percentage of the integrator gain) and the window (+/-) of the error within which it
// acts. Every accepted change goes to the drive at once; a revert puts back what the form found.
// A view that may not be edited (a read-only session) reads the four groups from the drive every
// 500 ms and shows what the drive holds.
class CAdvancedLoopSettingsView : public mfcext::mvc::CJOVSetupView {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::AdvancedLoopConfiguration;
    static constexpr int kDialogId = 821;
    static constexpr int kReloadPeriodMs = 500;
    enum ControlIds : int {
        IdInfo = 3819,
        IdVelocityGroup = 3309,
        IdVelocityEnabled = 1860,
        IdVelocityRateLabel = 3591,
        IdVelocityRate = 3593,
        IdVelocityRateUnits = 3594,
        IdVelocityWindowLabel = 3595,
        IdVelocityWindow = 3596,
        IdVelocityWindowUnits = 3597,
        IdPositionGroup = 3307,
        IdPositionEnabled = 1859,
        IdPositionRateLabel = 3589,
        IdPositionRate = 3579,
        IdPositionRateUnits = 3587,
        IdPositionWindowLabel = 3585,
        IdPositionWindow = 3581,
        IdPositionWindowUnits = 3583,
    };

    explicit CAdvancedLoopSettingsView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);

    void InitView() override;
    void UpdateTitleAndControls() override;
    void Apply() override;
    void DiscardChanges() override;
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }

    // A typed percentage as the drive keeps the rate: tenths of a percent, as a fraction.
    static double RateFromPercent(double percent);

private:
    struct Baseline {
        motion::drive::model::VelocityLoop velocityLoop;
        motion::drive::model::PositionLoop positionLoop;
        double positionWindow = 0.0;
        double velocityWindow = 0.0;
    };
    struct Section {
        bool position;
        int group, enabled, rateLabel, rate, rateUnits, windowLabel, window, windowUnits;
    };

    Baseline Take(int copy) const;
    void ReloadFromDrive();
    void ShowSection(const Section& section);
    void OnRateEdited(const Section& section);
    void OnWindowEdited(const Section& section);
    void OnEnabledClicked(const Section& section, bool checked);
    // The window of the section in drive units, and where it is kept.
    double* Window(bool position, int copy) const;
    double* Rate(bool position, int copy) const;
    double ToUser(bool position, double value) const;
    double FromUser(bool position, double value) const;
    double WindowMaximum(bool position) const;
    bool Available(bool position) const;
    bool Store(int group);

    Section velocity_;
    Section position_;
    // A decay the user switched on whose window is not typed yet (0 positions, 1 velocities): the
    // section stays open for it.
    bool opened_[2] = {false, false};
    // The last window the decay acted within (drive units; 0 none yet), put back and sent when the
    // decay is switched on again.
    double lastWindow_[2] = {0.0, 0.0};
    Baseline baseline_;
    QTimer reload_;
};

}  // namespace jov::setup::qor
