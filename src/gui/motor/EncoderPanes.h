#pragma once

#include "framework/views/CJOVEditPane.h"
#include "gui/motor/CommutationPane.h"
#include "gui/motor/MotorSubscribers.h"

class QLabel;

namespace jov::mfcext::mvc {
class IFormSession;
}

namespace jov::setup::qor {

class CBissBitLayoutCtrl;
class EncoderEditor;
class SerialEncoderEditor;

// An incremental encoder under a feedback choice: polarities, lines per revolution or length,
// and the index or reference marker.
class CIncrementalEncoderPane : public mfcext::mvc::CJOVEditPane,
                                public IMotorChangeSubscriber,
                                public IMotorSubscriber,
                                public CCommutationPane::ICommutationSubscriber {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1290;
    enum ControlIds : int {
        IdCommutationPolarity = 4482,
        IdFeedbackPolarity = 3662,
        IdResolution = 3617,
        IdResolutionUnits = 3727,
        IdIndex = 3626,
    };
    CIncrementalEncoderPane(mfcext::mvc::IFormSession& session, int slot, QWidget* parent = nullptr);
    ~CIncrementalEncoderPane() override;

    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    int GetTemplateId() const override { return kTemplateId; }
    void InitControls() override;
    void UpdateControls() override { ShowValues(); }
    void OnDetached() override;
    void RevertChanges() override;
    bool IsControlEnabled(int id) override;

    void OnMotorChanged(int reason) override;
    void OnMotorDataChanged() override {}
    void OnPolePitchUnitsChanged() override { ShowValues(); }
    void OnCommutationTypeChanged() override;

    // Told after the index marker changed, which the commutation's registration follows.
    void AddListener(IEncoderChangeSubscriber* listener) { listeners_.Add(listener); }
    void RemoveListener(IEncoderChangeSubscriber* listener) { listeners_.Remove(listener); }
    // The loop feedback form shows the polarities without letting them change.
    void DisablePolarity();
    // The values shown and not yet applied are given to the editor again, as after the feedback
    // devices' settings were read from the cache again.
    void Recommit();
    // Joins the motor form's notification list (and leaves it when the pane goes).
    void SubscribeToMotorEditor(MotorNotifyList* list);
    EncoderEditor* Editor() const;

private:
    void ReloadControls();
    void ShowValues();

    mfcext::mvc::IFormSession& session_;
    int slot_;
    MotorNotifyList* notifyList_ = nullptr;
    SubscriberList<IEncoderChangeSubscriber> listeners_;
    bool polarityEnabled_ = true;
};

// A digital absolute (serial) encoder under a feedback choice: its bit frame (resolutions, data
// widths, reserved bits), polarities and, by interface, the BiSS-C data format, clock and
// pre-trigger or the SSI clock. A linear motor's encoder is set by its counts per length instead
// of its turns. One class for the eight forms; SerialEncoderPane() picks the form.
class CSerialEncoderPane : public mfcext::mvc::CJOVEditPane {
    Q_OBJECT
public:
    enum ControlIds : int {
        IdCommutationPolarity = 4482,
        IdAdvanced = 4104,
        IdAdvancedSection = 4107,
        IdPreTriggerSlider = 4136,
        IdPreTriggerValue = 4137,
        IdClockPeriodSpin = 4554,
        IdClockPeriod = 3635,
        IdMemoryReset = 4626,
    };
    // From this protocol-version index a drive resets an EnDat 2.2 encoder's multi-turn memory.
    static constexpr int kFirstMemoryResetProtocol = 37;
    // The interfaces of FeedbackInterface.
    enum Interface : int { kBissC = 1, kEndat22 = 2, kTamagawa = 3, kSsi = 4 };
    static constexpr int kCommutationResolutionLimit = 20;

    struct Layout;

    ~CSerialEncoderPane() override;

    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    int GetTemplateId() const override;
    void InitControls() override;
    void UpdateControls() override { ShowValues(); }
    // The device's own check first: a frame the drive cannot read is not written.
    bool Apply() override;
    void OnDetached() override;
    void RevertChanges() override;

    void DisablePolarity() { SetPolarityEnabled(false); }
    void EnablePolarity() { SetPolarityEnabled(true); }
    // One step of the custom SSI clock period (20 ns a step) up (delta > 0) or down.
    void StepClockPeriod(int delta);
    // Resets the EnDat 2.2 encoder's multi-turn memory on a worker behind a modal wait window,
    // after the engineer agreed; says how it ended. A click while one runs starts nothing.
    void OnMemoryReset();
    int InterfaceKind() const;
    bool IsLinear() const;
    SerialEncoderEditor* Editor() const;
    CBissBitLayoutCtrl* BitLayout() const { return bitLayout_; }

private:
    friend CSerialEncoderPane* SerialEncoderPane(mfcext::mvc::IFormSession&, bool, int, int, QWidget*);
    CSerialEncoderPane(mfcext::mvc::IFormSession& session, const Layout& layout, int slot, QWidget* parent);

    void ShowValues();
    void CommitEdit(int param, int control);
    void SetPolarityEnabled(bool on);
    void ShowAdvanced();
    void RunMemoryReset();

    mfcext::mvc::IFormSession& session_;
    const Layout& layout_;
    int slot_;
    bool polarityEnabled_ = true;
    bool memoryResetRunning_ = false;
    CBissBitLayoutCtrl* bitLayout_ = nullptr;
};

// The serial encoder pane for an interface (1 BiSS-C, 2 EnDat 2.2, 3 Tamagawa, 4 SSI) of a
// linear or rotary motor; null for another interface.
CSerialEncoderPane* SerialEncoderPane(mfcext::mvc::IFormSession& session, bool linear, int interfaceKind, int slot,
                                      QWidget* parent);

}  // namespace jov::setup::qor
