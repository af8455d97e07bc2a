#pragma once

#include "app/controls/ValueScales.h"
#include "framework/FormTemplateIds.h"
#include "framework/views/CJOVEditPane.h"
#include "framework/views/CJOVSetupView.h"

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSlider;

namespace jov::setup::qor {

class BiquadEditor;

// One biquad stage in the "Biquad Filters" form: where it sits, its design (type, frequency, Q,
// each design value also on a slider) and, under "Advanced", its six coefficients.
class BiquadSettingPane : public mfcext::mvc::CJOVEditPane {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1416;
    enum ControlIds : int {
        IdLocation = 3879,
        IdType = 4197,
        IdFrequency = 4199,
        IdFrequencySlider = 4205,
        IdQ = 4202,
        IdQSlider = 4204,
        IdAdvanced = 4203,
        IdK = 3881,
        IdA1 = 3882,
        IdA2 = 3885,
        IdB0 = 3889,
        IdB1 = 3892,
        IdB2 = 3894,
        IdMonitorNote = 4443,
    };
    static constexpr int kFrequencySteps = 5000;
    static constexpr int kQSteps = 40;

    BiquadSettingPane(mfcext::mvc::IFormSession& session, int filterSet, int stage, QWidget* parent = nullptr);

    int GetTemplateId() const override { return kTemplateId; }
    // Applying the form asks to store to non-volatile memory; no reboot is needed.
    bool RequiresStore() override { return true; }
    bool RequiresReboot() override { return false; }
    void InitControls() override;
    void UpdateControls() override { Refresh(); }
    bool Validate() override;
    void RevertChanges() override;

    void Refresh();
    BiquadEditor* Editor() const;
    QGroupBox* GainsGroup() const { return gains_; }
    // Another pane took the dedicated filter `location` (7 or 8): this one lets it go.
    void OnAssignmentTaken(int location);

Q_SIGNALS:
    // The pane's stage now shows the dedicated filter `location` (7 or 8).
    void assignmentTaken(int location);

private:
    void BuildScales();
    void ShowCoefficients();
    void SetSlider(QSlider* slider, int position);
    void OnLocationChosen();
    void OnTypeChosen();
    void OnDesignEdited(int id);
    void OnDesignTextChanged(int id);
    void OnSliderMoved(int id, int position);
    double SliderValue(int id, int position) const;

    mfcext::mvc::IFormSession& session_;
    int filterSet_;
    int stage_;
    QComboBox* location_;
    QComboBox* type_;
    QLineEdit* frequency_;
    QLineEdit* q_;
    QSlider* frequencySlider_;
    QSlider* qSlider_;
    QCheckBox* advanced_;
    QGroupBox* gains_;
    QLabel* note_;
    LinLogScale frequencyScale_;
    LinLogScale qScale_;
    // The last design value a slider offered that the calculator refused: reported once.
    double lastSliderFailure_ = -1.0;
};

// The form "Biquad Filters" of one command configuration: two stages (filter set 0 shows stages 0
// and 1, set 1 stages 2 and 3). A dedicated current filter taken in one pane is let go by the other.
class BiquadFiltersView : public mfcext::mvc::CJOVSetupView {
    Q_OBJECT
public:
    static constexpr int kDialogId = 1417;
    enum ControlIds : int { IdInfo = 3819, IdFilter1 = 3884, IdFilter2 = 3886 };

    BiquadFiltersView(int templateId, int filterSet, mfcext::mvc::IFormSession* session, QWidget* parent);

    void InitView() override;
    bool RequiresStore() override { return true; }
    bool RequiresReboot() override { return false; }
    // The filters change what the scope would record: the form closes when a scope opens.
    bool CanStayWithScope() override { return false; }

    BiquadSettingPane* Pane(int index) const { return panes_[static_cast<std::size_t>(index)]; }
    int FilterSet() const { return filterSet_; }

private:
    int filterSet_;
    std::array<QGroupBox*, 2> groups_{};
    std::array<BiquadSettingPane*, 2> panes_{};
};

class Biquad1FiltersView : public BiquadFiltersView {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::BiquadFilters0;
    explicit Biquad1FiltersView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr)
        : BiquadFiltersView(kTemplateId, 0, session, parent)
    {}
};

class Biquad2FiltersView : public BiquadFiltersView {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::BiquadFilters1;
    explicit Biquad2FiltersView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr)
        : BiquadFiltersView(kTemplateId, 1, session, parent)
    {}
};

}  // namespace jov::setup::qor
