#pragma once

#include "framework/views/CJOVSetupPane.h"
#include "gui/tuning/GainsSync.h"

#include <memory>
#include <vector>

class QGridLayout;
class QPushButton;

namespace jov::setup::qor {

class CJOVGainsSlider;
class CurrentLoopEditor;
class FluxLoopEditor;
class LoopGainEditor;
class PositionLoopEditor;
class VelocityLoopEditor;

// A pane of one loop's gains: a slider per gain of its editor, over the placeholders of its
// template. A slider moved goes to the editor, and the slider then shows what the editor kept
// (rounded, or the old value when refused). Apply writes the editor's groups through the
// session; the gains form's sync stores and reloads them every period.
class LoopGainsPage : public mfcext::mvc::CJOVSetupPane {
    Q_OBJECT
public:
    // The pane owns the editor.
    LoopGainsPage(std::unique_ptr<LoopGainEditor> editor, int templateId, std::vector<int> placeholderIds,
                  QWidget* parent = nullptr);
    ~LoopGainsPage() override;

    LoopGainEditor& editor() const { return *editor_; }
    CJOVGainsSlider* slider(int gain) const { return sliders_.at(static_cast<std::size_t>(gain)); }
    // The form's sync, which the pane's changes wait for while it runs.
    void setSync(GainsSync* sync) { sync_ = sync; }

    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    int GetTemplateId() const override { return templateId_; }
    void InitControls() override;
    // Every slider shows the editor's value.
    void UpdateControls() override;
    bool Validate() override { return true; }
    void CollectGroups(std::vector<int>& groups) override;
    bool Apply() override;
    // The snapshot's gains back into the model and to the drive.
    void RevertChanges() override;

    // The sync's work, on its worker: store, then reload, unless the drive went away (what was
    // typed stays).
    SyncOutcome syncWithDrive();
    // The drive went away: the gains stay shown and take no edit.
    void disableSliders();

protected:
    bool event(QEvent* event) override;
    // Whether the sliders follow the session's read-only state.
    virtual bool followsAccessState() const { return true; }
    QGridLayout* grid() const { return grid_; }

private:
    void onSliderChanged(int gain);

    std::unique_ptr<LoopGainEditor> editor_;
    int templateId_;
    QGridLayout* grid_;
    std::vector<CJOVGainsSlider*> sliders_;
    GainsSync* sync_ = nullptr;
};

// The torque loop's Kp and Ki (or gain and cutoff), with "Calculate" on the oldest drives.
class CurrentLoopPage : public LoopGainsPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 4448;
    enum ControlIds : int { IdKp = 4501, IdKi = 4493, IdCalculate = 3575 };
    // The oldest protocol generation whose gains the program computes.
    static constexpr int kLastCalculatingProtocol = 5;

    CurrentLoopPage(std::unique_ptr<CurrentLoopEditor> editor, QWidget* parent = nullptr);
    QPushButton* calculateButton() const { return calculate_; }

private:
    void onCalculate();
    QPushButton* calculate_;
};

// The flux loop of an induction motor and the field-weakening speed.
class FluxLoopPage : public LoopGainsPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 4449;
    enum ControlIds : int { IdKp = 4492, IdKi = 4495, IdFieldWeakening = 4498, IdFieldWeakeningLabel = 4497 };

    FluxLoopPage(std::unique_ptr<FluxLoopEditor> editor, QWidget* parent = nullptr);

protected:
    bool followsAccessState() const override { return false; }
};

// The velocity gains of a gain set.
class VelocityLoopPage : public LoopGainsPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 4450;
    enum ControlIds : int { IdGain1 = 4508, IdGain2 = 4507, IdGain3 = 4494, IdAcceleration = 4499 };

    VelocityLoopPage(std::unique_ptr<VelocityLoopEditor> editor, QWidget* parent = nullptr);
};

// The position gains of a gain set.
class PositionLoopPage : public LoopGainsPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 4451;
    enum ControlIds : int { IdGain1 = 4510, IdGain2 = 4511, IdGain3 = 4512, IdVelocity = 4514, IdAcceleration = 4516 };

    PositionLoopPage(std::unique_ptr<PositionLoopEditor> editor, QWidget* parent = nullptr);
};

}  // namespace jov::setup::qor
