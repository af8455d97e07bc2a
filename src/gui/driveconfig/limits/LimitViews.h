#pragma once

#include "framework/FormTemplateIds.h"
#include "framework/views/CJOVEditView.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QVBoxLayout;

namespace jov::setup::qor {

class CCSConfigPane;
class CDriveConfShuntPane;
class CurrentLimitsEditor;
class CurrentMonitorConfPane;
class PositionLimitsEditor;
class QuickStopEditor;
class VelocityLimitsEditor;
class VoltageLimitsEditor;

// A limits form of one data editor: it shows its editor's values in the controls it binds; a
// discard puts the working copy of the editor's groups back (as every edit view does).
class LimitsEditView : public mfcext::mvc::CJOVEditView {
    Q_OBJECT
public:
    using CJOVEditView::CJOVEditView;

protected:
    // A row of label, edit and units label in the grid; the units label's id may be 0 (none).
    void AddEditRow(QGridLayout* grid, int row, const char* label, int edit, int units);
};

// The form "Current": peak and continuous current with their times and maxima, the input that
// scales the current limit, and, on newer drives, the current monitor's levels.
class CDriveConfCurrentLimitsView : public LimitsEditView {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::Current;
    static constexpr int kDialogId = 185;
    // Drives above this protocol-version index have the current monitor.
    static constexpr int kLastVersionWithoutMonitor = 22;
    enum ControlIds : int {
        IdPeak = 1500,
        IdContinuous = 1501,
        IdPeakTime = 1502,
        IdFoldback = 1503,
        IdPeakMax = 3987,
        IdPeakTimeMax = 3988,
        IdContinuousMax = 3989,
        IdFoldbackMax = 3990,
        IdContinuousUnits = 3306,
        IdScalingSource = 3640,
        IdScalingPlace = 3637,
        IdMonitorFrame = 4603,
    };
    enum ScalingSource : int { NoScaling = 0, AnalogScaling = 1, InterfaceScaling = 2 };

    explicit CDriveConfCurrentLimitsView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);
    ~CDriveConfCurrentLimitsView() override;

    void OnInitialUpdate() override;
    void InitView() override;
    void UpdateTitleAndControls() override;
    bool Validate() override;
    void Apply() override;
    void DiscardChanges() override;

    CurrentLimitsEditor* Editor() const;
    CCSConfigPane* ScalingPane() const;
    CurrentMonitorConfPane* MonitorPane() const;

private:
    void ShowMaxima();
    void ShowValues();
    void OnPeakCommitted();
    void OnScalingSourceChanged();
    void ShowScalingPane(int type);
    void RemoveScalingPane();
    void RemoveMonitorPane();
    bool ScalingSourceChanged() const;

    QComboBox* scaling_;
    QVBoxLayout* scalingPlace_;
    QGroupBox* monitorFrame_;
    QPointer<CCSConfigPane> scalingPane_;
    QPointer<CurrentMonitorConfPane> monitorPane_;
};

// The form "Position": the measured and target position limits and the windows, in the user's
// position unit, and whether the limits are enforced.
class CDriveConfPositionLimitsView : public LimitsEditView {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::Position;
    static constexpr int kDialogId = 187;
    enum ControlIds : int {
        IdInHome = 1741,
        IdInPosition = 2552,
        IdFollowing = 1743,
        IdMaxMeasured = 1448,
        IdMinMeasured = 1336,
        IdMaxTarget = 1444,
        IdMinTarget = 1331,
        IdDisable = 2658,
    };

    explicit CDriveConfPositionLimitsView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    void InitView() override;
    void UpdateTitleAndControls() override;
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }

    PositionLimitsEditor* Editor() const;

private:
    QCheckBox* disable_;
};

// The form "Stop": the quick-stop decelerations of the position and the velocity modes.
class CDriveConfStopView : public LimitsEditView {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::Stop;
    static constexpr int kDialogId = 668;
    enum ControlIds : int {
        IdPositionMode = 2816,
        IdVelocityMode = 2813,
        IdPositionUnits = 2818,
        IdVelocityUnits = 2811
    };

    explicit CDriveConfStopView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    void InitView() override;
    void UpdateTitleAndControls() override;
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }

    QuickStopEditor* Editor() const;
};

// The form "Velocity": the motor over speed, the directional limits that never exceed it, and the
// velocity windows, in the user's velocity unit.
class CDriveConfVelocityLimitsView : public LimitsEditView {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::Velocity;
    static constexpr int kDialogId = 188;
    enum ControlIds : int {
        IdOverSpeed = 1868,
        IdZeroWindow = 1866,
        IdAtWindow = 1871,
        IdFollowingError = 1873,
        IdPositive = 1874,
        IdNegative = 1876,
        IdFirstUnits = 2516,
    };

    explicit CDriveConfVelocityLimitsView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    void InitView() override;
    void UpdateTitleAndControls() override;
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }

    VelocityLimitsEditor* Editor() const;

private:
    void ShowValue(int param);
};

// The form "Voltage": the nominal bus voltage and the over- and under-voltage limits between the
// power board's bounds, with the shunt regulator of boards that have one. Its changes need a store.
class CDriveConfVoltageLimitsView : public LimitsEditView {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::Voltage;
    static constexpr int kDialogId = 190;
    enum ControlIds : int {
        IdNominal = 1475,
        IdOverVoltage = 1505,
        IdUnderVoltage = 1506,
        IdBoardMaximum = 1507,
        IdBoardMinimum = 1508,
        IdShuntPlace = 3983,
    };

    explicit CDriveConfVoltageLimitsView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    void InitView() override;
    void UpdateTitleAndControls() override;
    bool RequiresStore() override { return true; }
    bool RequiresReboot() override { return false; }
    bool CanStayWithScope() override { return false; }

    VoltageLimitsEditor* Editor() const;
    CDriveConfShuntPane* ShuntPane() const;

private:
    QVBoxLayout* shuntPlace_;
    QPointer<CDriveConfShuntPane> shunt_;
};

}  // namespace jov::setup::qor
