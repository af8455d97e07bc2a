#pragma once

#include "framework/FormTemplateIds.h"
#include "gui/driveconfig/units/DriveValueEditor.h"
#include "framework/views/CJOVEditPane.h"
#include "framework/views/CJOVSetupView.h"

#include <array>
#include <cstdint>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;

namespace jov::motion::drive::model {
class Device_Simple_AnalogOutput;
}

namespace jov::setup::qor {

// One analog output (0 or 1) of the drive (group 0): 0 the drive signal it reproduces, 1 offset
// (V), 2 scale (the signal's unit per volt), 3 the output voltage and 4 the scaled value, both
// live (group 3). Scale and scaled value are shown in the user's units of the signal's quantity.
class AOSigCnvEditor : public DriveValueEditor {
public:
    enum Param : int { Source = 0, Offset = 1, Scale = 2, Output = 3, Scaled = 4 };
    AOSigCnvEditor(mfcext::mvc::IFormSession& session, int output);

    // False when the drive has no such output.
    bool initialize() override;
    bool apply() override;
    bool updateValues() override;
    void revertChanges() override;
    int GetTransferIndex(int id) override;
    int GetParamClassId(int id) override;
    int GetParamFieldId(int id) override;
    bool requiresParameter(int id) override;
    bool getLabel(int id, QString& text) override;
    bool getUnits(int id, QString& text) override;
    bool getStringParam(int id, QString& text) override;
    bool getEnumParam(int id, int& value) override;
    bool acceptEnumParam(int id, int value) override;
    bool acceptIntParam(int id, int value) override { return acceptEnumParam(id, value); }
    bool getDoubleParam(int id, double& value) override;
    bool acceptDoubleParam(int id, double value) override;
    double toDisplayUnits(int id, double value) override;
    double fromDisplayUnits(int id, double value) override;
    // Data groups 2, 6 and 9.
    void collectGroups(std::vector<int>& groups) override;

    int OutputIndex() const { return output_; }
    // The signal the output reproduces; 0 for none.
    std::int32_t Signal() const;

private:
    motion::drive::model::Device_Simple_AnalogOutput* Device() const;
    double ConvertForSignal(double value, bool toUser) const;

    int output_;
};

// The settings of one analog output inside the "Analog Outputs" form.
class CConfAOPane : public mfcext::mvc::CJOVEditPane {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 870;
    enum ControlIds : int {
        IdSignal = 3552,
        IdScale = 3151,
        IdScaleLabel = 3650,
        IdScaleUnits = 3194,
        IdOffset = 1831,
        IdOffsetLabel = 3652,
        IdOffsetUnits = 3654,
        IdOutput = 3156,
        IdOutputLabel = 3656,
        IdOutputUnits = 3658,
        IdScaled = 3815,
        IdScaledLabel = 3809,
        IdScaledUnits = 3816,
    };

    CConfAOPane(mfcext::mvc::IFormSession& session, int output, QMenu* signalMenu, QWidget* parent = nullptr);

    int GetTemplateId() const override { return kTemplateId; }
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    void InitControls() override;
    void UpdateControls() override { RefreshControls(); }
    void RefreshControls();
    // Reloads the live values and shows them.
    void ShowLiveValues();
    // Chooses the signal the output reproduces (as the signal menu does).
    void ChooseSignal(int signal);
    AOSigCnvEditor* Editor() const;

private:
    void ShowValueRows();

    mfcext::mvc::IFormSession& session_;
    int output_;
    QMenu* signalMenu_;
    QPushButton* signal_;
};

// The form "Analog Outputs": a pane per analog output the drive has, each routing a drive signal
// to its output with scale and offset, and the live output voltage and scaled value.
class CIOConfAnalogOuputsView : public mfcext::mvc::CJOVSetupView {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::AnalogOutputs;
    static constexpr int kDialogId = 194;
    enum ControlIds : int { IdGroup1 = 2303, IdGroup2 = 2309, IdNoOutputs = 2305 };
    static constexpr int kTimerPeriodMs = 500;

    explicit CIOConfAnalogOuputsView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);
    ~CIOConfAnalogOuputsView() override;

    void InitView() override;
    void UpdateTitleAndControls() override;
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }

    CConfAOPane* Pane(int output) const { return panes_[static_cast<std::size_t>(output)]; }
    QMenu* SignalMenu() const { return signalMenu_; }
    bool IsTimerRunning() const;

private:
    void BuildSignalMenu();

    std::array<CConfAOPane*, 2> panes_{};
    std::array<QWidget*, 2> groups_{};
    QLabel* noOutputs_;
    QMenu* signalMenu_;
    QTimer* timer_;
};

}  // namespace jov::setup::qor
