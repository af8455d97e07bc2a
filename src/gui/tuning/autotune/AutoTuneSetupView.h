#pragma once

#include "framework/FormTemplateIds.h"
#include "framework/editors/TransferEditor.h"
#include "framework/views/CJOVEditView.h"

class QCheckBox;
class QComboBox;
class QGroupBox;

namespace jov::setup::qor {

// Whether the tuning library writes its raw input data to capture files (false at program start;
// the set-up page's check box sets it, the results panes read it when they set up a run).
bool RawDataCapture();
void SetRawDataCapture(bool on);

// The motor data the tuning procedures depend on, read-only, from the working model's motor.
// Parameters: 0 motor type, 1 manufacturer, 2 model, 3 peak current, 4 continuous current,
// 5 poles, 6 maximum speed, 7 torque constant, 8 inertia.
class AutoTuneSetupEditor : public mfcext::mvc::TransferEditor {
public:
    enum Param : int {
        MotorType = 0,
        Manufacturer = 1,
        Model = 2,
        PeakCurrent = 3,
        ContinuousCurrent = 4,
        Poles = 5,
        MaxSpeed = 6,
        TorqueConstant = 7,
        Inertia = 8,
    };

    explicit AutoTuneSetupEditor(mfcext::mvc::IFormSession& session);

    bool initialize() override;
    bool apply() override { return true; }
    int GetTransferIndex(int) override;
    bool getEnumParam(int id, int& value) override;
    bool getEnumEntries(int id, EnumEntries& entries) override;
    bool getStringParam(int id, QString& text) override;
    bool getDoubleParam(int id, double& value) override;

    // The motor's row in the type list ("Brushed" .. "AC Induction"); -1 for none.
    int MotorTypeIndex() const;
};

// "AutoTune Limits and Setup": the motor data the tuning works with, an "Update" button that
// takes the user to the motor's page, and (with the hidden features) the raw-data capture switch.
class AutoTuneSetupView : public mfcext::mvc::CJOVEditView {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::AutoTuneLimitsAndSetup;
    static constexpr int kDialogId = 1380;
    enum ControlIds : int {
        IdMotorGroup = 4414,
        IdMotorType = 1001,
        IdManufacturer = 3616,
        IdModel = 3661,
        IdPeakCurrent = 3632,
        IdContinuousCurrent = 3687,
        IdMaxSpeed = 3681,
        IdKt = 3686,
        IdPoles = 4103,
        IdInertia = 1563,
        IdUpdate = 4134,
        IdSetupGroup = 4415,
        IdRawData = 4135,
    };

    explicit AutoTuneSetupView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);

    void InitView() override;
    void OnInitialUpdate() override;
    void UpdateTitleAndControls() override;
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    bool CanStayWithScope() override { return false; }

private:
    void ShowValues();
    void OnUpdate();

    QComboBox* motorType_;
    QGroupBox* setupGroup_;
    QCheckBox* rawData_;
};

}  // namespace jov::setup::qor
