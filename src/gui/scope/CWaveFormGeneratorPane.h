#pragma once

#include "framework/views/CJOVEditPane.h"

#include <QEvent>
#include <QPointer>

#include <functional>
#include <memory>

class QTimer;

namespace jov::mfcext::mvc {
class IFormSession;
class LivePoll;
}  // namespace jov::mfcext::mvc
namespace jov::motion::host::control {
class WaveformCommander;
}
namespace jov::motion::drive::transfer {
class TransferSet;
}

namespace jov::setup::qor {

class WaveFormGeneratorEditor;

// "Waveform Generator": excites a loop of the drive with a test signal (DC, square, triangle or
// sine) while a scope watches. On/Off puts the drive into its test mode with the wave and takes it
// out again; a start is possible only a second after the last start or stop. A drive that left the
// test mode by itself, or restarted and runs no wave, turns the box off within a second and says
// so; the generator is switched off when the pane goes, whatever the session's access.
class CWaveFormGeneratorPane : public mfcext::mvc::CJOVEditPane {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 164;
    enum ControlId : int {
        IdTarget = 3269,
        IdType = 3268,
        IdFrequency = 1827,
        IdAmplitude = 1829,
        IdZeroAmplitude = 2008,
        IdAmplitudeUnit = 1823,
        IdOffset = 1831,
        IdOffsetFromPosition = 1012,
        IdOffsetUnit = 1834,
        IdDutyCycle = 1830,
        IdOnOff = 3285,
        IdIcon = 4078,
    };
    static constexpr int kTickMs = 500;
    // Posted to the parent, with wParam 1, when the generator stops: the scope resets its drawing.
    static constexpr int kGeneratorStoppedEvent = QEvent::User + 3;

    CWaveFormGeneratorPane(QWidget* parent, mfcext::mvc::IFormSession& session);
    ~CWaveFormGeneratorPane() override;

    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    int GetTemplateId() const override { return kTemplateId; }
    void InitControls() override;
    void UpdateControls() override { RefreshControls(); }
    void OnDetached() override;
    bool IsControlEnabled(int id) override;

    void RefreshControls();
    // The handlers of the controls.
    void OnTargetChanged();
    void OnTypeChanged();
    void OnZeroAmplitude();
    void OnOffsetFromPosition();
    void OnOnOff();
    void OnTick();
    // The drive's supervisor configuration read again: the configuration in force decides the
    // targets offered.
    void OnDriveConfigurationStored();

    WaveFormGeneratorEditor* editor() const;
    bool isOn() const;
    int ticks() const { return ticks_; }

private:
    class ProjectUpdateSubscriber;

    void BuildControls();
    void CommitReal(int id, int control);
    void ApplyWhenRunning();
    void SwitchOn();
    void SwitchOff();
    // What the drive runs, read while the generator is on: a drive that runs no wave any more
    // (restarted, or its test mode ended) turns the generator off.
    std::function<bool()> PrepareModeRead();
    void OnModeRead(bool succeeded);
    void ShowIcon(bool on);
    void ReadConfigurationIndex();
    void FillCombos();
    bool IsConnected() const;
    bool HasFullAccess() const;

    mfcext::mvc::IFormSession& session_;
    std::unique_ptr<motion::host::control::WaveformCommander> commander_;
    std::unique_ptr<ProjectUpdateSubscriber> subscriber_;
    motion::drive::transfer::TransferSet* transfers_ = nullptr;
    QTimer* timer_;
    // The drive's supervisor mode as the last read found it; written by the poll's worker.
    std::shared_ptr<int> driveMode_ = std::make_shared<int>(0);
    // Declared after the commander it reads through, so that it (and a read still out) ends first.
    std::unique_ptr<mfcext::mvc::LivePoll> modePoll_;
    unsigned ticks_ = 2;
    bool detached_ = false;
};

}  // namespace jov::setup::qor
