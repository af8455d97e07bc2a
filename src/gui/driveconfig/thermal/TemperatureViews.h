#pragma once

#include "framework/FormTemplateIds.h"
#include "framework/views/CJOVEditView.h"

class QComboBox;
class QVBoxLayout;

namespace jov::setup::qor {

class CCSConfigPane;
class TemperatureLimitsEditor;
class ThermistorEditor;

// The form "Temperature": the motor over-temperature levels and the input that measures the motor
// temperature (none, an analog input or an interface input, set up in the pane below the choice).
class CConfTemperatureView : public mfcext::mvc::CJOVEditView {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::Temperature;
    static constexpr int kDialogId = 161;
    enum ControlIds : int {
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
    enum SourceType : int { NoSource = 0, AnalogInput = 1, InterfaceInput = 2 };

    explicit CConfTemperatureView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);
    ~CConfTemperatureView() override;

    void OnInitialUpdate() override;
    void InitView() override;
    void UpdateTitleAndControls() override;
    bool Validate() override;
    void Apply() override;
    void DropEdits() override;
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }

    TemperatureLimitsEditor* Editor() const;
    CCSConfigPane* SourcePane() const { return sourcePane_; }

protected:
    bool IsControlEditable(int id) override;
    bool event(QEvent* event) override;

private:
    void OnSourceTypeChanged();
    void ShowSourcePane(int type);
    void RemoveSourcePane();
    void ShowValues();
    bool TemperatureInputChanged() const;

    QComboBox* sourceType_;
    QVBoxLayout* place_;
    CCSConfigPane* sourcePane_ = nullptr;  // a child of the view while it is shown
    bool destroyed_ = false;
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

}  // namespace jov::setup::qor
