#include "transfer/control/LoopQuantities.h"

#include "model/DriveModel.h"
#include "model/devices/FeedbackDevices.h"
#include "model/control/DriveLevelSources.h"

namespace jov::motion::drive::transfer::control {

namespace {

using model::kPositionFeedbackSource;
using model::kVelocityFeedbackSource;

// Drive-level sources of the position and velocity feedback.

double FeedbackRatio(const model::DriveModel& model)
{
    const auto* feedback = dynamic_cast<const model::Device_Feedback*>(
        model.GetDevice(kVelocityFeedbackSource, model::DriveModel::kDriveLevel));
    if (feedback == nullptr || feedback->GetVelocityCountsPerUnit() == 0.0)
        return 1.0;
    const model::digital::ControlSignal* signal = feedback->GetKeySignal();
    const model::control::ControlSource own(model::control::SourceKind::Encoder,
                                            signal != nullptr && signal->GetNumber() != 0 ? 1 : 0);
    const model::DriveConfiguration& configuration = model.GetControl().driveConfiguration;
    if (!configuration.SourceEquals(kPositionFeedbackSource, own) ||
        !configuration.SourceEquals(kVelocityFeedbackSource, own))
        return 1.0;
    return feedback->GetPositionCountsPerUnit() / feedback->GetVelocityCountsPerUnit();
}

}  // namespace

LoopQuantities LoopQuantities::Of(const model::DriveModel& model)
{
    const model::ServoTiming& timing = model.GetElectrical().GetServoTiming();
    return {model.GetElectrical().GetPowerBoard().ratedPeakCurrent, timing.GetVelocityLoopRate(),
            timing.GetPositionLoopRate(), FeedbackRatio(model)};
}

}  // namespace jov::motion::drive::transfer::control
