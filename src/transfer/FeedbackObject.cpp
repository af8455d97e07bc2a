/*
 * Finds the configuration object that holds a feedback's words. ResolveFeedbackObject turns a
 * source index into a control source of the chosen model copy, and ResolveFeedbackSource takes the
 * device type from the device or the port's defaults and picks the object from port number and
 * type. MotorDataObject builds on both for the motor's source and adds a fallback object.
 */
#include "transfer/FeedbackObject.h"

#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "model/devices/FeedbackDevices.h"
#include "transfer/TransferSet.h"

#include <stdexcept>

namespace jov::motion::drive::transfer {

FeedbackObjectRef ResolveFeedbackObject(DriveController* drive, int model, int sourceIndex)
{
    const auto driveModel = model::GetDriveModel(drive, model != 0 ? model::kWorkingModel : model::kReferenceModel);
    TransferSet::Get(drive)->EnsureTransfer(kDriveConfigurationGroup);

    FeedbackObjectRef result;
    if (sourceIndex == 0)
        return {kIncrementalFeedbackObject2, model::Device_Feedback::kIncremental, 1};
    // Keeps GetControlSource within its range; an index outside it gives the default reference,
    // object 193 with instance -1.
    if (sourceIndex < 0 || sourceIndex >= model::DriveConfiguration::kSourceCount)
        return result;
    return ResolveFeedbackSource(*driveModel,
                                 driveModel->GetControl().driveConfiguration.GetControlSource(sourceIndex));
}

int MotorDataObject(DriveController* drive, int model)
{
    constexpr int kMotorFeedbackSource = 6;
    const FeedbackObjectRef feedback = ResolveFeedbackObject(drive, model, kMotorFeedbackSource);
    if (feedback.IsFeedback())
        return feedback.objectId;
    const auto driveModel = model::GetDriveModel(drive, model != 0 ? model::kWorkingModel : model::kReferenceModel);
    // No usable feedback was found. An encoder source still yields 193 here, while any other kind,
    // such as an analog input, falls back to object 124.
    const bool port = driveModel->GetControl().driveConfiguration.GetControlSource(kMotorFeedbackSource).GetKind() ==
                      model::control::SourceKind::Encoder;
    return port ? kNoFeedbackObject : kIncrementalFeedbackObject1;
}

FeedbackObjectRef ResolveFeedbackSource(const model::DriveModel& driveModel,
                                        const model::control::ControlSource& source)
{
    FeedbackObjectRef result;
    if (source.GetKind() != model::control::SourceKind::Encoder)
        return result;

    int deviceType = 0;
    int encoder = 0;
    if (const auto* feedback = dynamic_cast<const model::Device_Feedback*>(
            driveModel.GetElectrical().GetDeviceSet().GetDevice(source, model::DriveModel::kDriveLevel))) {
        deviceType = feedback->GetSubtype();
        encoder = feedback->GetInterfaceType();
    } else {
        // Without a device the port's defaults tell. A port the drive does not have names no
        // feedback (a corrupt source must not bring the program down).
        const model::Functionality& functionality = driveModel.GetDigital().GetFunctionality();
        try {
            deviceType = functionality.GetFeedbackSubtype(source.GetNumber());
            encoder = functionality.GetFeedbackInterface(source.GetNumber());
        } catch (const std::out_of_range&) {
            // Leaves before deviceType is stored, so the caller gets an untouched default.
            return result;
        }
    }
    result.deviceType = deviceType;
    // Any port but 0 maps to object 125 whatever its device type; only port 0 tells serial from
    // incremental.
    if (source.GetNumber() != 0) {
        result.objectId = kIncrementalFeedbackObject2;
        result.instance = 1;
    } else if (deviceType == model::Device_Feedback::kDigitalAbsolute) {
        result.objectId = kSerialEncoderObject;
        // Interface 1 gives instance 2 and interface 4 gives 5. Outside 1 to 4 the instance stays
        // -1, so IsFeedback is false although objectId is already 126.
        if (encoder >= 1 && encoder <= 4)
            result.instance = encoder + 1;
    } else {
        result.objectId = kIncrementalFeedbackObject1;
        result.instance = 1;
    }
    return result;
}

}  // namespace jov::motion::drive::transfer
