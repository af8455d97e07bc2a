#pragma once

#include "framework/views/CJOVEditPane.h"

#include <QString>

class QButtonGroup;
class QLabel;
class QSlider;

namespace jov::mfcext::mvc {
class IFormSession;
}
namespace jov::motion::drive::model {
class CommandConfiguration;
}

namespace jov::setup::qor {

class CommandLimiterEditor;

// "Command Limiter" of a command-source form: how the configuration's command is limited or
// profiled (off, linear ramp, acceleration/deceleration, jerk limiting) and the limits of the
// choice, edited through the limiter editor that the choice and the loop call for. The form
// writes the configuration first, then the limits (ApplyEditor).
class CCommandProfilerPropPage : public mfcext::mvc::CJOVEditPane {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 483;
    // From this protocol-version index on, a velocity loop offers jerk limiting.
    static constexpr int kFirstJerkLimitingVersion = 22;
    // The functionality bit that switches the command limiter off in the firmware.
    static constexpr int kLimiterDisabledBit = 8;
    enum ControlIds : int {
        IdOff = 3400,
        IdLinearRamp = 3042,
        IdAccelDecel = 3043,
        IdJerkLimiting = 3044,
        IdPositiveGroup = 2438,
        IdNegativeGroup = 2440,
        IdJerkGroup = 4123,
        IdJerkSlider = 4122,
        IdJerkMin = 4128,
        IdJerkMax = 4129,
        IdJerk = 4124,
        IdJerkLabel = 4127,
        IdJerkUnits = 4126,
        IdCalculatedJerk = 4503,
        IdCalculatedLabel = 4502,
        IdCalculatedUnits = 4504,
    };
    enum Choice : int { Off = 0, LinearRamp = 1, AccelDecel = 2, JerkLimiting = 3 };
    // The value rows of parameters 0 to 3: edit, label and units label.
    static constexpr int kEdits[4] = {2423, 2424, 2425, 2426};
    static constexpr int kLabels[4] = {3293, 3294, 3295, 3296};
    static constexpr int kUnits[4] = {2430, 2429, 2427, 2428};

    CCommandProfilerPropPage(mfcext::mvc::IFormSession& session, int configuration, QWidget* parent = nullptr);
    ~CCommandProfilerPropPage() override;

    // The configuration of the working copy that the page edits; before the page is set up.
    void SetCommandConfiguration(motion::drive::model::CommandConfiguration* command) { command_ = command; }

    int GetTemplateId() const override { return kTemplateId; }
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    void InitControls() override;
    void UpdateControls() override;
    // Refuses limits that the drive would not take, saying so.
    bool Validate() override;
    // The choice and the editor from the configuration again (the form changed its loop).
    void ResetFromConfiguration();
    bool IsControlEnabled(int id) override;
    // The limits are written by ApplyEditor, after the configuration.
    bool Apply() override;
    void RevertChanges() override;

    // The limits of the chosen limiter into the cache and the drive.
    bool ApplyEditor();
    CommandLimiterEditor* Editor() const;
    int Chosen() const;
    // The text the jerk edit shows.
    QString JerkText() const;
    // Moves the jerk trackbar as the user does.
    void MoveJerk(int position);

private:
    void Choose(int choice);
    void RebuildEditor();
    void ShowValues();
    void ShowJerk();
    void ShowCalculatedJerk();
    void Layout();
    QString JerkTextAt(int position) const;
    bool LimiterDisabled() const;
    int Mode() const;

    mfcext::mvc::IFormSession& session_;
    int configuration_;
    motion::drive::model::CommandConfiguration* command_ = nullptr;
    // Set while the choice differs from the limiter the form had (the drive's, since it opened or
    // was applied): that limiter, whether the form was modified before, and how often it had been
    // marked modified after the page's own last mark. Choosing that limiter again, with nothing
    // else changed meanwhile, takes the form's mark back.
    bool awayFromDrive_ = false;
    int typeBeforeAway_ = 0;
    bool modifiedBeforeAway_ = false;
    std::uint64_t marksWhenAway_ = 0;
    QButtonGroup* choices_;
    QSlider* jerk_;
};

}  // namespace jov::setup::qor
