#pragma once

#include "gui/driveconfig/io/CommandDeviceEditors.h"
#include "gui/driveconfig/units/DriveValueEditor.h"

namespace jov::motion::drive::model {
class Homing;
struct StartupOptions;
}  // namespace jov::motion::drive::model

namespace jov::setup::qor {

// The homing settings (group 25) of the working copy: 0 home position, 1 fast and 2 slow
// velocity, 3 acceleration (user units), 4 the method (read only), and the options the method is
// derived from: 5 index pulse (0/1), 6 home-switch edge, 7 limit switch, 8 direction, 9 hard stop
// (0/1). A combination that names no method leaves method 253, and the editor is then invalid.
// The slow velocity never exceeds the fast one, nor either the Motor Over Speed.
class HomingEditor : public DriveValueEditor {
public:
    enum Param : int {
        HomePosition = 0,
        FastVelocity = 1,
        SlowVelocity = 2,
        Acceleration = 3,
        Method = 4,
        Index = 5,
        HomeEdge = 6,
        LimitSwitch = 7,
        Direction = 8,
        HardStop = 9
    };

    explicit HomingEditor(mfcext::mvc::IFormSession& session);

    // Makes sure of the groups homing depends on; clears a stored index option the drive's
    // feedback cannot home to, with the notice "Home to Index disabled.".
    bool initialize() override;
    // Writes group 25; a refusal is shown as "Failed to store Homing configuration.".
    bool apply() override;
    void revertChanges() override;
    int GetTransferIndex(int) override;
    bool requiresParameter(int id) override;
    bool getLabel(int id, QString& text) override;
    bool getUnits(int id, QString& text) override;
    bool getIntParam(int id, int& value) override;
    bool getEnumParam(int id, int& value) override;
    bool acceptEnumParam(int id, int value) override;
    bool acceptDoubleParam(int id, double value) override;
    bool getEnumEntries(int id, EnumEntries& entries) override;
    double toDisplayUnits(int id, double value) override;
    double fromDisplayUnits(int id, double value) override;
    bool isValid() override;

    // Homing to the index pulse needs the position loop on an encoder, and a commutation that
    // leaves the index free (brushed, or incremental registered on the index).
    bool IsIndexAvailable() const;

private:
    motion::drive::model::Homing* Record() const;
    // A homing speed (shown value) within its rule: the slow one at most the fast one, both at most
    // the Motor Over Speed; otherwise the refusal is the editor's message.
    bool SpeedFits(int id, double shown);
};

// Hard-stop homing: 0 the back-off distance (group 25, user position units) and 2 to 7 the six
// criteria by which the drive detects the stop (group 46, 0/1), in the order of the hard-stop
// pane's check boxes.
class HomeHardStopEditor : public DriveValueEditor {
public:
    static constexpr int kBackoff = 0;
    static constexpr int kFirstCriterion = 2;
    static constexpr int kCriterionCount = 6;

    explicit HomeHardStopEditor(mfcext::mvc::IFormSession& session);

    bool initialize() override;
    // Writes groups 25 and 46; a refusal of either is shown, the criteria's first.
    bool apply() override;
    void revertChanges() override;
    int GetTransferIndex(int id) override;
    bool requiresParameter(int id) override;
    bool getUnits(int id, QString& text) override;
    bool getIntParam(int id, int& value) override;
    bool acceptIntParam(int id, int value) override;
    bool acceptDoubleParam(int id, double value) override;
    double toDisplayUnits(int id, double value) override;
    double fromDisplayUnits(int id, double value) override;

private:
    motion::drive::model::StartupOptions* Options() const;
};

// The gearing of following encoder 2 as the command source of a command configuration (group
// 24): 1 input and 2 output counts. Without a gearing the counts read 0 and are refused.
class FollowingEditor : public CommandDeviceEditor {
public:
    enum Param : int { Source = 0, InputCounts = 1, OutputCounts = 2 };

    explicit FollowingEditor(mfcext::mvc::IFormSession& session) : CommandDeviceEditor(session) {}

    // Gives the configuration a gearing of 1 to 1 counts where it has none in counts.
    bool initialize() override;
    // Writes group 24, and the host-controller group when the command comes from the network.
    bool apply() override;
    void revertChanges() override;
    int GetTransferIndex(int) override;
    int GetParamClassId(int id) override;
    int GetParamFieldId(int id) override;
    bool getLabel(int id, QString& text) override;
    bool getUnits(int id, QString& text) override;
    bool getIntParam(int id, int& value) override;
    bool acceptIntParam(int id, int value) override;
    bool validateIntRange(int id, int value) override { return validateDoubleRange(id, value); }

private:
    // Group 26 goes with group 24 while the configuration's command comes from the network.
    bool WithHostGroup() const;
};

}  // namespace jov::setup::qor
