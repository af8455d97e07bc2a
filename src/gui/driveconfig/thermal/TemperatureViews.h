#pragma once

#include "framework/FormTemplateIds.h"
#include "framework/IEditTracker.h"
#include "framework/views/CJOVEditPane.h"
#include "framework/views/CJOVEditView.h"

class QBoxLayout;
class QComboBox;
class QVBoxLayout;

namespace jov::setup::qor {

class CCSConfigPane;
class TemperatureLimitsEditor;
class ThermistorEditor;

// A form whose temperature levels are measured on the drive's temperature input (drive-level
// control source 2): its "Source Type:" choice (none, an analog input or an interface input) and
// the pane below it that sets the chosen input up.
class TemperatureInputView : public mfcext::mvc::CJOVEditView {
    Q_OBJECT
public:
    enum SourceType : int { NoSource = 0, AnalogInput = 1, InterfaceInput = 2 };
    // The levels, their maxima and the input, alike on every temperature form.
    enum TemperatureControlIds : int {
        IdActive = 1250,
        IdMaxFault = 2377,
        IdInactive = 1485,
        IdMaxReset = 2375,
        IdActiveUnits = 2385,
        IdMaxFaultUnits = 2393,
        IdInactiveUnits = 2387,
        IdMaxResetUnits = 2395,
        IdSourceType = 3640,
        IdSourcePlace = 3637,
    };

    ~TemperatureInputView() override;

    // The form's levels on a TemperatureLimitsEditor of the drive's protocol version.
    void OnInitialUpdate() override;
    void InitView() override;
    void DropEdits() override;
    // The framework's discard (the save question's No) reverts the panes, then the form's own: the
    // levels and the temperature input the drive has come back, with the input's pane.
    void OnPanesReverted() override;
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    TemperatureLimitsEditor* Editor() const;
    CCSConfigPane* SourcePane() const { return sourcePane_; }

protected:
    TemperatureInputView(int templateId, mfcext::mvc::IFormSession* session, QWidget* parent);

    // The "Source Type:" row into `layout`, the input's pane below `place`; the combo gets `id`.
    void BuildSourceType(QWidget* parent, QBoxLayout* layout, QVBoxLayout* place, int id);
    // The source type the working copy holds, its pane shown (or refreshed).
    void ShowSourceFromModel();
    void ShowSourcePane(int type);
    void RemoveSourcePane();
    // The source type was chosen: the old input set aside, the new one's pane shown.
    virtual void OnSourceTypeChanged();
    // The input's pane changed what it assigns.
    virtual void OnSourcePaneChanged();
    bool TemperatureInputChanged() const;
    // A changed input asks the drive configuration's subscribers.
    bool ValidateTemperatureInput();
    // The editor's apply, then the drive configuration when the input changed (the input given up
    // releases its settings in the drive); a refused configuration is told with `failure`.
    void ApplyWithTemperatureInput(const QString& failure, const QString& title);
    // The drive configuration written when the input changed; false when the drive refused it.
    bool ApplyTemperatureInput();
    bool event(QEvent* event) override;

    QComboBox* sourceType_ = nullptr;
    bool destroyed_ = false;

private:
    QVBoxLayout* place_ = nullptr;
    CCSConfigPane* sourcePane_ = nullptr;  // a child of the view while it is shown
};

// The form "Temperature": the motor over-temperature levels and the input that measures the motor
// temperature.
class CConfTemperatureView : public TemperatureInputView {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::Temperature;
    static constexpr int kDialogId = 161;

    explicit CConfTemperatureView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);

    void UpdateTitleAndControls() override;
    bool Validate() override;
    void Apply() override;

protected:
    bool IsControlEditable(int id) override;

private:
    void ShowValues();
};

// The form "Thermistor": the motor thermistor or thermal switch and the resistances or switch state
// at which its event action is active.
class CConfThermistorView : public mfcext::mvc::CJOVEditView {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::Thermistor;
    static constexpr int kDialogId = 574;
    enum ControlIds : int {
        IdSensorType = 3287,
        IdActiveLevel = 3291,
        IdInactiveLevel = 3290,
        IdActiveWhen = 3288,
        IdOffsetLabel = 4576,
        IdOffset = 4577,
        IdOffsetUnits = 4583,
    };

    explicit CConfThermistorView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    void InitView() override;
    void UpdateTitleAndControls() override;
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }

    ThermistorEditor* Editor() const;

protected:
    bool IsControlEditable(int id) override;
};

// The thermistor settings as a pane of the "Thermal Regulation" form (template 574): the controls
// of the "Thermistor" form on an editor of its own. It tracks its own edits: its apply writes the
// drive only after a change.
class ThermistorConfPane : public mfcext::mvc::CJOVEditPane, public mfcext::mvc::IEditTracker {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 574;

    explicit ThermistorConfPane(mfcext::mvc::IFormSession& session, QWidget* parent = nullptr);

    int GetTemplateId() const override { return kTemplateId; }
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    void InitControls() override;
    void UpdateControls() override;
    bool IsControlEnabled(int id) override;
    bool Apply() override;
    void RevertChanges() override;
    QString TakeApplyFailure() override;
    void OnEdited() override;
    void OnEditsDropped() override { changed_ = false; }

    ThermistorEditor* Editor() const;
    bool IsChanged() const { return changed_; }

private:
    mfcext::mvc::IFormSession& session_;
    bool changed_ = false;
};

}  // namespace jov::setup::qor
