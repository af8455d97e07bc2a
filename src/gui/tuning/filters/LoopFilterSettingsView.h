#pragma once

#include "framework/FormTemplateIds.h"
#include "framework/views/CJOVSetupView.h"
#include "model/control/LoopRecords.h"

class QCheckBox;
class QLineEdit;
class QSlider;

namespace jov::setup::qor {

// The form "Velocity Feedback Filters": the velocity feedback filter's frequency (or "All Pass"),
// the low-speed smoothing of an incremental velocity feedback and the low-speed estimator. Every
// accepted change goes to the drive at once; a revert puts back what the form found.
class CLoopFilterSettingsView : public mfcext::mvc::CJOVSetupView {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::LoopFilterConfiguration;
    static constexpr int kDialogId = 867;
    enum ControlIds : int {
        IdInfo = 3819,
        IdFrequency = 2210,
        IdFrequencySlider = 2212,
        IdSmoothingLabel = 3843,
        IdSmoothing = 2214,
        IdSmoothingSlider = 2216,
        IdEstimator = 4291,
    };
    // The slider's last position stands for no filter.
    static constexpr int kAllPassPosition = 5001;
    static constexpr double kHighestFrequency = 5000.0;
    static constexpr int kSmoothingPositions = 500;

    explicit CLoopFilterSettingsView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);

    void InitView() override;
    void UpdateTitleAndControls() override;
    void Apply() override;
    void DiscardChanges() override;
    // Every change is on the drive already: nothing to store.
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }

    // The smoothing of a slider position and the position of a smoothing.
    double SmoothingAt(int position) const;
    int SmoothingPosition(double value) const;

private:
    motion::drive::model::VelocityLoop* WorkingLoop() const;
    bool StoreLoop();
    void ShowFrequency(bool moveSlider);
    void ShowSmoothing();
    void OnFrequencyEdited();
    void OnFrequencySlider(int position);
    void OnSmoothingEdited();
    void OnSmoothingSlider(int position);
    void OnEstimatorClicked(bool checked);
    void TakeBaseline(int copy);
    // Where the smoothing lives: the velocity feedback's scaling object; 0 for none.
    int SmoothingObject() const;

    QLineEdit* frequency_;
    QSlider* frequencySlider_;
    QLineEdit* smoothing_;
    QSlider* smoothingSlider_;
    QCheckBox* estimator_;
    motion::drive::model::VelocityLoop baseline_;
    double smoothingResolution_ = 0.0;
    double smoothingMaximum_ = 0.0;
};

}  // namespace jov::setup::qor
