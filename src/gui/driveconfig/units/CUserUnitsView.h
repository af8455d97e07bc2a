#pragma once

#include "framework/FormTemplateIds.h"
#include "framework/views/CJOVEditPane.h"
#include "framework/views/CJOVEditView.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QTimer;
class QVBoxLayout;

namespace jov::setup::qor {

class UserUnitsEditor;

// The custom units of the "User Units" form: per row, an amount in the load unit equals an
// amount in the custom unit, which has a label of its own. Shown while custom units are on; it
// edits the view's user-units editor.
class CCustomLoadUnitPane : public mfcext::mvc::CJOVEditPane {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1174;
    enum ControlIds : int {
        IdPositionLoad = 3864,
        IdVelocityLoad = 3865,
        IdPositionCustom = 3866,
        IdVelocityCustom = 3867,
        IdPositionLabel = 3868,
        IdVelocityLabel = 3869,
        IdPositionUnits = 3870,
        IdVelocityUnits = 3871,
    };

    explicit CCustomLoadUnitPane(QWidget* parent = nullptr);

    int GetTemplateId() const override { return kTemplateId; }
    // Changed units need the drive's non-volatile memory to survive a restart.
    bool RequiresStore() override { return true; }
    bool RequiresReboot() override { return false; }
    void UpdateControls() override;
};

// The form "User Units": the units every other form shows positions, velocities, accelerations,
// torques and temperatures in. Controls stay disabled while the drive's active supervisor
// forbids changing them.
class CUserUnitsView : public mfcext::mvc::CJOVEditView {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::UserUnits;
    static constexpr int kDialogId = 1169;
    static constexpr int kTimerId = 280;
    static constexpr int kTimerPeriodMs = 500;
    enum ControlIds : int {
        IdFeedbackPositionAmount = 3855,
        IdFeedbackVelocityAmount = 3856,
        IdFeedbackPositionUnit = 3857,
        IdFeedbackVelocityUnit = 3858,
        IdUnitSystem = 3859,
        IdLoadPositionAmount = 3860,
        IdLoadVelocityAmount = 3861,
        IdLoadPositionUnit = 3862,
        IdLoadVelocityUnit = 3863,
        IdCustomPlaceholder = 3872,
        IdCustomUnits = 3873,
        IdTorqueUnit = 3875,
        IdTemperatureUnit = 3877,
    };

    explicit CUserUnitsView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);
    ~CUserUnitsView() override;

    void OnInitialUpdate() override;
    void InitView() override;
    void UpdateTitleAndControls() override;
    bool RequiresStore() override { return true; }
    bool RequiresReboot() override { return false; }
    bool CanStayWithScope() override { return false; }
    void OnPanesDetached() override;

    // Where the view tells the program that the units changed (every open form shows them anew).
    void SetUnitsApplied(std::function<void()> applied) { unitsApplied_ = std::move(applied); }
    CCustomLoadUnitPane* CustomPane() const { return customPane_; }
    UserUnitsEditor* Editor() const;
    // Runs the supervisor check now (the timer runs it every 500 ms).
    void CheckSupervisor();
    // Not while the drive's supervisor locks the units, as last checked.
    bool IsEditable() override { return !supervisorLocked_; }
    // Applies only when the supervisor, checked at once, does not lock the units.
    void OnApplyChanges() override;

protected:
    // The timer runs only while the form is shown: a closed form may outlive its session until
    // its frame is deleted, and must not poll through it.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ApplyCustomUnitsRule();
    void OnEnumChanged(int id, int control);

    QCheckBox* custom_;
    QVBoxLayout* customPlace_;
    CCustomLoadUnitPane* customPane_ = nullptr;
    QTimer* timer_;
    std::function<void()> unitsApplied_;
    bool refreshing_ = false;
    bool supervisorLocked_ = false;
};

// The dialog "Custom Preset Options": load a preset, save the present layout under a name, or
// load the preset's defaults (offered only for a preset that has stored settings; the scope forms
// say which have).
class CCustomPresetOptions : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 535;
    enum ControlIds : int { IdLoadPreset = 3127, IdSaveLayout = 1097, IdName = 1111, IdLoadDefaults = 4017 };
    enum Action : int { LoadPreset = 0, SaveLayout = 1, LoadDefaults = 2 };

    // `hasStoredSettings` tells whether a preset number has stored settings.
    explicit CCustomPresetOptions(std::function<bool(int preset)> hasStoredSettings, QWidget* parent = nullptr);

    // Before the dialog is shown.
    void SetPreset(const QString& name, int preset);
    QString GetName() const { return name_; }
    int GetAction() const { return action_; }
    bool IsDefaultsOffered() const;

    void accept() override;

private:
    std::function<bool(int)> hasStoredSettings_;
    QButtonGroup* actions_;
    QLineEdit* nameEdit_;
    QString name_;
    int action_ = LoadPreset;
    int preset_ = 0;
};

}  // namespace jov::setup::qor
