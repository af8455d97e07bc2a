#pragma once

#include "framework/views/CJOVEditPane.h"
#include "gui/motor/MotorSubscribers.h"

namespace jov::mfcext::mvc {
class IFormSession;
}

namespace jov::setup::qor {

class CommutationEditor;

// The "Commutation" box of the motor form: the Hall sensor as commutation source, the Hall
// spacing, trapezoidal or sinusoidal commutation, the brushed phase pair and a reset of the Hall
// alignment. Rows show by the kind of motor and commutation.
class CCommutationPane : public mfcext::mvc::CJOVEditPane,
                         public IMotorChangeSubscriber,
                         public IFeedbackChangeSubscriber,
                         public IEncoderChangeSubscriber {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1304;
    enum ControlIds : int {
        IdHalls = 3628,
        IdAngleLabel = 3733,
        IdAngle = 3729,
        IdTrapezoidal = 1427,
        IdSinusoidal = 1428,
        IdReset = 1039,
        IdPhasingLabel = 1418,
        IdPhasing = 1429,
    };

    // Told after the user picked trapezoidal or sinusoidal commutation.
    class ICommutationSubscriber {
    public:
        virtual ~ICommutationSubscriber() = default;
        virtual void OnCommutationTypeChanged() = 0;
    };

    // Whether the motor is brushless is read from the edited model each time, not fixed here.
    explicit CCommutationPane(mfcext::mvc::IFormSession& session, QWidget* parent = nullptr);
    ~CCommutationPane() override;

    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    int GetTemplateId() const override { return kTemplateId; }
    void InitControls() override;
    void UpdateControls() override;
    void OnDetached() override;
    void RevertChanges() override;
    bool IsControlEnabled(int id) override;

    void OnMotorChanged(int reason) override;
    void OnFeedbackChanged(bool flag) override;
    // The encoder pane's settings changed.
    void OnEncoderChanged() override;

    void AddCommutationSubscriber(ICommutationSubscriber* subscriber) { subscribers_.Add(subscriber); }
    void RemoveCommutationSubscriber(ICommutationSubscriber* subscriber) { subscribers_.Remove(subscriber); }
    bool IsTrapezoidalDisabled() const { return trapezoidalDisabled_; }
    CommutationEditor* Editor() const;

protected:
    bool event(QEvent* event) override;

private:
    void CreateEditor();
    void Refresh();
    void UpdateVisibility();
    void OnHallsClicked();
    // Asks before the Halls are cleared by hand while their table is the drive's only record.
    bool ConfirmHallsCleared();
    void OnTypeClicked(int control);
    void OnResetClicked();
    // The instance of the motor feedback: 1 an incremental encoder, 2-5 a serial encoder, -1 none.
    int MotorFeedbackInstance() const;

    mfcext::mvc::IFormSession& session_;
    QWidget* box_;
    bool trapezoidalDisabled_ = false;
    SubscriberList<ICommutationSubscriber> subscribers_;
    bool enabled_;
};

}  // namespace jov::setup::qor
