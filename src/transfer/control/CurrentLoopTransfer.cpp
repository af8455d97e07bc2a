#include "transfer/control/CurrentLoopTransfer.h"

#include "config/cache/ObjectIds.h"
#include "model/DriveModel.h"
#include "transfer/control/LoopQuantities.h"

#include <algorithm>
#include <cmath>

namespace jov::motion::drive::transfer::control {

namespace {

using jov::motion::drive::config::kCurrentLoopConfig;
using jov::motion::drive::config::kCurrentLoopConfig2;
constexpr int kInductionConfig = 131;

// Object 3.
constexpr int kTorqueProportional = 1;
constexpr int kTorqueIntegral = 2;
constexpr int kDAxisProportional = 8;
constexpr int kDAxisIntegral = 9;
constexpr int kFluxProportional = 10;
constexpr int kFluxIntegral = 11;
constexpr int kLegacyFieldWeakening = 16;
// Object 178: the torque loop, its twin, the flux loop.
constexpr int kTorqueProportional2 = 1;
constexpr int kTorqueIntegral2 = 2;
constexpr int kTwinProportional2 = 3;
constexpr int kTwinIntegral2 = 4;
constexpr int kFluxProportional2 = 5;
constexpr int kFluxIntegral2 = 6;
// Object 131.
constexpr int kFieldWeakening = 4;

constexpr int kFieldWeakeningObjectVersion = 5;  // object 131 holds the speed from here on
constexpr int kDAxisVersion = 17;
constexpr int kSecondCurrentLoopVersion = 22;

}  // namespace

CurrentLoopTransfer::CurrentLoopTransfer(DriveController* drive, ITransferHost* host)
    : ControlTransfer(drive, kCurrentLoopGroup, host)
{}

model::CurrentLoop& CurrentLoopTransfer::Loop(int copy) const
{
    return GetModel(copy).GetControl().currentLoop;
}

int CurrentLoopTransfer::GainObject() const
{
    return GetVersionIndex() < kSecondCurrentLoopVersion ? kCurrentLoopConfig : kCurrentLoopConfig2;
}

std::pair<int, int> CurrentLoopTransfer::FieldWeakeningParameter() const
{
    if (GetVersionIndex() < kFieldWeakeningObjectVersion)
        return {kCurrentLoopConfig, kLegacyFieldWeakening};
    return {kInductionConfig, kFieldWeakening};
}

double CurrentLoopTransfer::GetScale(int objectId, int parameter)
{
    const model::DriveModel& model = GetSelectedModel();
    const double current = model.GetElectrical().GetPowerBoard().ratedPeakCurrent;
    const double voltage = model.GetElectrical().GetPowerBoard().perUnitVoltage;
    const double rate = model.GetElectrical().GetServoTiming().GetCurrentLoopRate();
    if (objectId == kCurrentLoopConfig) {
        switch (parameter) {
            case 0: return voltage;
            case kTorqueProportional:
            case kDAxisProportional:
            case kFluxProportional: return 1.0 / current;
            case kTorqueIntegral:
            case kDAxisIntegral:
            case kFluxIntegral: return rate / current;
            default: return 1.0;
        }
    }
    if (objectId == kCurrentLoopConfig2) {
        switch (parameter) {
            case 0: return voltage;
            case kTorqueProportional2:
            case kTwinProportional2:
            case 10: return 1.0 / current;
            case kTorqueIntegral2:
            case kTwinIntegral2: return rate / kTwoPi;
            case 11: return rate / current;
            default: return 1.0;
        }
    }
    return 1.0;
}

bool CurrentLoopTransfer::FromCache(int model)
{
    SelectModel(model);
    model::CurrentLoop& loop = Loop(model);
    config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr)
        return !(Loop(0) == Loop(1));

    const auto [speedObject, speedParameter] = FieldWeakeningParameter();
    unsigned short speed = 0;
    if (editor->getValue<unsigned short>(speedObject, speedParameter, speed))
        loop.fifthValue = speed * GetScale(kCurrentLoopConfig, kLegacyFieldWeakening);

    // A gain whose scale cannot be formed (no rating loaded yet) is left as it is.
    const auto read = [&](int objectId, int parameter, double& value) {
        const double scale = GetScale(objectId, parameter);
        if (!Usable(scale) || !editor->getValue<double>(objectId, parameter, value))
            return false;
        value *= scale;
        return true;
    };
    double torqueP = 0.0;
    double torqueI = 0.0;
    double fluxP = 0.0;
    double fluxI = 0.0;
    if (GetVersionIndex() >= kSecondCurrentLoopVersion) {
        // The four gains of object 178 are taken together or not at all.
        const bool all = read(kCurrentLoopConfig2, kTorqueProportional2, torqueP) &&
                         read(kCurrentLoopConfig2, kTorqueIntegral2, torqueI) &&
                         read(kCurrentLoopConfig2, kFluxProportional2, fluxP) &&
                         read(kCurrentLoopConfig2, kFluxIntegral2, fluxI);
        if (all) {
            loop.torqueProportionalGain = torqueP;
            loop.torqueIntegralGain = torqueI;
            loop.fluxProportionalGain = fluxP;
            loop.fluxIntegralGain = fluxI;
        }
    } else {
        if (read(kCurrentLoopConfig, kTorqueProportional, torqueP))
            loop.torqueProportionalGain = torqueP;
        if (read(kCurrentLoopConfig, kTorqueIntegral, torqueI))
            loop.torqueIntegralGain = torqueI;
        if (read(kCurrentLoopConfig, kFluxProportional, fluxP))
            loop.fluxProportionalGain = fluxP;
        if (read(kCurrentLoopConfig, kFluxIntegral, fluxI))
            loop.fluxIntegralGain = fluxI;
    }
    return !(Loop(0) == Loop(1));
}

bool CurrentLoopTransfer::StoreFieldWeakening()
{
    model::CurrentLoop& reference = Loop(0);
    model::CurrentLoop& working = Loop(1);
    if (working.fifthValue == reference.fifthValue)
        return true;
    // Stored where it is read from: object 131, before version 5 object 3.
    const auto [object, parameter] = FieldWeakeningParameter();
    const double scale = GetScale(object, parameter);
    double raw = working.fifthValue / scale;
    if (const config::FixedPointFormat* format = GetFormat(object, parameter))
        raw = std::trunc(format->Quantize(raw));
    else
        raw = std::round(raw);
    raw = std::clamp(raw, 0.0, 65535.0);
    config::CacheEditor* editor = GetCacheEditor();
    editor->setValue<unsigned short>(object, parameter, static_cast<unsigned short>(raw));
    const bool ok = !WriteEachParameter() || TransferParameter(object, parameter, kDirectionWrite, WaitForDrive());
    unsigned short stored = 0;
    if (editor->getValue<unsigned short>(object, parameter, stored)) {
        reference.fifthValue = stored * scale;
        working.fifthValue = reference.fifthValue;
    }
    return ok;
}

bool CurrentLoopTransfer::StoreTorqueGain(double model::CurrentLoop::*field, int objectId, int parameter, int twin)
{
    model::CurrentLoop& reference = Loop(0);
    model::CurrentLoop& working = Loop(1);
    if (working.*field == reference.*field)
        return true;
    const double scale = GetScale(objectId, parameter);
    if (!Usable(scale))
        return false;
    bool ok = WriteScaled(objectId, parameter, working.*field);
    if (ok && twin >= 0)
        ok = WriteScaled(objectId, twin, working.*field);
    double stored = 0.0;
    if (GetCacheEditor()->getValue<double>(objectId, parameter, stored)) {
        reference.*field = stored * scale;
        working.*field = reference.*field;
    }
    return ok;
}

bool CurrentLoopTransfer::ToCache(bool writeEachParameter, bool wait)
{
    model::CurrentLoop& reference = Loop(0);
    model::CurrentLoop& working = Loop(1);
    if (reference == working)
        return true;
    if (GetCacheEditor() == nullptr)
        return false;
    RecordWriteFlags(writeEachParameter, wait);
    SelectModel(1);
    const int version = GetVersionIndex();
    const bool speedChanged = working.fifthValue != reference.fifthValue;

    bool ok = StoreFieldWeakening();
    const auto storeFlux = [&](double model::CurrentLoop::*field, int objectId, int parameter) {
        if (working.*field == reference.*field)
            return true;
        return Usable(GetScale(objectId, parameter)) && StoreIfChanged(reference, working, field, objectId, parameter);
    };
    if (version >= kSecondCurrentLoopVersion) {
        ok = storeFlux(&model::CurrentLoop::fluxIntegralGain, kCurrentLoopConfig2, kFluxIntegral2) && ok;
        ok = storeFlux(&model::CurrentLoop::fluxProportionalGain, kCurrentLoopConfig2, kFluxProportional2) && ok;
        ok = StoreTorqueGain(&model::CurrentLoop::torqueProportionalGain, kCurrentLoopConfig2, kTorqueProportional2,
                             kTwinProportional2) &&
             ok;
        ok = StoreTorqueGain(&model::CurrentLoop::torqueIntegralGain, kCurrentLoopConfig2, kTorqueIntegral2,
                             kTwinIntegral2) &&
             ok;
    } else {
        const bool dAxis = version >= kDAxisVersion;
        ok = StoreTorqueGain(&model::CurrentLoop::torqueProportionalGain, kCurrentLoopConfig, kTorqueProportional,
                             dAxis ? kDAxisProportional : -1) &&
             ok;
        ok = StoreTorqueGain(&model::CurrentLoop::torqueIntegralGain, kCurrentLoopConfig, kTorqueIntegral,
                             dAxis ? kDAxisIntegral : -1) &&
             ok;
        ok = storeFlux(&model::CurrentLoop::fluxProportionalGain, kCurrentLoopConfig, kFluxProportional) && ok;
        ok = storeFlux(&model::CurrentLoop::fluxIntegralGain, kCurrentLoopConfig, kFluxIntegral) && ok;
    }
    if (writeEachParameter)
        return ok;
    bool sent = TransferObject(GainObject(), kDirectionWrite, wait);
    // The speed lives outside the gain object from version 5 on.
    if (speedChanged && version >= kFieldWeakeningObjectVersion)
        sent = TransferParameter(kInductionConfig, kFieldWeakening, kDirectionWrite, wait) && sent;
    return sent && ok;
}

bool CurrentLoopTransfer::Exchange(bool wait)
{
    const bool gains = TransferObject(GainObject(), kDirectionRead, wait);
    // The field-weakening speed is read with the gains, from the object that holds it.
    if (GetVersionIndex() < kFieldWeakeningObjectVersion)
        return gains;
    return TransferParameter(kInductionConfig, kFieldWeakening, kDirectionRead, wait) && gains;
}

void CurrentLoopTransfer::Sync()
{
    Loop(1) = Loop(0);
}

void CurrentLoopTransfer::GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max)
{
    ClassTransfer::GetScaledLimits(objectId, parameter, step, min, max);
    if ((objectId == kInductionConfig && parameter == kFieldWeakening) ||
        (objectId == kCurrentLoopConfig && parameter == kLegacyFieldWeakening)) {
        const auto* induction = dynamic_cast<const model::electrical::MotorInductionDynamics*>(
            &GetSelectedModel().GetElectrical().GetMotor().GetDynamics());
        min = 0.0;
        max = induction != nullptr ? induction->ratedNoLoadSpeed : 0.0;
        return;
    }
    const bool gain = (objectId == kCurrentLoopConfig && (Between(parameter, 1, 2) || Between(parameter, 8, 11))) ||
                      (objectId == kCurrentLoopConfig2 && Between(parameter, 1, 6));
    if (gain)
        min = 0.0;
}

const double* CurrentLoopTransfer::ValueOf(const model::CurrentLoop& loop, int objectId, int parameter) const
{
    if (objectId == kCurrentLoopConfig) {
        switch (parameter) {
            case kTorqueProportional: return &loop.torqueProportionalGain;
            case kTorqueIntegral: return &loop.torqueIntegralGain;
            case kFluxProportional: return &loop.fluxProportionalGain;
            case kFluxIntegral: return &loop.fluxIntegralGain;
            case kLegacyFieldWeakening: return &loop.fifthValue;
            default: return nullptr;
        }
    }
    if (objectId == kCurrentLoopConfig2) {
        switch (parameter) {
            case kTorqueProportional2: return &loop.torqueProportionalGain;
            case kTorqueIntegral2: return &loop.torqueIntegralGain;
            case kFluxProportional2: return &loop.fluxProportionalGain;
            case kFluxIntegral2: return &loop.fluxIntegralGain;
            default: return nullptr;
        }
    }
    if (objectId == kInductionConfig && parameter == kFieldWeakening)
        return &loop.fifthValue;
    return nullptr;
}

double CurrentLoopTransfer::GetDisplayValue(int objectId, int parameter, double factor)
{
    SelectModel(1);
    const config::FixedPointFormat* format = GetFormat(objectId, parameter);
    if (format == nullptr)
        return 0.0;
    const double* value = ValueOf(Loop(1), objectId, parameter);
    return format->RoundForDisplay(value != nullptr ? *value : 0.0, GetScale(objectId, parameter), factor);
}

}  // namespace jov::motion::drive::transfer::control
