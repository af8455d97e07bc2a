#pragma once

#include "app/session/FormTransaction.h"
#include "framework/FormTemplateIds.h"
#include "framework/views/CJOVEditView.h"
#include "gui/motor/MotorSubscribers.h"

#include <QPointer>

class QComboBox;
class QVBoxLayout;

namespace jov::mfcext::mvc {
class CJOVSetupPane;
}

namespace jov::setup::qor {

class AI_Dialog_Sensor;
class CCommutationPane;
class CIncrementalEncoderPane;
class CSerialEncoderPane;
class CMotorACInductionPane;
class CMotorBrakingPane;
class CMotorPMPane;
class MotorEditor;

// The form "Motor": the motor's type, manufacturer and model, the motor data of that type, the
// feedback device that measures the motor, the commutation and the brake. It hosts one pane per
// group and tells them when the motor or the motor feedback changes; "Select Motor" and "Save"
// take a motor from the motor database and keep the present one there.
class CMotorView : public mfcext::mvc::CJOVEditView {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::Motor;
    static constexpr int kDialogId = 1269;
    enum ControlIds : int {
        IdMotorType = 1001,
        IdManufacturer = 3616,
        IdModel = 3661,
        IdSelectMotor = 3554,
        IdSaveMotor = 3557,
        IdFeedback = 1006,
        IdFeedbackLabel = 4118,
        IdMotorPlaceholder = 3694,
        IdFeedbackGroup = 4114,
        IdFeedbackPlaceholder = 3647,
        IdCommutationPlaceholder = 3651,
        IdBrakingPlaceholder = 3653,
    };
    // Motor types the Hall sensor serves as velocity feedback for.
    static constexpr int kBrushlessIndex = 2;
    static constexpr int kLinearBrushlessIndex = 3;

    explicit CMotorView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);
    ~CMotorView() override;

    void OnInitialUpdate() override;
    void InitView() override;
    void UpdateTitleAndControls() override;
    bool Validate() override;
    void Apply() override;
    // The panes' and the view's applies as one: a failure puts back what was written before it.
    void ApplyPanes() override;
    QString AfterFailedApply() override;
    bool RequiresStore() override { return true; }
    bool RequiresReboot() override { return false; }
    bool CanStayWithScope() override { return false; }
    void DiscardChanges() override;
    void OnPanesDetached() override;

    // After the motor database's selection wrote a motor into the working copy.
    void OnMotorSelected();
    // The "Select Motor" and "Save" buttons.
    void OnSelectMotor();
    void OnSaveMotor();

    void AddMotorSubscriber(IMotorChangeSubscriber* subscriber) { motorSubscribers_.Add(subscriber); }
    void RemoveMotorSubscriber(IMotorChangeSubscriber* subscriber) { motorSubscribers_.Remove(subscriber); }
    void AddFeedbackSubscriber(IFeedbackChangeSubscriber* subscriber) { feedbackSubscribers_.Add(subscriber); }
    void RemoveFeedbackSubscriber(IFeedbackChangeSubscriber* subscriber) { feedbackSubscribers_.Remove(subscriber); }

    MotorEditor* Editor() const;
    CCommutationPane* CommutationPane() const;
    CMotorBrakingPane* BrakingPane() const;
    CMotorPMPane* PMPane() const;
    CMotorACInductionPane* InductionPane() const;
    mfcext::mvc::CJOVSetupPane* FeedbackPane() const;
    bool IsLimitsReviewPending() const { return limitsReviewPending_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The cache as it stood before the apply that runs now; null between applies.
    std::unique_ptr<mfcext::mvc::FormTransaction::WriteBack> writeBack_;

    void OnMotorTypeChanged();
    void OnFeedbackTypeChanged();
    void LayoutForMotorType();
    void RebuildAfterMotorTypeChange(int oldDynamics);
    void CreateMotorPane(int type);
    void CreateFeedbackPane(bool analog);
    void CreateCommutationPane();
    void CreateBrakingPane();
    void DestroyMotorPanes();
    void DestroyFeedbackPanes();
    // Puts a pane into its place on the form and tracks it.
    void Place(mfcext::mvc::CJOVSetupPane* pane, int placeholder, bool owned);
    void Detach(mfcext::mvc::CJOVSetupPane* pane);
    void UpdateTabOrder();
    void ApplyFeedbackVisibility();
    void ShowEditorValues();
    int ModelMotorType() const;
    void RunLimitsReview();

    SubscriberList<IMotorChangeSubscriber> motorSubscribers_;
    SubscriberList<IFeedbackChangeSubscriber> feedbackSubscribers_;
    MotorNotifyList motorNotifyList_;
    bool feedbackFlag_ = false;
    bool limitsReviewPending_ = false;
    QPointer<CCommutationPane> commutationPane_;
    QPointer<CMotorBrakingPane> brakingPane_;
    QPointer<CMotorPMPane> pmPane_;
    QPointer<CMotorACInductionPane> inductionPane_;
    QPointer<CIncrementalEncoderPane> encoderPane_;
    QPointer<CSerialEncoderPane> serialEncoderPane_;
    QPointer<AI_Dialog_Sensor> analogFeedbackPane_;
    QPointer<mfcext::mvc::CJOVSetupPane> activeFeedbackPane_;
    QComboBox* motorType_;
    QComboBox* feedback_;
    bool refreshing_ = false;
};

}  // namespace jov::setup::qor
