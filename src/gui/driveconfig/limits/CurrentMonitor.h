#pragma once

#include "framework/IEditTracker.h"
#include "framework/views/CJOVEditPane.h"
#include "gui/driveconfig/limits/LimitEditors.h"

#include <mutex>

namespace jov::setup::qor {

// The drive's current monitor (group 16): 0 the sustained-current indicator's turn-on delay (s),
// 1 the high-current level, 2 the sustained-current level, 3 its recovery level (A), 4 and 5 the
// high-current and sustained-current indicators enabled. The levels stay ordered recovery <=
// sustained <= high <= peak current limit; drives before the newest protocol want them strictly
// ordered.
class CurrentMonitorConfEditor : public GroupEditor {
public:
    enum Param : int { Delay = 0, HighCurrent = 1, Sustained = 2, Recovery = 3, HighEnabled = 4, SustainedEnabled = 5 };
    // From this protocol-version index on, a level may equal its neighbours.
    static constexpr int kFirstEqualLevelsVersion = 43;

    explicit CurrentMonitorConfEditor(mfcext::mvc::IFormSession& session);

    bool initialize() override;
    bool apply() override { return ApplyGroup(Group()); }
    bool requiresParameter(int id) override { return id >= Delay && id <= SustainedEnabled; }
    bool getDoubleParam(int id, double& value) override;
    bool acceptDoubleParam(int id, double value) override;
    bool getIntParam(int id, int& value) override;
    bool acceptIntParam(int id, int value) override;
    // Always valid with both indicators off; else the checks of 3, 2, 1 and 0.
    bool isValid() override;
    // The check of a level or the delay on its present value; false leaves the message.
    bool CheckParameter(int id);

    // The message of the ordered-level check of `id` (1, 2 or 3), empty when the level may stand
    // between its neighbours on a drive of the protocol-version index.
    static QString OrderedLevelMessage(int id, const QString& name, double value, const QString& lowerName,
                                       double lower, const QString& upperName, double upper, int version);

private:
    bool Check(int id, double value);
    double Level(int id) const;

    int version_ = kFirstEqualLevelsVersion;
    std::mutex checks_;
};

// "Current Monitor Event Levels Configuration" inside the current limits: the two indicators and,
// while either is on, their levels and the delay. A level that no longer fits is drawn yellow.
class CurrentMonitorConfPane : public mfcext::mvc::CJOVEditPane, public mfcext::mvc::IEditTracker {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1187;
    enum ControlIds : int {
        IdDelay = 4026,
        IdHighCurrent = 4027,
        IdSustained = 4028,
        IdRecovery = 4029,
        IdHighEnabled = 4030,
        IdSustainedEnabled = 4613,
        IdPeakLabel = 4622,
        IdFrame = 4623,
        IdRecoveryAtMost = 4598,
        IdSustainedAtMost = 4599,
        IdHighAtMost = 4601,
        IdDelayAtMost = 4602,
    };

    CurrentMonitorConfPane(mfcext::mvc::IFormSession& session, QWidget* parent = nullptr);

    int GetTemplateId() const override { return kTemplateId; }
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    void InitControls() override;
    void UpdateControls() override;
    bool Apply() override;
    QString TakeApplyFailure() override;
    void RevertChanges() override;
    void OnEdited() override;
    void OnEditsDropped() override {}

    CurrentMonitorConfEditor* Editor() const;
    bool IsEdited() const { return edited_; }
    // The edit of a level or the delay is drawn as not fitting.
    bool IsMarked(int control) const;
    bool DetailsShown() const;

protected:
    bool event(QEvent* event) override;

private:
    void ShowLevels();
    void ShowDetails();
    void MarkInvalid();

    mfcext::mvc::IFormSession& session_;
    std::vector<int> details_;
    bool edited_ = false;
    QString failure_;
};

}  // namespace jov::setup::qor
