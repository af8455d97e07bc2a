#pragma once

#include "framework/IEditTracker.h"
#include "gui/driveconfig/analog/AnalogInputPanes.h"

#include <memory>

class QLineEdit;
class QListWidget;
class QRadioButton;
class QTimer;

namespace jov::mfcext::mvc {
class IFormSession;
}

namespace jov::setup::qor {

// A text of the drive's messages as a label shows it: "&&" (a literal ampersand where a mnemonic
// could be) as "&".
QString ShownText(const QString& text);

// Feature bit 1 of a command configuration: it follows its source through a gearing.
inline constexpr int kFollowingFeatureBit = 1;

class FollowingEditor;
class PWMDeviceEditor;
class StepAndDirDeviceEditor;

// A command-source setup pane of the command source form: it sets the configuration's command
// source while it is shown and edits the device behind it. Its holder gives it the drive and
// command configuration of the working copy before InitializePane.
class CommandSourcePane : public CCSConfigPane {
    Q_OBJECT
public:
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    // The editor's data is valid, or the user takes the digital I/O conflicts of its device away.
    bool Validate() override;
    // The configuration's command source is set aside: following off, no command.
    void ReleaseSource() override;

protected:
    CommandSourcePane(mfcext::mvc::IFormSession& session, QWidget* parent);
    // The configuration's index (0 or 1); -1 without a configuration.
    int ConfigIndex() const;
    // The configuration's command comes from the source now (feature bits 0 and 1 off).
    void TakeSource(int kind, int number);
    bool SourceIs(int kind, int number) const;
    // An edit of the pane's grid: a label, the edit and a units label.
    QLineEdit* AddEditRow(int row, const QString& label, int edit, int unitsId, const QString& units);

    mfcext::mvc::IFormSession& session_;
};

// Encoder following (template 551): the input and output counts of the gearing by which the
// configuration follows encoder 2. Typed counts are committed when the holder applies.
class CCSEncoderFollowingDialog : public CommandSourcePane, public mfcext::mvc::IEditTracker {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 551;
    enum ControlIds : int { IdInputCounts = 3170, IdOutputCounts = 3171, IdBar = 3138 };

    CCSEncoderFollowingDialog(mfcext::mvc::IFormSession& session, QWidget* parent = nullptr);

    int GetTemplateId() const override { return kTemplateId; }
    void InitControls() override;
    void UpdateControls() override;
    // Without a typed change nothing is written; else both counts, then the group.
    bool Apply() override;
    void RevertChanges() override;
    void OnEdited() override;
    void OnEditsDropped() override {}
    FollowingEditor* Editor() const;
    bool IsEditPending() const { return pending_; }

private:
    void OnTyped();
    // Commits one edit's count; false, with the reason in a balloon, when it is refused.
    bool CommitCount(int param, int control);

    bool pending_ = false;
};

// Step and direction (template 549): the input steps and the amount they command.
class CCSStepAndDirectionDialog : public CommandSourcePane {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 549;
    enum ControlIds : int { IdSteps = 3158, IdAmount = 3152, IdAmountUnits = 3188, IdBar = 3138 };

    CCSStepAndDirectionDialog(mfcext::mvc::IFormSession& session, QWidget* parent = nullptr);

    int GetTemplateId() const override { return kTemplateId; }
    void InitControls() override;
    void UpdateControls() override;
    bool Apply() override;
    void RevertChanges() override;
    StepAndDirDeviceEditor* Editor() const;

private:
    void ShowValues();
};

// PWM and direction (template 550): input type, scale and offset, the inversions, and the
// measured and commanded values read every 500 ms while the drive is connected. Every refresh
// makes a new editor.
class CCSPWMAndDirectionDialog : public CommandSourcePane {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 550;
    static constexpr int kRefreshMs = 500;
    enum ControlIds : int {
        IdPwmAndDirection = 3162,
        IdSingleInput = 3163,
        IdScale = 3164,
        IdOffset = 3165,
        IdInvertPwm = 3166,
        IdInvertDirection = 3167,
        IdMeasured = 3168,
        IdCommanded = 3169,
        IdCommandedUnits = 3191,
        IdScaleUnits = 3192,
    };

    CCSPWMAndDirectionDialog(mfcext::mvc::IFormSession& session, QWidget* parent = nullptr);
    ~CCSPWMAndDirectionDialog() override;

    int GetTemplateId() const override { return kTemplateId; }
    void InitControls() override;
    void UpdateControls() override;
    // Writes the drive configuration first when the source was not set yet, then the device.
    bool Apply() override;
    void RevertChanges() override;
    void OnDetached() override;
    bool IsControlEnabled(int id) override;
    PWMDeviceEditor* Editor() const;
    bool IsRefreshing() const;
    // One tick of the refresh: the live values read and shown.
    void ShowLiveValues();

private:
    void OnInputTypeClicked();
    void ShowInputType();
    void SetInversion(int param, bool inverted);

    QTimer* timer_;
};

// The interface input that serves a purpose (template 553): one of the drive's interface inputs,
// checked in a list where inputs another purpose uses are indeterminate; the selected row's
// register and scaled value are read every 500 ms. Modes: 1 and 2 the command source of
// configuration 0 or 1, 3 position and 4 velocity loop feedback, 5 current-limit scaling,
// 6 motor temperature.
class CCSInterfaceInputDialog : public CCSConfigPane {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 553;
    static constexpr int kRefreshMs = 500;
    enum ControlIds : int { IdList = 3177, IdRegister = 3176, IdScaled = 3153, IdUnits = 3195 };
    enum Mode : int {
        kNoMode = 0,
        kCommand0 = 1,
        kCommand1 = 2,
        kPositionFeedback = 3,
        kVelocityFeedback = 4,
        kCurrentLimit = 5,
        kTemperature = 6
    };

    CCSInterfaceInputDialog(mfcext::mvc::IFormSession& session, QWidget* parent = nullptr);
    ~CCSInterfaceInputDialog() override;

    void SetMode(int mode) { mode_ = mode; }
    int GetMode() const { return mode_; }
    int GetTemplateId() const override { return kTemplateId; }
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    void InitControls() override;
    void UpdateControls() override;
    // Refuses, with "This configuration requires a interface input.", while no input is checked.
    bool Validate() override;
    // The checked input (or none) into the mode's source slot of the working copy.
    bool Apply() override;
    void ReleaseSource() override;
    bool HasSource() override { return chosen_; }
    void OnDetached() override;

    // The checked input, -1 for none.
    int CheckedInput() const { return checked_; }
    QListWidget* List() const;
    bool IsRefreshing() const;
    // The selected row's live values read and shown (one tick of the refresh).
    void ShowLiveValues();
    // The scaled text of a value: "%.2f", with minus zero shown as "0.00".
    static QString FormatScaled(double value);

private:
    // Units categories of the scaled value.
    enum Units : int { kNoUnits, kCurrent, kTemperatureUnits, kVelocity, kPosition, kPercent };

    void FillList();
    void OnItemChanged(int row);
    void OnSelectionChanged();
    Units ModeUnits() const;
    Units ConfigurationUnits(int configuration) const;
    Units RowUnits(int row) const;
    QString UnitsText(Units units) const;
    void ShowUnits(Units units);
    // The source slot the mode writes: -1 the command source, else a drive-level slot.
    int ModeSlot() const;

    mfcext::mvc::IFormSession& session_;
    int mode_ = kNoMode;
    bool filling_ = false;
    int selected_ = -1;
    int checked_ = -1;
    bool chosen_ = false;
    QTimer* timer_;
};

// A text that says why the chosen source cannot be used (template 554).
class CCSMessageDialog : public mfcext::mvc::CJOVSetupPane {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 554;
    enum ControlIds : int { IdText = 3190 };

    explicit CCSMessageDialog(QWidget* parent = nullptr);

    void SetText(const QString& text);
    QString Text() const;
    int GetTemplateId() const override { return kTemplateId; }
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    void UpdateControls() override {}
    bool Validate() override { return true; }
    void CollectGroups(std::vector<int>&) override {}
    bool Apply() override { return true; }
};

// The hardware resources that stand in the way of the chosen source (template 555); its holder
// fills the list before the pane is set up.
class CCSResourceConflictDialog : public mfcext::mvc::CJOVSetupPane {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 555;
    enum ControlIds : int { IdList = 2682 };

    explicit CCSResourceConflictDialog(QWidget* parent = nullptr);

    void AddResource(const QString& resource) { resources_.push_back(resource); }
    void ClearResources() { resources_.clear(); }
    const std::vector<QString>& Resources() const { return resources_; }
    int GetTemplateId() const override { return kTemplateId; }
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    void InitControls() override;
    void UpdateControls() override {}
    bool Validate() override { return true; }
    void CollectGroups(std::vector<int>&) override {}
    bool Apply() override { return true; }

private:
    std::vector<QString> resources_;
};

// The pane that gives a sensor its source: an analog input (the analog pane's use `analogUse`) or an
// interface input (`interfaceMode`), bound to the session's working drive configuration. Forms that
// measure something on an input of the drive (current-limit scaling, motor temperature) host it.
CCSConfigPane* MakeSensorSourcePane(mfcext::mvc::IFormSession& session, bool analog, int analogUse, int interfaceMode,
                                    QWidget* parent);

}  // namespace jov::setup::qor
