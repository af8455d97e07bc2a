#pragma once

#include "framework/FormTemplateIds.h"
#include "framework/views/CJOVSetupView.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;

namespace jov::setup::qor {

// The form "Power-up": what the drive does when it powers up, in five steps (bridge, configuration,
// phase detect, set position, motion engine) and, on drives that have it, the real-time trigger.
// It edits the start-up options of the working copy directly and is modified exactly while they
// differ from the drive's.
class CDriveConfStartUpView : public mfcext::mvc::CJOVSetupView {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::PowerUp;
    static constexpr int kDialogId = 378;
    // Drives above this protocol-version index have the advanced options.
    static constexpr int kLastVersionWithoutAdvanced = 16;
    enum ControlIds : int {
        IdSoftwareEnable = 2595,
        IdSoftwareDisable = 3606,
        IdConfiguration0 = 2597,
        IdConfiguration1 = 3607,
        IdNoPhaseDetect = 3608,
        IdPhaseDetectNow = 3609,
        IdPhaseDetectOnEnable = 3610,
        IdSetPosition = 1549,
        IdEngineDisable = 2600,
        IdEngineEnable = 3611,
        IdAdvanced = 4203,
        IdTriggerGroup = 4278,
        IdTriggerDisabled = 4014,
        IdTriggerEnabled = 4279,
        IdSetpoint = 3603,
        IdSetpointUnits = 3605,
    };

    explicit CDriveConfStartUpView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);

    void InitView() override;
    void UpdateTitleAndControls() override;
    void CollectGroups(std::vector<int>& groups) override;
    bool Validate() override;
    void Apply() override;
    void DiscardChanges() override;
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    bool IsControlEditable(int id) override;

    bool IsAdvancedShown() const { return advanced_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The controls into the working copy's start-up options, then the modified mark.
    void SaveControls();
    void LoadControls();
    void ShowAdvanced(bool shown);
    bool PhaseDetectAllowed() const;

    QButtonGroup* bridge_;
    QButtonGroup* configuration_;
    QButtonGroup* phaseDetect_;
    QButtonGroup* engine_;
    QButtonGroup* trigger_;
    QCheckBox* setPosition_;
    QCheckBox* advancedBox_;
    QGroupBox* triggerGroup_;
    bool advanced_ = false;
};

}  // namespace jov::setup::qor
