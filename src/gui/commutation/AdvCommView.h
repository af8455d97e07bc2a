#pragma once

#include "framework/FormTemplateIds.h"
#include "framework/views/CJOVEditPane.h"
#include "framework/views/CJOVSetupView.h"

#include <QPointer>

class QVBoxLayout;

namespace jov::setup::qor {

class AdvCommCouplingEditor;
class AdvCommHallsEditor;
class AdvCommRegistrationEditor;

// The coupling of the motor feedback to the motor phases: polarities, counts per electrical
// cycle and the null torque angle of an absolute sinusoidal commutation.
class CAdvCommCouplingPane : public mfcext::mvc::CJOVEditPane {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1320;
    enum ControlIds : int {
        IdWiringPolarity = 4054,
        IdFeedbackPolarity = 4055,
        IdCommutationPolarity = 4056,
        IdCountsPerCycle = 4057,
        IdNullTorqueAngle = 4058,
        IdWiringLabel = 4074,
    };
    // The last protocol index whose drives keep a serial encoder's wiring polarity.
    static constexpr int kLastWiringPolarityIndex = 32;

    explicit CAdvCommCouplingPane(QWidget* parent = nullptr);

    int GetTemplateId() const override { return kTemplateId; }
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    void InitControls() override;
    void UpdateControls() override;
    bool IsControlEnabled(int id) override;
    void RevertChanges() override;
    void OnDetached() override { SetEditor(nullptr, false); }

    AdvCommCouplingEditor* Editor() const;
};

// The phase centres of the Hall states 0 to 7, shown only.
class CAdvCommHallsPane : public mfcext::mvc::CJOVEditPane {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1332;
    static constexpr int kHallEdits[8] = {1469, 1470, 1267, 1273, 1286, 1291, 1301, 1314};

    explicit CAdvCommHallsPane(QWidget* parent = nullptr);

    int GetTemplateId() const override { return kTemplateId; }
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    void InitControls() override { UpdateControls(); }
    void UpdateControls() override;
    bool IsControlEnabled(int) override { return false; }
    void OnDetached() override { SetEditor(nullptr, false); }
};

class CAdvCommSynchronizationPane;
class CAdvCommTorqueAnglePane;

// The commutation type; for incremental sinusoidal commutation it holds the synchronisation and
// null-torque-angle panes, which share its editor.
class CAdvCommRegistrationPane : public mfcext::mvc::CJOVEditPane {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1333;
    enum ControlIds : int { IdType = 1072 };

    explicit CAdvCommRegistrationPane(QWidget* parent = nullptr);
    ~CAdvCommRegistrationPane() override;

    int GetTemplateId() const override { return kTemplateId; }
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    void InitControls() override;
    void UpdateControls() override;
    void RevertChanges() override;
    void OnDetached() override;

    void OnTypeChanged();
    AdvCommRegistrationEditor* Editor() const;
    CAdvCommSynchronizationPane* SynchronizationPane() const { return synchronization_; }
    CAdvCommTorqueAnglePane* TorqueAnglePane() const { return torqueAngles_; }

private:
    void ShowSubPanes(bool synchronization, bool torqueAngles);
    void RemoveSubPanes();
    mfcext::mvc::CJOVSetupView* View() const;

    QVBoxLayout* subPanes_;
    QPointer<CAdvCommSynchronizationPane> synchronization_;
    QPointer<CAdvCommTorqueAnglePane> torqueAngles_;
};

// Whether the commutation angle is synchronised to the rotor, and by what.
class CAdvCommSynchronizationPane : public mfcext::mvc::CJOVEditPane {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1337;
    enum ControlIds : int { IdMethod = 1058, IdSource = 1065 };

    explicit CAdvCommSynchronizationPane(QWidget* parent = nullptr);

    int GetTemplateId() const override { return kTemplateId; }
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    void InitControls() override;
    void UpdateControls() override;
    bool IsControlEnabled(int id) override;
    void OnDetached() override { SetEditor(nullptr, false); }
};

// The null-torque angles at the two edges of the synchronisation source.
class CAdvCommTorqueAnglePane : public mfcext::mvc::CJOVEditPane {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1339;
    enum ControlIds : int { IdSecondEdge = 4050, IdFirstEdge = 4051 };

    explicit CAdvCommTorqueAnglePane(QWidget* parent = nullptr);

    int GetTemplateId() const override { return kTemplateId; }
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    void InitControls() override { UpdateControls(); }
    void UpdateControls() override;
    void OnDetached() override { SetEditor(nullptr, false); }
};

// The form "Advanced Commutation": the coupling of the feedback to the motor phases, the Hall
// states' phase centres (when the Hall sensors serve the commutation) and the commutation type
// with its synchronisation. Each pane applies its own editor.
class CAdvCommView : public mfcext::mvc::CJOVSetupView {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::AdvancedCommutation;
    static constexpr int kDialogId = 317;
    static constexpr const char* kPhaseDetectErrorQuestion =
        "Apply will fail due to an active Phase Detect Error.\nMight indicate a configuration error.\nWould you "
        "like to proceed?";

    explicit CAdvCommView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);
    ~CAdvCommView() override;

    void OnInitialUpdate() override;
    void InitView() override;
    bool Validate() override;
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }

    CAdvCommCouplingPane* CouplingPane() const { return coupling_; }
    CAdvCommHallsPane* HallsPane() const { return halls_; }
    CAdvCommRegistrationPane* RegistrationPane() const { return registration_; }

private:
    // Binds the pane to its editor, places it in the grid and tracks it as the view's own.
    void PlacePane(mfcext::mvc::CJOVEditPane* pane, mfcext::mvc::JOVDataEditor* editor, QVBoxLayout* column);

    QVBoxLayout* left_;
    QVBoxLayout* right_;
    QPointer<CAdvCommCouplingPane> coupling_;
    QPointer<CAdvCommHallsPane> halls_;
    QPointer<CAdvCommRegistrationPane> registration_;
};

}  // namespace jov::setup::qor
