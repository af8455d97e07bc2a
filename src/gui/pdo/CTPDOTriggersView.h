#pragma once

#include "framework/FormTemplateIds.h"
#include "framework/views/CJOVEditPane.h"
#include "framework/views/CJOVSetupView.h"
#include "gui/pdo/TPDOTriggerEditors.h"

#include <QDialog>

#include <array>
#include <memory>

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace jov::setup::qor {

// Chooses the transmit PDOs a trigger fires: every CANopen transmit PDO of the working model, the
// trigger's checked. OK adds and removes the changed ones; Cancel changes nothing. The list can be
// changed only in the session's read/write access state.
class CTPDOAssignDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1370;
    enum ControlIds : int { IdIcon = 3635, IdText = 3633, IdList = 3960 };

    CTPDOAssignDialog(TriggerRef& trigger, QWidget* parent = nullptr);
    QListWidget* List() const { return list_; }
    void accept() override;

private:
    void FillTpdoList();

    TriggerRef& trigger_;
    QListWidget* list_;
};

// The base of the trigger panes: the trigger's PDO list ("TPDOs:") with the button that opens
// the assignment dialog. Each pane edits its condition through its own editor, which it owns.
class CTPDOEvents : public mfcext::mvc::CJOVEditPane {
    Q_OBJECT
public:
    enum ControlIds : int { IdTpdosLabel = 4082, IdTpdoList = 4083, IdAssign = 4084 };
    // Runs the assignment dialog (tests answer it).
    using AssignRunner = std::function<void(CTPDOAssignDialog&)>;

    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    bool Validate() override { return true; }
    void ShowTpdoList();
    void OnAssignTpdos();
    static void SetAssignRunner(AssignRunner runner);
    TriggerRef* Trigger() const { return trigger_.get(); }

protected:
    CTPDOEvents(mfcext::mvc::IFormSession& session, std::size_t trigger, QWidget* parent);
    // Adds the "TPDOs:" row to the pane's form.
    void AddTpdoRow(QFormLayout& form);
    // Makes the pane's editor and trigger reference afresh.
    void CreateEditor(mfcext::mvc::JOVDataEditor* editor);

    mfcext::mvc::IFormSession& session_;
    std::size_t triggerIndex_;

private:
    std::unique_ptr<TriggerRef> trigger_;
    QLabel* tpdoList_ = nullptr;
};

class CTPDOTimerPane : public CTPDOEvents {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1355;
    enum ControlIds : int { IdPeriodLabel = 4080, IdPeriod = 3343, IdMs = 4081 };
    CTPDOTimerPane(mfcext::mvc::IFormSession& session, std::size_t trigger, QWidget* parent = nullptr);
    int GetTemplateId() const override { return kTemplateId; }
    void InitControls() override;
    void UpdateControls() override;
};

class CTPDOBitChangePane : public CTPDOEvents {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1351;
    enum ControlIds : int { IdSourceLabel = 3809, IdSource = 4088, IdMaskLabel = 4099, IdMask = 4091 };
    CTPDOBitChangePane(mfcext::mvc::IFormSession& session, std::size_t trigger, QWidget* parent = nullptr);
    int GetTemplateId() const override { return kTemplateId; }
    void InitControls() override;
    void UpdateControls() override;
};

class CTPDOValueChangePane : public CTPDOEvents {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1358;
    enum ControlIds : int {
        IdSourceLabel = 3809,
        IdSource = 4088,
        IdDeltaLabel = 4085,
        IdDelta = 4086,
        IdUnits = 4087
    };
    explicit CTPDOValueChangePane(mfcext::mvc::IFormSession& session, QWidget* parent = nullptr);
    int GetTemplateId() const override { return kTemplateId; }
    void InitControls() override;
    void UpdateControls() override;

private:
    void ShowValue();
};

class CTPDOValueReachedPane : public CTPDOEvents {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1360;
    enum ControlIds : int {
        IdSourceLabel = 3809,
        IdSource = 4088,
        IdValueLabel = 4085,
        IdValue = 3619,
        IdUnits = 4092,
        IdSlopeLabel = 4090,
        IdPositive = 4016,
        IdNegative = 4018,
    };
    explicit CTPDOValueReachedPane(mfcext::mvc::IFormSession& session, QWidget* parent = nullptr);
    int GetTemplateId() const override { return kTemplateId; }
    void InitControls() override;
    void UpdateControls() override;

private:
    void ShowValue();
    void OnSlopeClicked();

    QRadioButton* positive_;
    QRadioButton* negative_;
};

// "TPDO Events": the six transmit-PDO triggers of a CANopen drive, one pane each. Apply stores the
// triggers group (transfer 7) into the cache and on to the drive.
class CTPDOTriggersView : public mfcext::mvc::CJOVSetupView {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::CanTpdoEvents;
    static constexpr int kDialogId = 1368;

    explicit CTPDOTriggersView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);

    void InitView() override;
    void Apply() override;
    void DiscardChanges() override;
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }

    // The pane of trigger 0-5.
    CTPDOEvents* Pane(std::size_t trigger) const { return panes_[trigger]; }

private:
    std::array<CTPDOEvents*, 6> panes_{};
};

}  // namespace jov::setup::qor
