#pragma once

#include "framework/CallQueue.h"
#include "framework/FormTemplateIds.h"
#include "framework/views/CJOVEditView.h"
#include "gui/commutation/ManualCommutationView.h"
#include "procedures/commutation/ManualCommutation.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QTimer;

namespace jov::setup::qor {

class CJOVNumEdit;

// The second-generation manual commutation form ("ManualComm2.0"): the host's manual commutation
// procedure turns the motor while a button is held and reports the Hall state against the angle;
// the form draws it on the dial against the Hall sequence and offset chosen on the form, and Apply
// hands the Hall settings back to the procedure, which writes them into the drive.
//
// A move's current ramp waits on the procedure, so a press runs on a thread of its own; the
// release that comes meanwhile takes the current away once the ramp is done. A release ramps the
// current down to zero on that thread too, and the procedure waits for the drive to get there.
// Meanwhile that thread reads the position, angle and current for the form.
class ManualComm2_0View : public mfcext::mvc::CJOVEditView,
                          public ManualCommButtonCallbacks,
                          public motion::host::AutoComm::IManualCommSubscriber {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::ManualComm2;
    static constexpr int kDialogId = 1328;
    static constexpr int kTimerId = 350;
    static constexpr int kTimerPeriodMs = 250;
    static constexpr double kMaxOffset = 60;
    static constexpr double kMaxRate = 90;
    static constexpr double kStartRate = 30;
    using Settings = motion::host::AutoComm::CommutationSettings;
    using Pattern = CManualCommutationView::Pattern;

    explicit ManualComm2_0View(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);
    ~ManualComm2_0View() override;

    void OnInitialUpdate() override;
    void InitView() override {}
    void Apply() override;
    bool Validate() override { return true; }
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    bool CanStayWithScope() override { return false; }

    // The electrical angle at which a Hall state (1 to 6) is centred in a sequence.
    static double TableCentre(int sequence, int state);
    // The sequence (0 to 5, "ABC" to "CBA") and whole-degree offset (within 60 degrees) whose
    // table the Hall centres follow; sequence 0 and offset 0 when none does.
    static std::pair<int, double> SequenceOf(const Settings& settings);
    // The Hall centres of the sequence moved by the offset, and the edges of Hall 1 from them.
    // False when the record lacks state 3 or 4, whose centres give the edges.
    static bool ComputeHallEdges(Settings& settings, int sequence, double offset);
    static Pattern PatternOf(int sequence);

    motion::host::AutoComm::ManualCommutation* Procedure() const { return procedure_.get(); }
    const Settings& EditedSettings() const { return settings_; }
    CPhaseHallsStateCtrl* Dial() const { return layout_.dial; }
    // A move starting or the current ramping down: the procedure is busy off the user-interface thread.
    bool IsBusy() const { return busy_.load(); }

    void OnButtonPressed(int buttonId) override;
    void OnButtonReleased() override;
    // The procedure's worker: copies the samples over to the user-interface thread.
    void OnHallSamples(const std::vector<motion::host::AutoComm::HallSample>& samples) override;
    // The thread that waits for a ramp: its readings go over to the user-interface thread.
    void OnRampReadings(const motion::host::AutoComm::ManualCommReadings& readings) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Asks before an Apply that ends the registration on the encoder's index; true to go on.
    bool ConfirmIndexGivenUp();
    void OnTick();
    void ShowReadings(const motion::host::AutoComm::ManualCommReadings& readings);
    void OnOffsetCommitted();
    void ReadControls();
    void DrawConfigured(bool redraw);
    void DisableEditing();
    void ShowException(const QString& text);
    void Teardown();
    // Runs the work on the mover thread, then `then` (whether it went without an exception) on
    // the user-interface thread; an exception's text is shown.
    void OffTheUiThread(std::function<void()> work, std::function<void(bool)> then);
    bool IsRunning() const { return running_; }

    // Declared first, destroyed last: samples posted by the worker are dropped with it.
    mfcext::mvc::CallQueue calls_;
    std::unique_ptr<motion::host::AutoComm::ManualCommutation> procedure_;
    Settings settings_;
    ManualCommLayout layout_;
    CJOVNumEdit* currentEdit_ = nullptr;
    CJOVNumEdit* rateEdit_ = nullptr;
    CJOVNumEdit* offsetEdit_ = nullptr;
    double committedOffset_ = 0;  // the offset the pattern and the settings were last drawn with
    QTimer* timer_;
    std::thread mover_;
    std::atomic<bool> busy_{false};
    bool releasePending_ = false;
    bool running_ = false;
    bool usable_ = false;
    int sequence_ = 0;
    bool tornDown_ = false;
};

}  // namespace jov::setup::qor
