#pragma once

#include "framework/FormTemplateIds.h"
#include "framework/views/CJOVSetupView.h"

#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace jov::motion::host::AutoTune {
class ChirpCurrentLoopTestCommander;
class ClosedLoopCurrentLoopTestCommander;
class ConstFreqCurrentLoopTestCommander;
class CurrentLoopTestCommander;
}  // namespace jov::motion::host::AutoTune

namespace jov::setup::qor {

// A developer's page that excites the drive's current loop by hand with its test generator: a
// constant frequency, a chirp, or a closed-loop test through the drive's waveform generator. The
// page collects the settings, makes the commander of the chosen test, initialises, starts and
// stops it (each drive exchange off the user-interface thread) and follows its state every
// 100 ms. Closing it stops the test and gives the drive back its gains and mode, and so does a
// drive whose bridge was switched off from elsewhere (the disable hot key) while it was initialised.
class CurrentLoopTestCommander_TestPage : public mfcext::mvc::CJOVSetupView {
    Q_OBJECT
public:
    // Not one of the program's document templates: opened from the developer entry.
    static constexpr int kTemplateId = mfcext::mvc::form::kCurrentLoopTestPage;
    static constexpr int kTimerId = 370;
    static constexpr int kTimerPeriodMs = 100;
    // Every fifth tick the page reads whether the drive's bridge is still on.
    static constexpr int kBridgeCheckTicks = 5;
    enum ControlIds : int {
        IdRepeatCount = 4390,
        IdAmplitude = 4392,
        IdAmplitudeLabel = 4393,
        IdOffset = 1115,
        IdOffsetLabel = 4312,
        IdTransitionTime = 1116,
        IdStartFrequency = 1117,
        IdStopFrequency = 1118,
        IdStartDelay = 1119,
        IdTestLength = 1120,
        IdInitialize = 4389,
        IdStart = 4394,
        IdTestType = 4397,
        IdMotionGroup = 4308,
    };
    enum TestType : int { ConstantFrequency = 0, Chirp = 1, ClosedLoop = 2 };

    explicit CurrentLoopTestCommander_TestPage(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);
    ~CurrentLoopTestCommander_TestPage() override;

    void InitView() override;
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    bool CanStayWithScope() override { return false; }

    // The commander of the chosen test; null before one is made and after closing.
    motion::host::AutoTune::CurrentLoopTestCommander* commander() const { return current_; }
    bool running() const { return running_.load(); }
    double busVoltage() const { return busVoltage_; }

    // Stops the test and gives the drive back what the test changed.
    void ClosePanes();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void OnInitialize();
    void OnTestTypeChanged(int type);
    void OnStart();
    void OnTimer();
    // Reads the drive's bridge state; true when it is on or could not be read.
    bool DriveBridgeEnabled();
    // Stops the test and gives the drive back its gains and mode, the bridge staying off.
    void EndDisabledTest();
    // Collects the edits into the members (the data exchange towards them).
    void ReadEdits();
    void ShowEdits();
    // The chosen commander, configured from the members.
    // Throws the refusal, naming the page's fields, of an Amplitude and Offset out of range.
    void CheckAmplitudeAndOffset() const;
    void Configure();
    void SetControlsFor(int type);
    void ShowInitializeText();
    // Runs the drive work off the user-interface thread; a tuning exception is shown.
    bool Guarded(const std::function<void()>& work);

    QComboBox* testType_;
    QPushButton* initialize_;
    QPushButton* start_;
    QLabel* amplitudeLabel_;
    QLabel* offsetLabel_;
    QTimer timer_;

    int repeatCount_ = 0;
    double amplitude_ = 1.0;
    double offset_ = 1.0;
    int transitionTime_ = 0;
    double startFrequency_ = 1.0;
    double stopFrequency_ = 1.0;
    int startDelay_ = 0;
    int testLength_ = 1;
    double busVoltage_ = 0;
    double peakCurrent_ = 0;
    bool editsFilled_ = false;
    int ticks_ = 0;
    std::atomic<bool> running_{false};

    std::unique_ptr<motion::host::AutoTune::ConstFreqCurrentLoopTestCommander> constFreq_;
    std::unique_ptr<motion::host::AutoTune::ChirpCurrentLoopTestCommander> chirp_;
    std::unique_ptr<motion::host::AutoTune::ClosedLoopCurrentLoopTestCommander> closedLoop_;
    motion::host::AutoTune::CurrentLoopTestCommander* current_ = nullptr;
};

}  // namespace jov::setup::qor
