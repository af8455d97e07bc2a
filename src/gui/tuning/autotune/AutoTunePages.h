#pragma once

#include "framework/FormTemplateIds.h"
#include "framework/views/CJOVSetupPane.h"
#include "framework/views/CJOVSetupView.h"
#include "gui/tuning/autotune/AutoTuneResultsPane.h"

#include <QPointer>

#include <memory>
#include <vector>

class QPushButton;

namespace jov::motion::host::AutoTune {
struct AutoTuneResults;
}

namespace jov::setup::qor {

class CJOVGainsSlider;
class LoopGainEditor;

// The upper half of an auto-tune page: one slider per gain of the loop, showing the gains the
// drive runs with until a closed-loop run computes new ones. A slider the user moves goes to the
// page (a slider event with the gain's index), which puts it into the results pane's record.
class AutoTuneGainsPaneBase : public mfcext::mvc::CJOVSetupPane {
    Q_OBJECT
public:
    // One slider: its placeholder, the editor's gain behind it (or a filter), the index it sends
    // and the record field it shows.
    struct SliderSpec {
        int placeholderId;
        int editorGain;   // kNoGain: a filter frequency
        int index;        // sent to the page
        int recordField;  // kNoField: ShowComputedGains leaves it alone
        const char* title = nullptr;
        const char* units = nullptr;
    };
    static constexpr int kNoGain = -1;
    static constexpr int kNoField = -1;
    enum Kind : int { Current, Velocity, PositionAroundCurrent, PositionAroundVelocity };

    AutoTuneGainsPaneBase(Kind kind, mfcext::mvc::IFormSession& session, QWidget* parent = nullptr);
    ~AutoTuneGainsPaneBase() override;

    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    int GetTemplateId() const override;
    void InitControls() override;
    void UpdateControls() override {}
    bool Validate() override { return true; }
    void CollectGroups(std::vector<int>&) override {}
    bool Apply() override { return true; }

    // The record's gains on the sliders, then every slider enabled.
    void ShowComputedGains(const motion::host::AutoTune::AutoTuneResults& record);

    CJOVGainsSlider* slider(int position) const { return sliders_.at(static_cast<std::size_t>(position)); }
    int sliderCount() const { return static_cast<int>(sliders_.size()); }
    const std::vector<SliderSpec>& specs() const { return specs_; }
    LoopGainEditor& editor() const { return *editor_; }

protected:
    bool event(QEvent* event) override;

private:
    double FilterValue(const SliderSpec& spec) const;

    Kind kind_;
    std::unique_ptr<LoopGainEditor> editor_;
    std::vector<SliderSpec> specs_;
    std::vector<CJOVGainsSlider*> sliders_;
};

// An auto-tune page: the gains pane over the loop's results pane. A closed-loop run's gains go
// to the sliders, a moved slider into the record, and Apply writes the record's gains to the
// drive. Closing it without a successful Apply gives the drive back the gains it had.
class AutoTuneViewBase : public mfcext::mvc::CJOVSetupView {
    Q_OBJECT
public:
    static constexpr int kDialogId = 1383;
    enum ControlIds : int {
        IdGainsPlaceholder = 4146,
        IdResultsPlaceholder = 4147,
        IdEvaluate = 4335,
        IdVerify = 4336
    };

    ~AutoTuneViewBase() override;

    void InitView() override;
    void Apply() override;
    void DiscardChanges() override;
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    bool CanStayWithScope() override { return false; }

    AutoTuneResultsPaneBase* resultsPane() const { return results_; }
    AutoTuneGainsPaneBase* gainsPane() const { return gains_; }
    QPushButton* evaluateButton() const { return evaluate_; }
    QPushButton* verifyButton() const { return verify_; }

protected:
    AutoTuneViewBase(int templateId, const QString& title, int helpTopic, int transferGroup,
                     mfcext::mvc::IFormSession* session, QWidget* parent);
    bool event(QEvent* event) override;
    virtual AutoTuneResultsPaneBase* CreateResultsPane(mfcext::mvc::IFormSession& session) = 0;
    virtual AutoTuneGainsPaneBase* CreateGainsPane(mfcext::mvc::IFormSession& session) = 0;

private:
    QString title_;
    int helpTopic_;
    int transferGroup_;
    QPushButton* evaluate_;
    QPushButton* verify_;
    QPointer<AutoTuneResultsPaneBase> results_;
    QPointer<AutoTuneGainsPaneBase> gains_;
};

class AutoTuneCurView : public AutoTuneViewBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::CurrentLoopAutoTune;
    explicit AutoTuneCurView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);

protected:
    AutoTuneResultsPaneBase* CreateResultsPane(mfcext::mvc::IFormSession& session) override;
    AutoTuneGainsPaneBase* CreateGainsPane(mfcext::mvc::IFormSession& session) override;
};

class AutoTuneVelView : public AutoTuneViewBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::VelocityLoopAutoTune;
    explicit AutoTuneVelView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);

protected:
    AutoTuneResultsPaneBase* CreateResultsPane(mfcext::mvc::IFormSession& session) override;
    AutoTuneGainsPaneBase* CreateGainsPane(mfcext::mvc::IFormSession& session) override;
};

class AutoTunePosCurView : public AutoTuneViewBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::PositionAroundCurrentAutoTune;
    explicit AutoTunePosCurView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);

protected:
    AutoTuneResultsPaneBase* CreateResultsPane(mfcext::mvc::IFormSession& session) override;
    AutoTuneGainsPaneBase* CreateGainsPane(mfcext::mvc::IFormSession& session) override;
};

class AutoTunePosVelView : public AutoTuneViewBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::PositionAroundVelocityAutoTune;
    explicit AutoTunePosVelView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);

protected:
    AutoTuneResultsPaneBase* CreateResultsPane(mfcext::mvc::IFormSession& session) override;
    AutoTuneGainsPaneBase* CreateGainsPane(mfcext::mvc::IFormSession& session) override;
};

}  // namespace jov::setup::qor
