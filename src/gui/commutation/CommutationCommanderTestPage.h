#pragma once

#include "framework/FormTemplateIds.h"
#include "framework/views/CJOVSetupView.h"

#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace jov::motion::host::AutoComm {
class ICommutationCommander;
}

namespace jov::setup::qor {

// A developer page that drives the drive's commutation commander by hand: starts and ends its
// mode, sets a current with a ramp, turns the field absolutely, relatively or at a velocity, holds,
// continues and ends, latches the position, and shows the commander's status bits and readings
// every 100 ms. The program opens it from a developer entry shown with the hidden features.
class NewCommutationCommander_TestPage : public mfcext::mvc::CJOVSetupView {
    Q_OBJECT
public:
    // A developer page: its id is its dialog, its entry shows with the hidden features.
    static constexpr int kTemplateId = mfcext::mvc::form::CommutationCommanderTestPage;
    static constexpr int kTimerId = 360;
    static constexpr int kTimerPeriodMs = 100;
    static constexpr const char* kTitle = "New Commutation Commander Test Page";
    enum ControlIds : int {
        IdInitialize = 4306,
        IdMoveAbsolute = 3641,
        IdMoveRelative = 3642,
        IdMoveVelocityPlus = 3643,
        IdMoveVelocityMinus = 3648,
        IdSetCurrent = 3644,
        IdLatch = 3649,
        IdHold = 3645,
        IdContinue = 3646,
        IdEnd = 3647,
        IdPosition = 4309,
        IdVelocity = 1114,
        IdCurrent = 4343,
        IdRamp = 1116,
        IdPhaseAngle = 4339,
        IdMeasuredCurrent = 4341,
        IdCommutationPosition = 4347,
        IdLatchedPosition = 4355,
    };
    // The status indicators by bit 0 to 10.
    static constexpr std::array<int, 11> kStatusControls{4327, 4329, 4328, 4330, 4332, 4334,
                                                         4335, 4336, 4331, 4337, 4338};

    using Factory = std::function<std::unique_ptr<motion::host::AutoComm::ICommutationCommander>()>;

    explicit NewCommutationCommander_TestPage(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);
    ~NewCommutationCommander_TestPage() override;

    void OnInitialUpdate() override;
    void InitView() override {}
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    bool TracksModified() override { return false; }

    // Reads the commander's status and readings into the page.
    void Poll();
    // Once the mode has ended nothing is read: the indicators and the readings are cleared.
    void ClearReadings();
    motion::host::AutoComm::ICommutationCommander* Commander() const { return commander_.get(); }

protected:
    void OnPanesDetached() override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Runs a button's action; a failure is shown.
    void Command(const std::function<void(motion::host::AutoComm::ICommutationCommander&)>& action);
    void ReadInputs();
    void ShowFailure(const QString& text);
    void SetText(int id, const QString& text);

    std::unique_ptr<motion::host::AutoComm::ICommutationCommander> commander_;
    std::atomic<bool> polling_{true};
    QTimer* timer_;
    QPushButton* initialize_;
    int position_ = 0;
    double velocity_ = 15.0;
    double current_ = 1.0;
    double ramp_ = 5.0;
};

}  // namespace jov::setup::qor
