#include "transfer/control/StatusTransfers.h"

#include "config/cache/ObjectIds.h"
#include "model/DriveModel.h"
#include "model/control/DriveLevelSources.h"

#include <span>

namespace jov::motion::drive::transfer::control {

namespace {

using model::kPositionFeedbackSource;

using jov::motion::drive::config::kCurrentLoopState;
using jov::motion::drive::config::kPositionLoopState;
using jov::motion::drive::config::kPowerBridgeState;
using jov::motion::drive::config::kVelocityLoopState;
constexpr int kCommutationSensorState = 129;

constexpr int kNewCurrentLayoutVersion = 8;
constexpr int kLoopValueCount = 7;
constexpr int kBridgeValueCount = 5;

// Drive-level sources whose calibrations scale the states.
constexpr int kCurrentSenseSource = 5;

constexpr double kPhaseAngleScale = 9.587379924285257e-05;  // π / 32768: radians per count
constexpr double kDegreesPerCount = 0.0054931640625;        // 45 / 8192: 360° in 65536 counts

// The current status values and the parameters of object 2 that feed them, below version 8 and
// from 8 on (-1: none).
struct CurrentValue {
    std::size_t index;
    int oldParameter;
    int newParameter;
};
constexpr CurrentValue kCurrentValues[] = {
    {0, 2, 25},  {1, 0, 23},  {2, 1, 24},   {3, 3, 26},   {4, 6, 43},   {5, 4, 41},   {6, 5, 42},   {7, 7, 44},
    {8, 17, 21}, {9, 18, 22}, {10, 13, 31}, {11, 14, 32}, {12, -1, 33}, {13, -1, 34}, {14, 12, 20},
};
// The old layout's flux-reference values, shown as the flux current's.
constexpr CurrentValue kFluxReferenceValues[] = {{5, 8, -1}, {6, 9, -1}, {4, 10, -1}, {7, 11, -1}};

}  // namespace

bool StatusTransfer::FromCache(int)
{
    SelectModel(0);
    if (GetCacheEditor() != nullptr)
        Load();
    return CopiesDiffer();
}

bool StatusTransfer::LoadValue(int parameter, double& value)
{
    double cached = 0.0;
    if (!GetCacheEditor()->getValue<double>(stateObject_, parameter, cached))
        return false;
    value = cached * GetScale(stateObject_, parameter);
    return true;
}

double StatusTransfer::GetDisplayValue(int objectId, int parameter, double factor)
{
    SelectModel(0);
    const config::FixedPointFormat* format = GetFormat(objectId, parameter);
    if (format == nullptr || objectId != stateObject_)
        return 0.0;
    const std::optional<double> value = ValueOf(parameter);
    return value ? format->RoundForDisplay(*value, GetScale(objectId, parameter), factor) : 0.0;
}

// --- current ---

CurrentStatusTransfer::CurrentStatusTransfer(DriveController* drive, ITransferHost* host)
    : StatusTransfer(drive, kCurrentStatusGroup, kCurrentLoopState, host)
{}

double CurrentStatusTransfer::GetScale(int objectId, int parameter)
{
    if (objectId == kCommutationSensorState)
        return parameter == 4 || parameter == 5 ? kDegreesPerCount : 1.0;
    if (objectId != kCurrentLoopState)
        return 1.0;
    if (parameter == 15 || parameter == 16)
        return kPhaseAngleScale;
    if ((parameter >= 35 && parameter <= 38) || parameter > 44)
        return 1.0;
    return GetSelectedModel().GetSourceScale(kCurrentSenseSource, model::DriveModel::kDriveLevel);
}

double CurrentStatusTransfer::GetScale2(int objectId, int parameter)
{
    if (parameter == 15 || parameter == 16)
        return kDegreesPerCount;
    return GetScale(objectId, parameter);
}

void CurrentStatusTransfer::Load()
{
    model::CurrentStatus& status = GetModel(0).GetControl().currentStatus;
    const bool newLayout = GetVersionIndex() >= kNewCurrentLayoutVersion;
    for (const CurrentValue& value : kCurrentValues) {
        const int parameter = newLayout ? value.newParameter : value.oldParameter;
        double loaded = 0.0;
        if (parameter >= 0 && LoadValue(parameter, loaded))
            status.SetValue(value.index, loaded);
    }
}

bool CurrentStatusTransfer::CopiesDiffer() const
{
    return !(GetModel(0).GetControl().currentStatus == GetModel(1).GetControl().currentStatus);
}

std::optional<double> CurrentStatusTransfer::ValueOf(int parameter) const
{
    const model::CurrentStatus& status = GetModel(0).GetControl().currentStatus;
    for (const auto& table :
         {std::span<const CurrentValue>(kCurrentValues), std::span<const CurrentValue>(kFluxReferenceValues)}) {
        for (const CurrentValue& value : table) {
            if (value.oldParameter == parameter || value.newParameter == parameter)
                return status.GetValue(value.index);
        }
    }
    return std::nullopt;
}

void CurrentStatusTransfer::Sync()
{
    GetModel(1).GetControl().currentStatus = GetModel(0).GetControl().currentStatus;
}

// --- velocity ---

VelocityStatusTransfer::VelocityStatusTransfer(DriveController* drive, ITransferHost* host)
    : StatusTransfer(drive, kVelocityStatusGroup, kVelocityLoopState, host)
{}

double VelocityStatusTransfer::GetScale(int, int parameter)
{
    if (parameter < 0 || parameter >= kLoopValueCount)
        return 1.0;
    return GetSelectedModel().GetElectrical().GetServoTiming().GetVelocityLoopRate();
}

double VelocityStatusTransfer::GetScale2(int objectId, int parameter)
{
    return GetScale(objectId, parameter);
}

void VelocityStatusTransfer::Load()
{
    model::VelocityStatus& status = GetModel(0).GetControl().velocityStatus;
    for (int parameter = 0; parameter < kLoopValueCount; ++parameter)
        LoadValue(parameter, status.values[static_cast<std::size_t>(parameter)]);
}

bool VelocityStatusTransfer::CopiesDiffer() const
{
    return !(GetModel(0).GetControl().velocityStatus == GetModel(1).GetControl().velocityStatus);
}

std::optional<double> VelocityStatusTransfer::ValueOf(int parameter) const
{
    if (parameter < 0 || parameter >= kLoopValueCount)
        return std::nullopt;
    return GetModel(0).GetControl().velocityStatus.values[static_cast<std::size_t>(parameter)];
}

void VelocityStatusTransfer::Sync()
{
    GetModel(1).GetControl().velocityStatus = GetModel(0).GetControl().velocityStatus;
}

// --- position ---

PositionStatusTransfer::PositionStatusTransfer(DriveController* drive, ITransferHost* host)
    : StatusTransfer(drive, kPositionStatusGroup, kPositionLoopState, host)
{}

double PositionStatusTransfer::GetScale(int, int parameter)
{
    if (parameter < 0 || parameter >= kLoopValueCount)
        return 1.0;
    return GetSelectedModel().GetSourceScale(kPositionFeedbackSource, model::DriveModel::kDriveLevel);
}

void PositionStatusTransfer::Load()
{
    model::PositionStatus& status = GetModel(0).GetControl().positionStatus;
    for (int parameter = 0; parameter < kLoopValueCount; ++parameter) {
        int counts = 0;
        if (GetCacheEditor()->getValue<int>(StateObject(), parameter, counts))
            status.values[static_cast<std::size_t>(parameter)] = counts * GetScale(StateObject(), parameter);
    }
}

bool PositionStatusTransfer::CopiesDiffer() const
{
    return !(GetModel(0).GetControl().positionStatus == GetModel(1).GetControl().positionStatus);
}

std::optional<double> PositionStatusTransfer::ValueOf(int parameter) const
{
    if (parameter < 0 || parameter >= kLoopValueCount)
        return std::nullopt;
    return GetModel(0).GetControl().positionStatus.values[static_cast<std::size_t>(parameter)];
}

void PositionStatusTransfer::Sync()
{
    GetModel(1).GetControl().positionStatus = GetModel(0).GetControl().positionStatus;
}

// --- power bridge ---

PowerBridgeStatusTransfer::PowerBridgeStatusTransfer(DriveController* drive, ITransferHost* host)
    : StatusTransfer(drive, kPowerBridgeStatusGroup, kPowerBridgeState, host)
{}

double PowerBridgeStatusTransfer::GetScale(int, int parameter)
{
    const model::DriveModel& reference = GetModel(0);
    if (parameter == 0)
        return reference.GetElectrical().GetPowerBoard().perUnitVoltage;
    // The phase outputs are fractions of the DC bus.
    if ((parameter >= 1 && parameter <= 4) || parameter == 9)
        return reference.GetControl().powerBridgeStatus.values[0];
    return 1.0;
}

void PowerBridgeStatusTransfer::Load()
{
    // The DC bus first: it scales the phase outputs.
    model::PowerBridgeStatus& status = GetModel(0).GetControl().powerBridgeStatus;
    for (int parameter = 0; parameter < kBridgeValueCount; ++parameter)
        LoadValue(parameter, status.values[static_cast<std::size_t>(parameter)]);
}

bool PowerBridgeStatusTransfer::CopiesDiffer() const
{
    return !(GetModel(0).GetControl().powerBridgeStatus == GetModel(1).GetControl().powerBridgeStatus);
}

std::optional<double> PowerBridgeStatusTransfer::ValueOf(int parameter) const
{
    if (parameter < 0 || parameter >= kBridgeValueCount)
        return std::nullopt;
    return GetModel(0).GetControl().powerBridgeStatus.values[static_cast<std::size_t>(parameter)];
}

void PowerBridgeStatusTransfer::Sync()
{
    GetModel(1).GetControl().powerBridgeStatus = GetModel(0).GetControl().powerBridgeStatus;
}

}  // namespace jov::motion::drive::transfer::control
