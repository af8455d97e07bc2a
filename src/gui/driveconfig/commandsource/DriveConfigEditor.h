#pragma once

#include "gui/driveconfig/io/CommandDeviceEditors.h"

namespace jov::setup::qor {

// One operating configuration of the drive (group 18): 0 the loop configuration, 1 the gain set,
// 2 the command source. A command source chosen is only kept as pending here: the command source
// form sets the source itself, through the setup pane of the source.
class DriveConfigEditor : public CommandDeviceEditor {
public:
    enum Param : int { LoopConfiguration = 0, GainSet = 1, CommandSource = 2 };

    explicit DriveConfigEditor(mfcext::mvc::IFormSession& session) : CommandDeviceEditor(session) {}

    bool initialize() override;
    // A discard forgets the source chosen but not yet set.
    bool discardChanges() override;
    // Writes group 18 from the working copy.
    bool apply() override;
    int GetTransferIndex(int) override;
    bool requiresParameter(int) override { return true; }
    bool getLabel(int id, QString& text) override;
    bool getEnumParam(int id, int& value) override;
    bool acceptEnumParam(int id, int value) override;
    bool getIntParam(int id, int& value) override;
    bool acceptIntParam(int id, int value) override;
    // "Analog Input" is offered only when the drive's configuration version has the capability.
    bool getEnumEntries(int id, EnumEntries& entries) override;

private:
    int pendingSource_ = 0;
};

}  // namespace jov::setup::qor
