#pragma once

#include "framework/views/CJOVEditPane.h"
#include "framework/views/EditHandlers.h"

#include "framework/IEditTracker.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace jov::mfcext::mvc {
class IFormSession;
}

namespace jov::setup::qor {

class CurrentLimitsEditor;
class PositionLimitsEditor;
class ShuntEditor;
class VelocityLimitsEditor;

// A pane that owns a limits editor and writes it only when one of its values was edited.
class EditedLimitsPane : public mfcext::mvc::CJOVEditPane, public mfcext::mvc::IEditTracker {
    Q_OBJECT
public:
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    bool Apply() override;
    void OnEdited() override { edited_ = true; }
    void OnEditsDropped() override {}
    bool IsEdited() const { return edited_; }

protected:
    using CJOVEditPane::CJOVEditPane;
    // A row of the pane's grid: label, edit and units label; the units label is returned.
    QLineEdit* AddRow(int row, const char* label, int edit, int units);

private:
    bool edited_ = false;
};

// The velocity limits: over speed, the directional limits and the windows, in the user's velocity
// unit. A value above the motor's maximum speed is marked yellow.
class VelocityLimitsPane : public EditedLimitsPane {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 188;
    enum ControlIds : int {
        IdOverSpeed = 1868,
        IdZeroWindow = 1866,
        IdAtWindow = 1871,
        IdFollowingError = 1873,
        IdPositive = 1874,
        IdNegative = 1876,
        IdFirstUnits = 2516,
    };

    VelocityLimitsPane(mfcext::mvc::IFormSession& session, QWidget* parent = nullptr);
    int GetTemplateId() const override { return kTemplateId; }
    void InitControls() override;
    void UpdateControls() override;
    VelocityLimitsEditor* Editor() const;
    // The edit shows a value above the motor's maximum speed.
    bool IsMarked(int control) const;
    // The line under the limits that says what the yellow marks; hidden while none is marked.
    QLabel* MarkNote() const { return markNote_; }

private:
    void ShowValue(int control);
    void MarkOverMotorSpeed();

    mfcext::mvc::IFormSession& session_;
    QLabel* markNote_ = nullptr;
};

// The current limits with their maxima, as the limits review shows them.
class CurrentLimitsPane : public EditedLimitsPane {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1184;
    enum ControlIds : int {
        IdPeak = 1500,
        IdContinuous = 1501,
        IdPeakTime = 1502,
        IdFoldback = 1503,
        IdPeakMax = 3987,
        IdPeakTimeMax = 3988,
        IdContinuousMax = 3989,
        IdFoldbackMax = 3990,
    };

    CurrentLimitsPane(mfcext::mvc::IFormSession& session, QWidget* parent = nullptr);
    int GetTemplateId() const override { return kTemplateId; }
    void InitControls() override;
    void UpdateControls() override;
    CurrentLimitsEditor* Editor() const;

private:
    mfcext::mvc::IFormSession& session_;
};

// The position limits and windows, as the limits review shows them.
class PositionLimitsPane : public EditedLimitsPane {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1182;
    enum ControlIds : int {
        IdInHome = 1741,
        IdInPosition = 2552,
        IdFollowing = 1743,
        IdMaxMeasured = 1448,
        IdMinMeasured = 1336,
        IdMaxTarget = 1444,
        IdMinTarget = 1331,
    };

    PositionLimitsPane(mfcext::mvc::IFormSession& session, QWidget* parent = nullptr);
    int GetTemplateId() const override { return kTemplateId; }
    void InitControls() override;
    void UpdateControls() override;
    PositionLimitsEditor* Editor() const;

private:
    mfcext::mvc::IFormSession& session_;
};

// The shunt regulator inside the voltage limits: turn-on voltage, the internal shunt (read only)
// and the external shunt. With a shunt in use and the bus above the turn-on voltage, applying
// asks first.
class CDriveConfShuntPane : public mfcext::mvc::CJOVEditPane {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1246;
    enum ControlIds : int {
        IdTurnOn = 1848,
        IdUseInternal = 3981,
        IdUseExternal = 3982,
        IdExternalPower = 1884,
        IdExternalResistance = 1217,
        IdExternalInductance = 1245,
        IdInternalPower = 2409,
        IdInternalResistance = 2412,
        IdInternalInductance = 2413,
    };

    CDriveConfShuntPane(mfcext::mvc::IFormSession& session, QWidget* parent = nullptr);
    int GetTemplateId() const override { return kTemplateId; }
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    void InitControls() override;
    void UpdateControls() override;
    bool IsControlEnabled(int id) override;
    bool Validate() override;
    void RevertChanges() override;
    ShuntEditor* Editor() const;

private:
    mfcext::mvc::IFormSession& session_;
    QCheckBox* internal_;
    QCheckBox* external_;
};

}  // namespace jov::setup::qor
