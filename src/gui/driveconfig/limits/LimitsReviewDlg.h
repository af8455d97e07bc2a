#pragma once

#include <QDialog>

namespace jov::mfcext::mvc {
class CJOVSetupPane;
class IFormSession;
}  // namespace jov::mfcext::mvc

namespace jov::setup::qor {

class CurrentLimitsPane;
class PositionLimitsPane;
class VelocityLimitsPane;

// "Review Limits": the position, velocity and current limits side by side, shown after a motor
// or feedback change was applied so that the engineer checks them against the new motor.
class LimitsReviewDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1180;
    enum ControlIds : int { IdPositionArea = 4573, IdVelocityArea = 4572, IdCurrentArea = 4574, IdApply = 3263 };

    explicit LimitsReviewDlg(mfcext::mvc::IFormSession& session, QWidget* parent = nullptr);
    ~LimitsReviewDlg() override;

    PositionLimitsPane* PositionPane() const { return position_; }
    VelocityLimitsPane* VelocityPane() const { return velocity_; }
    CurrentLimitsPane* CurrentPane() const { return current_; }

    // Applies every pane, even after one failed, names the failed ones in one message and closes.
    void OnApply();

private:
    PositionLimitsPane* position_;
    VelocityLimitsPane* velocity_;
    CurrentLimitsPane* current_;
};

}  // namespace jov::setup::qor
