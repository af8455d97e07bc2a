#pragma once

#include "framework/FormTemplateIds.h"
#include "framework/views/CJOVSetupView.h"

class QCheckBox;
class QComboBox;
class QRadioButton;

namespace jov::setup::qor::indexing {

// "Motion Engine Settings": how the drive's motion engine starts (indexer or sequencer, a
// sequence run on the first enable) and where motion selection comes from. Edits the working
// copy's start-up record; Apply writes it with its group.
class CMotionEngineStartUpView : public mfcext::mvc::CJOVSetupView {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::MotionEngineSettings;
    static constexpr int kDialogId = 862;
    enum ControlIds : int {
        IdIndexer = 3770,
        IdSequencer = 3771,
        IdExecuteOnEnable = 1551,
        IdSequenceLabel = 3842,
        IdSequence = 3772,
        IdDigitalInputs = 3774,
        IdNetwork = 3775,
        IdRotaryGroup = 3776,
        IdRotary = 3777,
        IdRolloverLabel = 3778,
        IdDegrees = 3779,
        IdRollover = 3780,
    };

    explicit CMotionEngineStartUpView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);

    void InitView() override;
    void UpdateTitleAndControls() override;
    void CollectGroups(std::vector<int>& groups) override;
    // How the engine starts is read by the drive as it powers up: only what is stored acts.
    bool RequiresStore() override { return true; }
    bool RequiresReboot() override { return false; }
    void Apply() override;
    void DiscardChanges() override;

private:
    void ShowRecord();
    void DefaultModeChanged();
    void ExecuteClicked();
    void SequenceChosen();
    void SourceClicked();
    void CheckModified();

    QRadioButton* indexer_;
    QRadioButton* sequencer_;
    QCheckBox* execute_;
    QComboBox* sequence_;
    QRadioButton* digitalInputs_;
    QRadioButton* network_;
    QCheckBox* rotary_;
};

}  // namespace jov::setup::qor::indexing
