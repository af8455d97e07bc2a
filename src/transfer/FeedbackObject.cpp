#include "transfer/FeedbackObject.h"

#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "model/devices/FeedbackDevices.h"
#include "transfer/TransferSet.h"

namespace jov::motion::drive::transfer {
namespace {

constexpr int kDriveConfigurationGroup = 18;
constexpr int kSerialEncoderType = 2;

}  // namespace

FeedbackObjectRef ResolveFeedbackObject(DriveController* drive, int model, int sourceIndex, FeedbackObjectRef given)
{
    const auto driveModel = model::GetDriveModel(drive, model != 0 ? model::kWorkingModel : model::kReferenceModel);
    TransferSet::Get(drive)->EnsureTransfer(kDriveConfigurationGroup);
    if (sourceIndex == 0)
        return {kIncrementalFeedbackObject1, 1, 1};

    const auto& source = driveModel->GetControl().driveConfiguration.GetControlSource(sourceIndex);
    if (source.GetKind() != model::control::SourceKind::Encoder)
        return {kNoFeedbackObject, given.deviceType, -1};

    int deviceType = 0;
    int encoder = 0;
    const model::Device* device = driveModel->GetDevice(sourceIndex, model::DriveModel::kDriveLevel);
    if (const auto* feedback = dynamic_cast<const model::Device_Feedback*>(device)) {
        deviceType = feedback->GetSubtype();
        const model::digital::ControlSignal* signal = feedback->GetKeySignal();
        encoder = signal != nullptr ? signal->GetNumber() : 0;
    } else {
        const auto& functionality = driveModel->GetDigital().GetFunctionality();
        deviceType = functionality.GetFeedbackSubtype(source.GetNumber());
        encoder = functionality.GetFeedbackInterface(source.GetNumber());
    }

    if (source.GetNumber() != 0)
        return {kIncrementalFeedbackObject1, deviceType, 1};
    if (deviceType == kSerialEncoderType) {
        const int instance = encoder >= 1 && encoder <= 4 ? encoder + 1 : given.instance;
        return {kSerialEncoderObject, kSerialEncoderType, instance};
    }
    return {kIncrementalFeedbackObject0, deviceType, 1};
}

}  // namespace jov::motion::drive::transfer
