#pragma once

#include "framework/IEditTracker.h"
#include "framework/views/CJOVEditPane.h"

#include <array>

class QCheckBox;

namespace jov::mfcext::mvc {
class IFormSession;
}

namespace jov::setup::qor {

class HomeHardStopEditor;

// Hard-stop homing: the back-off distance and the criteria by which the drive detects the stop.
// A single-event criterion excludes the combined ones that contain it: they are unchecked and
// disabled, and what the rules uncheck is written as shown. The pane tells its holder of each
// edit (data modified) and whether any criterion is checked (pane changed, wParam 1 or 0).
class HomeHardStopPane : public mfcext::mvc::CJOVEditPane, public mfcext::mvc::IEditTracker {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1190;
    enum ControlIds : int {
        IdBackoffLabel = 4549,
        IdBackoff = 4605,
        IdBackoffUnits = 4612,
        IdSustainedCurrent = 4132,
        IdFollowingError = 4607,
        IdZeroVelocityCurrent = 4608,
        IdZeroVelocityFollowing = 4609,
        IdCurrentFollowing = 4610,
        IdAllThree = 4611,
    };
    // The check boxes in the order of the editor's criteria.
    static constexpr std::array<int, 6> kCriteria{IdSustainedCurrent,      IdFollowingError,   IdZeroVelocityCurrent,
                                                  IdZeroVelocityFollowing, IdCurrentFollowing, IdAllThree};

    explicit HomeHardStopPane(mfcext::mvc::IFormSession& session, QWidget* parent = nullptr);

    int GetTemplateId() const override { return kTemplateId; }
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    void InitControls() override;
    void UpdateControls() override;
    // Writes the editor only when something was edited.
    bool Apply() override;
    bool IsControlEnabled(int id) override;
    void OnEdited() override;
    void OnEditsDropped() override { edited_ = false; }

    HomeHardStopEditor* Editor() const;
    bool IsEdited() const { return edited_; }
    QCheckBox* Criterion(int control) const;
    // Unchecks every criterion, as an edit of the pane (homing no longer ends at a hard stop).
    void ClearCriteria();
    // Whether the box is checked in the pane.
    bool IsChecked(int control) const;
    // Whether any way of detecting the hard stop is checked.
    bool AnyCriterionChecked() const;

private:
    void OnCriterionClicked(int control);
    // Unchecks and disables what the checked boxes exclude; each box unchecked here goes to the
    // editor too.
    void ApplyExclusionRules();
    void ShowBackoff();
    // Data modified, and whether any criterion is checked, to the holder.
    void TellHolder();

    mfcext::mvc::IFormSession& session_;
    bool edited_ = false;
    bool quiet_ = false;
    bool changedQuietly_ = false;
};

}  // namespace jov::setup::qor
