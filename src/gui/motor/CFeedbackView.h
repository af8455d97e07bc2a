#pragma once

#include "framework/FormTemplateIds.h"
#include "app/session/FormTransaction.h"
#include "framework/views/CJOVEditView.h"

#include <QPointer>

#include <array>
#include <memory>

class QComboBox;
class QLabel;

namespace jov::mfcext::mvc {
class CJOVSetupPane;
}

namespace jov::setup::qor {

class FeedbackEditor;

// The form "Feedback" (frame "Loop Feedback"): the feedback device of the velocity loop and of
// the position loop, each loop's counting direction, and under each choice the settings of its
// device. One device chosen for both loops is shown once, under the loop chosen first.
class CFeedbackView : public mfcext::mvc::CJOVEditView {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::Feedback;
    static constexpr int kDialogId = 820;
    enum ControlIds : int {
        IdVelocitySource = 3562,
        IdPositionSource = 3563,
        IdVelocityDirection = 4483,
        IdPositionDirection = 4485,
        IdVelocityPlace = 3564,
        IdPositionPlace = 3565,
        IdSameAsPosition = 4116,
        IdSameAsVelocity = 4117,
        // What a side says while no feedback serves its loop.
        IdVelocityUnassigned = 4118,
        IdPositionUnassigned = 4119,
    };
    enum Side : int { kVelocity = 0, kPosition = 1 };

    explicit CFeedbackView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);
    ~CFeedbackView() override;

    void OnInitialUpdate() override;
    void InitView() override;
    bool Validate() override;
    void Apply() override;
    // The panes' and the view's applies as one: a failure puts back what was written before it.
    void ApplyPanes() override;
    QString AfterFailedApply() override;
    bool RequiresStore() override;
    bool RequiresReboot() override { return false; }
    bool CanStayWithScope() override { return false; }
    bool event(QEvent* event) override;
    void DiscardChanges() override;

    FeedbackEditor* Editor() const;
    mfcext::mvc::CJOVSetupPane* SidePane(int side) const;
    // Whether the applies ran the limits review (for the engineer: the review is the next window).
    int ReviewsShown() const { return reviews_; }

private:
    // The cache as it stood before the apply that runs now; null between applies.
    std::unique_ptr<mfcext::mvc::FormTransaction::WriteBack> writeBack_;

    struct SideInfo;
    const SideInfo& Info(int side) const;
    // A choice of a loop's feedback; throws std::invalid_argument when the choice names no capability.
    void OnSourceChanged(int side);
    void RebuildPanes(int side);
    void CreateSidePane(int side);
    void DestroyPane(int side);
    void LayoutPanes(int side);
    int SelectedCapability(int side) const;
    // A side whose loop no feedback serves says so and offers every source it lists.
    void ShowUnassigned(int side);
    // The choice of a side again as it was before a change that failed; a further failure is
    // not reported, the first one is.
    void RestoreChoice(int side);
    // Leaving an analog input on a side: the input is given up and its device entry removed.
    void ReleaseAnalogInput(int side);
    // The validation of one port for every source of a kind whose port code asks for it.
    bool PortRuleHolds() const;
    // Both sides' input panes take one input: a conflict unless a potentiometer serves both.
    bool SourcesConflict() const;
    // Each loop's analog-input pane says again what its inputs feed.
    void RefreshInputCaptions();
    // The stored feedback-device records of the loops that left an analog input.
    void ClearReleasedRecords();
    // The command sources follow the new feedback; the drive's storage is read again.
    void SyncCommandAndStorage();

    QComboBox* combos_[2];
    QLabel* unassigned_[2];
    QPointer<mfcext::mvc::CJOVSetupPane> panes_[2];
    int lastKind_[2] = {-1, -1};
    // The combo index of each side's last choice that succeeded.
    int lastIndex_[2] = {-1, -1};
    // A side left an analog input since the last apply: its stored record is cleared with the apply.
    bool releasedRecord_[2] = {false, false};
    bool initialising_ = false;
    bool conflictShown_ = false;
    bool aligning_ = false;
    bool sourcesConflict_ = false;
    int reviews_ = 0;
    // The size of a count of the position and the velocity loop's feedback as the drive held it at
    // the last apply (0 for none): a change is told after the apply.
    std::array<double, 2> countSizes_{};
};

}  // namespace jov::setup::qor
