/*
 * Edits the loop configuration, the gain set and the command source of one drive configuration.
 * Loop mode and gain set go straight into the working copy, while a chosen command source waits in
 * pendingSource_ and is not written to the configuration here. The getters and setters share that
 * pending value; initialize, discardChanges and an accepted loop mode each reset it to 0. apply
 * sends the configuration group, so a source that is still pending is not part of what it writes.
 */
#include "gui/driveconfig/commandsource/DriveConfigEditor.h"

#include "config/cache/ConfigVersion.h"
#include "control/resources/HostResources.h"
#include "model/DriveModel.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;
constexpr int kAnalogInputSource = 1;

}  // namespace

bool DriveConfigEditor::initialize()
{
    if (GetTransferSet() == nullptr || Config() == nullptr)
        return false;
    GetTransferSet()->EnsureTransfer(motion::drive::transfer::kDriveConfigurationGroup);
    pendingSource_ = 0;
    return true;
}

bool DriveConfigEditor::discardChanges()
{
    pendingSource_ = 0;
    return CommandDeviceEditor::discardChanges();
}

bool DriveConfigEditor::apply()
{
    return ApplyGroup(motion::drive::transfer::kDriveConfigurationGroup);
}

int DriveConfigEditor::GetTransferIndex(int)
{
    return motion::drive::transfer::kDriveConfigurationGroup;
}

bool DriveConfigEditor::getLabel(int id, QString& text)
{
    static const char* const kLabels[] = {"Loop Configuration", "Gain Set", "Command Source"};
    if (id < LoopConfiguration || id > CommandSource)
        return false;
    // The range check above keeps the index inside kLabels, whose order must follow the Param
    // values.
    text = QString::fromLatin1(kLabels[id]);
    return true;
}

bool DriveConfigEditor::getEnumParam(int id, int& value)
{
    const model::CommandConfiguration* config = Config();
    if (config == nullptr)
        return false;
    if (id == LoopConfiguration) {
        value = config->GetMode();
        return true;
    }
    if (id == CommandSource) {
        value = config->GetSource(0).GetKind();
        // A source already set wins over the pending one: with kind 1 and pending 4 the result is
        // 1, with kind 0 and pending 4 it is 4.
        if (value == 0)
            value = pendingSource_;
        return true;
    }
    return false;
}

bool DriveConfigEditor::acceptEnumParam(int id, int value)
{
    model::CommandConfiguration* config = Config();
    if (config == nullptr)
        return false;
    if (id == LoopConfiguration) {
        config->SetMode(value);
        // The pending source was chosen under the former mode, so taking a mode drops it, even
        // when the mode value stays the same.
        pendingSource_ = 0;
        return true;
    }
    if (id == CommandSource) {
        pendingSource_ = value;
        return true;
    }
    return false;
}

bool DriveConfigEditor::getIntParam(int id, int& value)
{
    if (id != GainSet || Config() == nullptr)
        return false;
    // Any non-zero selection reads as 1, so a stored 3 shows as 1; acceptIntParam narrows a
    // written value the same way.
    value = Config()->GetGainSetSelect() != 0 ? 1 : 0;
    return true;
}

bool DriveConfigEditor::acceptIntParam(int id, int value)
{
    if (id != GainSet || Config() == nullptr)
        return false;
    Config()->SetGainSetSelect(value != 0 ? 1 : 0);
    return true;
}

bool DriveConfigEditor::getEnumEntries(int id, EnumEntries& entries)
{
    entries.clear();
    if (id == LoopConfiguration) {
        for (const auto& [value, text] :
             {std::pair{1, "Current"}, std::pair{2, "Velocity"}, std::pair{4, "Position Around Velocity"},
              std::pair{3, "Position Around Current"}})
            entries.push_back({value, QString::fromLatin1(text), false});
        return true;
    }
    if (id != CommandSource)
        return false;
    const auto* resources = motion::host::HostResources::Find(GetDriveController());
    const auto* version = resources != nullptr ? resources->GetConfigVersion() : nullptr;
    // Without host resources or a configuration version the capability counts as missing, and the
    // analog entry is skipped below.
    const bool analog = version != nullptr && version->GetCapabilityFlag();
    for (const auto& [value, text] :
         {std::pair{0, "No Command"}, std::pair{1, "Analog Input"}, std::pair{7, "Step & Direction"},
          std::pair{4, "Encoder Following"}, std::pair{6, "Interface Input"}, std::pair{14, "Communication Channel"},
          std::pair{15, "PVT"}}) {
        if (value == kAnalogInputSource && !analog)
            continue;
        entries.push_back({value, QString::fromLatin1(text), false});
    }
    return true;
}

}  // namespace jov::setup::qor
