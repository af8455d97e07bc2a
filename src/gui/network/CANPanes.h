#pragma once

#include "framework/views/CJOVEditPane.h"

class QComboBox;
class QLineEdit;

namespace jov::setup::qor {

class CANProtocolEditor;

// The initial mode of operation (CANopen object 0x6060) a drive on a CANopen-carrying network
// starts in, and the period of the cyclic modes. A changed mode takes effect at the drive's reset.
class CCANModeConfigPane : public mfcext::mvc::CJOVEditPane {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 875;
    enum ControlIds : int {
        IdMode = 3827,
        IdPeriodGroup = 3820,
        IdPeriod = 3343,
        IdPeriodUnits = 3828,
    };
    // The item data of the entry shown for a mode the list does not offer.
    static constexpr int kUnknownMode = -1;

    explicit CCANModeConfigPane(QWidget* parent = nullptr);

    // Takes the editor (owned) and shows its settings.
    void Rebind(CANProtocolEditor* editor);

    void InitControls() override;
    void UpdateControls() override;
    bool RequiresStore() override { return modeChanged_; }
    bool RequiresReboot() override { return modeChanged_; }
    int GetTemplateId() const override { return kTemplateId; }

private:
    void ShowPeriod();
    // Selects "Unknown" when the mode is none of the list's.
    void SelectUnknownWhenUnlisted();

    QComboBox* mode_;
    QLineEdit* period_;
    bool modeChanged_ = false;
};

// The node-guarding settings of a drive on a CANopen network: guard time and lifetime factor. It
// edits through the mode pane's editor, which it does not own.
class CCANConfigPane : public mfcext::mvc::CJOVEditPane {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1069;
    enum ControlIds : int {
        IdGroup = 3832,
        IdGuardTimeLabel = 3833,
        IdGuardTime = 3834,
        IdGuardTimeUnits = 3835,
        IdLifetimeLabel = 3836,
        IdLifetime = 3838,
    };

    explicit CCANConfigPane(QWidget* parent = nullptr);

    // Uses the editor (not owned) and shows its settings.
    void Rebind(CANProtocolEditor* editor);

    void InitControls() override { UpdateControls(); }
    void UpdateControls() override;
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    int GetTemplateId() const override { return kTemplateId; }
};

}  // namespace jov::setup::qor
