#pragma once

#include "framework/editors/TransferEditor.h"
#include "framework/views/CJOVEditPane.h"

#include <functional>

class QLineEdit;
class QPushButton;

namespace jov::setup::qor {

class GainsSync;

// The position status of the gain-set forms: the measured and the target position (read from the
// drive) and the preset position, which "Set" latches into the drive's position counter.
class PositionStatusPageEditor : public mfcext::mvc::TransferEditor {
public:
    enum Parameter : int { MeasuredPosition = 0, TargetPosition = 1, PresetPosition = 2 };

    explicit PositionStatusPageEditor(mfcext::mvc::IFormSession& session);

    mfcext::mvc::IFormSession* GetSession() override { return &session_; }
    bool initialize() override;
    bool apply() override;
    bool getUnits(int id, QString& text) override;
    bool getDoubleParam(int id, double& value) override;
    bool isValid() override;
    // Reads the position status from the drive (waiting for it: the gain-set form does this on
    // its sync's worker).
    bool updateValues() override;
    bool acceptDoubleParam(int id, double value) override;
    int GetTransferIndex(int id) override;
    double toDisplayUnits(int id, double value) override;
    double fromDisplayUnits(int id, double value) override;

private:
    mfcext::mvc::IFormSession& session_;
};

// The pane of the position status. Its values are shown with 8 significant digits.
class PositionStatusPage : public mfcext::mvc::CJOVEditPane {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 4452;
    enum ControlIds : int {
        IdPreset = 2602,
        IdSet = 1024,
        IdPresetLabel = 3314,
        IdMeasuredLabel = 3308,
        IdTargetLabel = 3310,
        IdMeasured = 3311,
        IdTarget = 3312,
        IdPresetUnits = 3317,
        IdMeasuredUnits = 3315,
        IdTargetUnits = 3316,
    };

    // The pane owns the editor.
    explicit PositionStatusPage(PositionStatusPageEditor* editor, QWidget* parent = nullptr);

    void setSync(GainsSync* sync) { sync_ = sync; }
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    int GetTemplateId() const override { return kTemplateId; }
    void InitControls() override;
    // Preset, measured and target position.
    void UpdateControls() override;
    // Measured and target position only: what the drive changes by itself.
    void ShowPositions();
    void RevertChanges() override;
    // The preset is a command that "Set" sends, not a setting the form keeps: typing it leaves the
    // form unmodified.
    void NotifyModified() override {}

    QLineEdit* presetEdit() const { return preset_; }
    QPushButton* setButton() const { return set_; }

    // The preset position into the drive's counter: the preset goes to the drive, then its latch
    // is pulsed 0, 1, 0, each write checked. False (and the user told) when any step fails.
    bool presetPosition();

private:
    PositionStatusPageEditor& editor() const;

    QLineEdit* preset_;
    QPushButton* set_;
    GainsSync* sync_ = nullptr;
};

}  // namespace jov::setup::qor
