/*
 * Gathers from a drive the factors that turn scope samples into physical values and stores them in
 * a SignalScaling. ReadDriveScaling first brings the bridge voltage into the working model, then
 * takes full scales, loop mode and filter inputs from that model, asks a link's mode controller
 * which configuration runs, and ends with the working units. The helpers differ in how they treat
 * missing data: the monitor gain falls back to 1.0 and the loop mode to current, while a unit that
 * cannot be named throws.
 */
#include "daq/acquisition/DriveSignalScaling.h"

#include "config/cache/CacheEditor.h"
#include "config/units/UnitCatalogue.h"
#include "control/modes/ModeControllers.h"
#include "control/resources/ChannelResources.h"
#include "control/resources/HostResources.h"
#include "daq/DataAcquisitionException.h"
#include "model/DriveModelRegistry.h"
#include "transfer/FeedbackObject.h"
#include "transfer/TransferSet.h"
#include "transfer/control/StatusTransfers.h"

#include <cstdint>
#include <string>

namespace jov::motion::host::DataAcquisition {

namespace {

namespace model = drive::model;
namespace transfer = drive::transfer;

constexpr int kCurrentMonitorSource = 6;
constexpr int kPositionSet = 0;
constexpr int kVelocitySet = 1;
constexpr int kPositionFeedbackSource = 3;
constexpr int kVelocityFeedbackSource = 4;
constexpr int kBiquadStagesFromConfiguration = 7;
constexpr int kSerialEncoderGainObject = 126;
constexpr int kAnalogFeedbackObject = 150;

// The current monitor's gain lives in the configuration object of the
// feedback device behind the monitor's source; 1.0 where there is none.
double ReadCurrentMonitorGain(HostResources& resources, DriveController* drive)
{
    const transfer::FeedbackObjectRef feedback =
        transfer::ResolveFeedbackObject(drive, model::kWorkingModel, kCurrentMonitorSource);
    // Each kind of feedback object keeps its gain under another parameter number: object 126 leads
    // to parameter 15, object 150 to parameter 14. An object not listed here returns 1.0 before
    // the cache is asked.
    int parameter = -1;
    switch (feedback.objectId) {
        case transfer::kIncrementalFeedbackObject1:
        case transfer::kIncrementalFeedbackObject2: parameter = 16; break;
        case kSerialEncoderGainObject: parameter = 15; break;
        case kAnalogFeedbackObject: parameter = 14; break;
        default: return 1.0;
    }
    // A failed read is recognised by the return value, so 1.0 is answered then, whatever gain
    // holds.
    double gain = 1.0;
    drive::config::CacheEditor* editor = resources.GetCacheEditor();
    if (editor == nullptr || !editor->getValue<double>(feedback.objectId, parameter, gain, 0))
        return 1.0;
    return gain;
}

// 0 current, 1 velocity, 2 position.
std::int32_t LoopModeOf(std::int32_t operatingMode)
{
    switch (operatingMode) {
        case model::OperatingMode::Velocity: return 1;
        case model::OperatingMode::PositionOverCurrent:
        case model::OperatingMode::PositionOverVelocity: return 2;
        default: return 0;
    }
}

// With user scaling on, the user's label is returned as it comes and nothing is looked up.
// Otherwise the unit is matched to a catalogue id and then to its name; a missing unit or an
// unknown id throws code 5 with the caller's text.
std::string UnitName(const model::WorkingUnits& units, int set, const char* failure)
{
    if (units.GetUserScalingOn()) {
        std::string label;
        double displayAmount = 0.0;
        double userAmount = 0.0;
        units.GetUserRatio(set, label, displayAmount, userAmount);
        return label;
    }
    const model::UnitExpression* unit = units.GetUnit(0, set);
    std::int32_t unitId = -1;
    if (unit == nullptr || !drive::config::UnitCatalogue::Instance().FindUnitId(*unit, unitId))
        throw DataAcquisitionException(failure, 5);
    return drive::config::UnitCatalogue::Instance().GetUnitName(unitId);
}

}  // namespace

void ReadDriveScaling(HostResources& resources, SignalScaling& scaling)
{
    DriveController* drive = resources.GetController();

    // The bridge voltage is live: read it from the drive before it scales anything.
    transfer::TransferSet& transfers = *transfer::TransferSet::Get(drive);
    // These calls have to stay ahead of the read of powerBridgeStatus below, which looks at the
    // same working model; without them the output full scale would rest on an older voltage.
    transfers.ExchangeTransfer(transfer::kPowerBridgeStatusGroup, true);
    transfers.TransferFromCache(transfer::kPowerBridgeStatusGroup, model::kWorkingModel);
    transfers.SyncTransfer(transfer::kPowerBridgeStatusGroup);

    // Held to the end of the function, because the electrical data, configurations and units used
    // below are all reached through this model.
    const std::shared_ptr<model::DriveModel> driveModel = model::GetDriveModel(drive, model::kWorkingModel);
    const model::Electrical& electrical = driveModel->GetElectrical();
    // Currents are cached as fractions of the rated peak current, bus voltages per unit.
    scaling.currentFullScale = electrical.GetPowerBoard().ratedPeakCurrent;
    scaling.busVoltageFullScale = electrical.GetPowerBoard().perUnitVoltage;
    scaling.analogInputFullScale = 10.0;
    scaling.velocityLoopRate = electrical.GetServoTiming().GetVelocityLoopRate();
    // The phase outputs are fractions of the DC bus.
    scaling.outputVoltageFullScale = driveModel->GetControl().powerBridgeStatus.values[0];

    scaling.currentMonitorGain = ReadCurrentMonitorGain(resources, drive);

    const model::DriveConfiguration& configurations = driveModel->GetControl().driveConfiguration;
    // The loop mode comes from configuration 0, whereas the filter inputs further down follow the
    // running configuration.
    scaling.loopMode = LoopModeOf(configurations.GetConfiguration(0).GetMode());

    // Link 1 where it is open, else the link the drive is reached through now.
    const int linkIndex = resources.SelectLink(1);
    ChannelResources* link = linkIndex == HostResources::kNoLink ? nullptr : resources.GetLink(linkIndex);
    // Only f0 is used afterwards; supervisor and status are there because the call fills them too.
    ModeConfiguration running{2, 5, 1, 0, 4};
    int supervisor = 0;
    std::uint16_t status = 0;
    if (link == nullptr || !link->GetModeController().ReadSupervisorStatus(running, supervisor, status))
        throw DataAcquisitionException("Failed to read current config.", 5);
    // The drive names the configuration it runs; anything but 0 or 1 was not read.
    if (running.f0 != 0 && running.f0 != 1)
        throw DataAcquisitionException("Failed to read current config.", 5);
    // f0 is known to be 0 or 1 here, so it can serve as the index.
    const model::CommandConfiguration& configuration = configurations.GetConfiguration(running.f0);
    for (int stage = 0; stage < kBiquadStagesFromConfiguration; ++stage)
        scaling.biquadInputKinds[static_cast<std::size_t>(stage)] = configuration.GetFilterLocation(stage);

    const model::WorkingUnits* units = driveModel->GetApplication().workingUnits.GetWorkingUnits();
    if (units == nullptr)
        throw DataAcquisitionException("Failed to read current travel units.", 5);
    // Both factors must be non-zero, as their product is inverted. With 0.5 user units from
    // ToUserUnits and a source scale of 0.002 the product is 0.001, which gives 1000 counts per
    // unit.
    scaling.positionCountsPerUnit =
        1.0 / (units->ToUserUnits(kPositionSet, 1.0) * driveModel->GetSourceScale(kPositionFeedbackSource, 2));
    scaling.velocityCountsPerUnit =
        1.0 / (units->ToUserUnits(kVelocitySet, 1.0) * driveModel->GetSourceScale(kVelocityFeedbackSource, 2));
    scaling.positionUnitName = UnitName(*units, kPositionSet, "Failed to read current travel units.");
    scaling.velocityUnitName = UnitName(*units, kVelocitySet, "Failed to read current velocity units.");
}

}  // namespace jov::motion::host::DataAcquisition
