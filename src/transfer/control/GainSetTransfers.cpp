#include "transfer/control/GainSetTransfers.h"

#include "model/DriveModel.h"
#include "transfer/control/VelocityLoopTransfer.h"

namespace jov::motion::drive::transfer::control {

namespace {}  // namespace

bool GainSetValuesTransfer::FromCache(int model)
{
    SelectModel(model);
    const GainSetLayout layout = Layout();
    const int position = layout.positionObject;
    const int velocity = layout.velocityObject;
    model::GainSet read = model != 0 ? GetGainSetModel1() : GetGainSetModel0();

    bool positionComplete =
        ReadFlag(position, layout.positionFlagParameter, layout.flagField, read.positionFeedbackDirection);
    positionComplete = ReadScaled(position, layout.positionGain1, read.positionGain1) && positionComplete;
    positionComplete = ReadScaled(position, layout.positionGain2, read.positionGain2) && positionComplete;
    positionComplete = ReadScaled(position, layout.positionGain3, read.positionGain3) && positionComplete;
    positionComplete =
        ReadScaled(position, layout.positionAccelerationFeedForward, read.positionAccelerationFeedForward) &&
        positionComplete;
    positionComplete =
        ReadScaled(position, layout.positionVelocityFeedForward, read.positionVelocityFeedForward) && positionComplete;

    bool velocityComplete = true;
    if (GetVersionIndex() >= kSecondVelocityLoopVersion) {
        // The third value first: its parameter moved within these versions.
        const bool third = ReadScaled(velocity, layout.velocityGain3, read.velocityGain3);
        velocityComplete = ReadFlag(layout.velocityFlagObject, layout.velocityFlagParameter, layout.flagField,
                                    read.velocityDirection) &&
                           ReadScaled(velocity, layout.velocityGain1, read.velocityGain1) &&
                           ReadScaled(velocity, layout.velocityGain2, read.velocityGain2) && third;
    } else {
        velocityComplete = ReadFlag(layout.velocityFlagObject, layout.velocityFlagParameter, layout.flagField,
                                    read.velocityDirection) &&
                           ReadScaled(velocity, layout.velocityGain1, read.velocityGain1) &&
                           ReadScaled(velocity, layout.velocityGain2, read.velocityGain2) &&
                           ReadScaled(velocity, layout.velocityGain3, read.velocityGain3);
    }
    if (velocityComplete && positionComplete &&
        ReadScaled(velocity, layout.velocityAccelerationFeedForward, read.velocityAccelerationFeedForward)) {
        (model != 0 ? GetGainSetModel1() : GetGainSetModel0()) = read;
    }
    return !(GetGainSetModel0() == GetGainSetModel1());
}

bool GainSetValuesTransfer::StoreFlag(std::int32_t model::GainSet::*field, int objectId, int parameter,
                                      unsigned flagField)
{
    model::GainSet& reference = GetGainSetModel0();
    const model::GainSet& working = GetGainSetModel1();
    if (working.*field == reference.*field)
        return true;
    if (!WriteFlag(objectId, parameter, flagField, working.*field))
        return false;
    reference.*field = working.*field == 1 ? 1 : 0;
    return true;
}

bool GainSetValuesTransfer::ToCache(bool writeEachParameter, bool wait)
{
    if (GetGainSetModel0() == GetGainSetModel1())
        return true;
    RecordWriteFlags(writeEachParameter, wait);
    SelectModel(1);
    const GainSetLayout layout = Layout();
    const int position = layout.positionObject;
    const int velocity = layout.velocityObject;

    bool ok =
        StoreFlag(&model::GainSet::positionFeedbackDirection, position, layout.positionFlagParameter, layout.flagField);
    ok = StoreGain(&model::GainSet::positionGain1, position, layout.positionGain1) && ok;
    ok = StoreGain(&model::GainSet::positionGain2, position, layout.positionGain2) && ok;
    ok = StoreGain(&model::GainSet::positionGain3, position, layout.positionGain3) && ok;
    ok = StoreGain(&model::GainSet::positionVelocityFeedForward, position, layout.positionVelocityFeedForward) && ok;
    ok =
        StoreGain(&model::GainSet::positionAccelerationFeedForward, position, layout.positionAccelerationFeedForward) &&
        ok;

    ok = StoreFlag(&model::GainSet::velocityDirection, layout.velocityFlagObject, layout.velocityFlagParameter,
                   layout.flagField) &&
         ok;
    ok = StoreGain(&model::GainSet::velocityGain1, velocity, layout.velocityGain1) && ok;
    ok = StoreGain(&model::GainSet::velocityGain2, velocity, layout.velocityGain2) && ok;
    ok = StoreGain(&model::GainSet::velocityGain3, velocity, layout.velocityGain3) && ok;
    ok =
        StoreGain(&model::GainSet::velocityAccelerationFeedForward, velocity, layout.velocityAccelerationFeedForward) &&
        ok;

    if (writeEachParameter) {
        if (ok)
            GetGainSetModel0() = GetGainSetModel1();
        return ok;
    }
    return TransferObject(velocity, kDirectionWrite, wait) &&
           TransferObject(layout.limitsObject, kDirectionWrite, wait) &&
           TransferObject(position, kDirectionWrite, wait) && ok;
}

}  // namespace jov::motion::drive::transfer::control
