#include "transfer/digital/FollowingSourceTransfer.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigVersion.h"
#include "model/DriveModel.h"
#include "model/devices/DeviceFactory.h"
#include "transfer/digital/AuxiliaryGearing.h"
#include "model/control/DriveLevelSources.h"

namespace jov::motion::drive::transfer::digital {

namespace {

using model::kCommandSource;

constexpr int kFollowingFeature = 1;
constexpr unsigned kFollowingInputPathField = 0;
constexpr unsigned short kAuxiliaryPath = 0;
const model::control::ControlSource kAuxiliaryEncoder{model::control::SourceKind::Encoder, 1};

}  // namespace

FollowingSourceTransfer::FollowingSourceTransfer(DriveController* drive, ITransferHost* host)
    : SourceTransfer(drive, kFollowingSourceGroup, host)
{}

bool FollowingSourceTransfer::NextSource(SourceCursor& source)
{
    if (source == kAuxiliaryEncoder)
        return false;
    source = kAuxiliaryEncoder;
    return true;
}

bool FollowingSourceTransfer::Exchange(bool wait)
{
    return TransferObject(kAuxCommandObject, kDirectionRead, wait);
}

bool FollowingSourceTransfer::WriteSources(bool wait)
{
    return TransferObject(kAuxCommandObject, kDirectionWrite, wait);
}

void FollowingSourceTransfer::GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max)
{
    SourceTransfer::GetScaledLimits(objectId, parameter, step, min, max);
    if (objectId == kAuxCommandObject && (parameter == 0 || parameter == 2))
        min = 1.0;
}

void FollowingSourceTransfer::AfterSync()
{
    CopyGearings(GetModel(0), GetModel(1));
}

std::unique_ptr<model::Device> FollowingSourceTransfer::LoadSourceDevice(const SourceCursor&, int slot,
                                                                         int configuration)
{
    config::CacheEditor* editor = GetCacheEditor();
    if (slot != kCommandSource || !IsCommandConfiguration(configuration) || editor == nullptr)
        return nullptr;
    const std::unique_ptr<model::electrical::Calibration_Gearing> gearing = ReadAuxGearing(*editor, configuration);
    if (gearing == nullptr)
        return nullptr;
    model::DriveModel& selected = GetSelectedModel();
    model::CommandConfiguration& command = selected.GetControl().driveConfiguration.GetConfiguration(configuration);
    ReplaceGearing(command, *gearing);
    if (!(command.GetSource(kCommandSource) == kAuxiliaryEncoder))
        return nullptr;
    return model::CreateDevice(model::DeviceType::EncoderGeneric, 0, kAuxiliaryEncoder.GetNumber(),
                               &selected.GetDigital().GetSignalSet(), GetConfigVersion());
}

bool FollowingSourceTransfer::ResetGearing(int configuration)
{
    config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr)
        return false;
    const bool input = editor->setValue<unsigned short>(kAuxCommandObject, AuxInputParameter(configuration), 1);
    const bool output = editor->setValue<short>(kAuxCommandObject, AuxOutputParameter(configuration), 0);
    return input && output;
}

bool FollowingSourceTransfer::StoreGearing(int configuration)
{
    model::CommandConfiguration& working = GetModel(1).GetControl().driveConfiguration.GetConfiguration(configuration);
    model::CommandConfiguration& reference =
        GetModel(0).GetControl().driveConfiguration.GetConfiguration(configuration);
    if (working.GetGearing() == nullptr)
        return true;
    model::electrical::Calibration_Gearing gearing = *working.GetGearing();
    ReduceGearing(gearing);
    working.SetGearing(&gearing);
    if (SameGearing(&gearing, reference.GetGearing()))
        return true;
    // The counts go to the drive with the group's objects, not one by one.
    RecordWriteFlags(false, false);
    bool ok = StoreAuxGearing(*this, configuration, gearing, reference.GetGearing(), false, false);
    working.SetGearing(&gearing);

    // The drive takes its command input from the auxiliary encoder, not the counter module.
    const config::ConfigVersion* version = GetConfigVersion();
    if (version != nullptr && version->FindParameter(kCounterModuleObject, 0)) {
        ok = GetCacheEditor()->setField<unsigned short>(kCounterModuleObject, 0, kFollowingInputPathField,
                                                        kAuxiliaryPath) &&
             TransferParameter(kCounterModuleObject, 0, kDirectionWrite, false) && ok;
    }
    reference.SetGearing(&gearing);
    return ok;
}

bool FollowingSourceTransfer::StoreSourceDevice(model::Device&, int slot, const SourceCursor&, int configuration)
{
    if (!IsCommandConfiguration(configuration))
        return true;
    return slot == kCommandSource ? StoreGearing(configuration) : ResetGearing(configuration);
}

bool FollowingSourceTransfer::ClearSourceDevice(const SourceCursor&, int configuration)
{
    return !IsCommandConfiguration(configuration) || ResetGearing(configuration);
}

bool FollowingSourceTransfer::StoreSourceAbsent(int configuration)
{
    if (!IsCommandConfiguration(configuration))
        return true;
    const model::CommandConfiguration& command =
        GetModel(1).GetControl().driveConfiguration.GetConfiguration(configuration);
    if (!(command.GetSource(kCommandSource) == kAuxiliaryEncoder))
        return true;
    return command.HasFeatureBit(kFollowingFeature) ? StoreGearing(configuration) : ResetGearing(configuration);
}

}  // namespace jov::motion::drive::transfer::digital
