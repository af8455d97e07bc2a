#include "transfer/digital/HostControllerTransfer.h"

#include "config/cache/CacheEditor.h"
#include "model/DriveModel.h"
#include "transfer/digital/AuxiliaryGearing.h"

namespace jov::motion::drive::transfer::digital {

namespace {

constexpr int kHostFollowingFeature = 1;

}  // namespace

HostControllerTransfer::HostControllerTransfer(DriveController* drive, ITransferHost* host)
    : ClassTransfer(drive, kHostControllerGroup, host)
{}

bool HostControllerTransfer::FromCache(int model)
{
    SelectModel(model);
    config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr)
        return false;
    bool replaced = false;
    for (int c = 0; c < 2; ++c) {
        model::CommandConfiguration& command = GetSelectedModel().GetControl().driveConfiguration.GetConfiguration(c);
        if (!command.HasFeatureBit(kHostFollowingFeature))
            continue;
        if (const auto gearing = ReadAuxGearing(*editor, c))
            replaced = ReplaceGearing(command, *gearing) || replaced;
    }
    return replaced;
}

bool HostControllerTransfer::ToCache(bool writeEachParameter, bool wait)
{
    RecordWriteFlags(writeEachParameter, wait);
    SelectModel(1);
    if (GetCacheEditor() == nullptr)
        return false;
    bool ok = true;
    for (int c = 0; c < 2; ++c) {
        model::CommandConfiguration& working = GetModel(1).GetControl().driveConfiguration.GetConfiguration(c);
        model::CommandConfiguration& reference = GetModel(0).GetControl().driveConfiguration.GetConfiguration(c);
        if (working.GetSource(0).GetKind() != model::control::SourceKind::Network ||
            !working.HasFeatureBit(kHostFollowingFeature) || working.GetGearing() == nullptr)
            continue;
        model::electrical::Calibration_Gearing gearing = *working.GetGearing();
        ReduceGearing(gearing);
        if (!SameGearing(&gearing, reference.GetGearing())) {
            ok = StoreAuxGearing(*this, c, gearing, reference.GetGearing(), writeEachParameter, wait) && ok;
            reference.SetGearing(&gearing);
        }
        working.SetGearing(&gearing);
    }
    if (writeEachParameter)
        return ok;
    return TransferObject(kAuxCommandObject, kDirectionWrite, wait) && ok;
}

void HostControllerTransfer::Sync()
{
    CopyGearings(GetModel(0), GetModel(1));
}

}  // namespace jov::motion::drive::transfer::digital
