#pragma once

#include "framework/FormTemplateIds.h"
#include "framework/views/CJOVEditPane.h"
#include "framework/views/CJOVEditView.h"

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;

namespace jov::setup::qor {

class PLSPatternEditor;

// One pattern of the programmable limit switch ("PLS 1" or "PLS 2"): enable, level, trigger
// direction, window or timed pulse, edges, pulse time and repeats. A control is enabled only
// while its parameter applies.
class PLSPatternPane : public mfcext::mvc::CJOVEditPane {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1221;
    enum ControlIds : int {
        IdEnable = 1854,
        IdActiveHigh = 3922,
        IdActiveLow = 3923,
        IdDirection = 4209,
        IdType = 3924,
        IdLower = 3927,
        IdLowerUnits = 3929,
        IdUpper = 3896,
        IdUpperUnits = 3931,
        IdPulse = 1299,
        IdInfinite = 3353,
        IdRepeats = 3934,
        IdDelta = 3938,
        IdDeltaUnits = 3942,
    };

    PLSPatternPane(mfcext::mvc::IFormSession& session, int pattern, QWidget* parent = nullptr);

    int GetTemplateId() const override { return kTemplateId; }
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    void InitControls() override;
    void UpdateControls() override;
    // The edges and the delta of an enabled pattern pass the editor's checks.
    bool Validate() override;
    // The common editor writes the group.
    bool Apply() override { return true; }
    PLSPatternEditor* Editor() const;

private:
    void EnableByParameters();
    void ShowEdges();

    mfcext::mvc::IFormSession& session_;
    int pattern_;
    QCheckBox* enable_;
    QCheckBox* infinite_;
};

// The form "Programmable Limit Switch": the switch's source signal and rollover, and its two
// patterns.
class PLSConfigView : public mfcext::mvc::CJOVEditView {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::ProgrammableLimitSwitch;
    static constexpr int kDialogId = 1224;
    enum ControlIds : int {
        IdSource = 3941,
        IdRollover = 3939,
        IdDistance = 3780,
        IdDistanceUnits = 3779,
        IdPattern1 = 3930,
        IdPattern2 = 3937
    };

    explicit PLSConfigView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    void InitView() override;
    void UpdateTitleAndControls() override;
    bool Validate() override;
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }

    PLSPatternPane* Pattern(int index) const { return panes_[static_cast<std::size_t>(index)]; }

private:
    void ShowRollover();

    std::array<QGroupBox*, 2> groups_{};
    std::array<PLSPatternPane*, 2> panes_{};
    QCheckBox* rollover_;
};

}  // namespace jov::setup::qor
