#pragma once

#include "framework/editors/TransferEditor.h"

#include <functional>

namespace jov::motion::drive::config {
class UnitExpression;
}
namespace jov::motion::drive::model {
class WorkingUnits;
class WorkingUnitsSelection;
}  // namespace jov::motion::drive::model

namespace jov::setup::qor {

// The user's units (group 57) in the working copy: the torque (or force) and temperature units,
// per set (0 positions, 1 velocities) the feedback unit and the load unit with the ratio between
// them, the load unit system (rotary or linear), and custom units with their labels and ratios.
// Enumerated units carry catalogue unit ids.
class UserUnitsEditor : public mfcext::mvc::TransferEditor {
public:
    enum Param : int {
        TorqueUnit = 0,
        TemperatureUnit = 1,
        FeedbackPositionUnit = 2,
        FeedbackPositionAmount = 3,
        FeedbackVelocityUnit = 4,
        FeedbackVelocityAmount = 5,
        UnitSystem = 6,
        LoadPositionUnit = 7,
        LoadPositionAmount = 8,
        LoadVelocityUnit = 9,
        LoadVelocityAmount = 10,
        CustomUnits = 11,
        CustomPositionLoadAmount = 12,
        CustomPositionAmount = 13,
        CustomPositionLabel = 14,
        CustomVelocityLoadAmount = 15,
        CustomVelocityAmount = 16,
        CustomVelocityLabel = 17,
    };
    static constexpr int kMaxLabelLength = 16;

    explicit UserUnitsEditor(mfcext::mvc::IFormSession& session);

    bool initialize() override;
    // Writes the units to the cache and the drive while holding the session's translation, which
    // then reloads them: no conversion on another thread sees them half replaced.
    bool apply() override;
    void revertChanges() override;
    int GetTransferIndex(int) override;
    bool requiresParameter(int id) override;
    bool getUnits(int id, QString& text) override;
    bool getDoubleParam(int id, double& value) override;
    bool getEnumParam(int id, int& value) override;
    bool getStringParam(int id, QString& text) override;
    bool getEnumEntries(int id, EnumEntries& entries) override;
    bool acceptDoubleParam(int id, double value) override;
    bool acceptEnumParam(int id, int value) override;
    bool acceptStringParam(int id, const QString& text) override;
    bool validateDoubleParam(int) override { return true; }
    // The units group's subscribers agree to the change.
    bool isValid() override;
    // Data group 9.
    void collectGroups(std::vector<int>& groups) override;
    void markSessionPending() override;

    // Told after a successful apply, so that every open form shows the new units.
    void SetUnitsApplied(std::function<void()> applied) { unitsApplied_ = std::move(applied); }

private:
    motion::drive::model::WorkingUnitsSelection* Selection() const;
    motion::drive::model::WorkingUnits* Units() const;
    // The catalogue id of the unit of a slot and set; -1 when none.
    int UnitId(int slot, int set) const;
    // The units a slot of a set allows, as choices.
    void UnitChoices(int slot, int set, EnumEntries& entries) const;
    void ChangeUnitSystem(int system);
    // A set's feedback unit; its amount in the ratio follows, so that the ratio means what it did.
    bool ChangeFeedbackUnit(motion::drive::model::WorkingUnits& units, int set,
                            const motion::drive::config::UnitExpression* unit);

    std::function<void()> unitsApplied_;
};

}  // namespace jov::setup::qor
