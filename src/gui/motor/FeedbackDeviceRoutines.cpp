/*
 * Derives the dependent parts of an edited drive model, the feedback device at a slot and the
 * motor's commutation, from the sources chosen for its slots. The capability look-up reads those
 * sources through a small adapter, and the capability it finds can then be given to the device
 * step, which replaces a device that no longer matches. The two commutation routines start from
 * the feedback object resolved for the motor feedback slot and map motor and encoder kind to a
 * commutation type. Separate helpers compare an edited model with a reference one and clear a
 * stored record in the cache and on a connected drive.
 */
#include "gui/motor/FeedbackDeviceRoutines.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigVersion.h"
#include "config/capability/CapabilityDescriptor.h"
#include "config/capability/ICommandSourceModel.h"
#include "model/DriveModel.h"
#include "model/digital/ControlSignal.h"
#include "model/devices/DeviceFactory.h"
#include "model/devices/FeedbackDevices.h"
#include "model/electrical/Commutation.h"
#include "model/electrical/CommutationRules.h"
#include "control/controller/DriveController.h"
#include "control/resources/ChannelResources.h"
#include "control/resources/HostResources.h"
#include "storage/StorageCacheForms.h"
#include "transfer/FeedbackObject.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <stdexcept>
#include <string>

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;
namespace transfer = motion::drive::transfer;
namespace config = motion::drive::config;
using model::control::ControlSource;
using model::control::SourceKind::CommutationSensor;
using model::control::SourceKind::Encoder;

// Commutation types of the commutation group.
enum CommutationCode : int {
    // These numbers are passed as plain ints to ApplyCommutationType and compared with what
    // GetType returns, so they can't be renumbered freely. Zero is a real type, which is why
    // UpdateDriveCommutation uses -1 for "no type".
    kIncrementalBrushed = 0,
    kAbsoluteBrushed = 1,
    kTrapezoidal = 2,
    kIncrementalInduction = 3,
    kAbsoluteInduction = 4,
    kIncrementalSinusoidal = 5,
    kAbsoluteSinusoidal = 6,
};

// What a brushless (magnet or stepper) motor commutates with; a brushed motor's or an induction
// motor's commutation left from the motor before is none of these.
bool IsBrushlessCommutation(int type)
{
    return type == kTrapezoidal || type == kIncrementalSinusoidal || type == kAbsoluteSinusoidal;
}

// Tests a range, so it relies on the encoder kinds lying next to each other between these two
// constants.
bool IsEncoderKind(int kind)
{
    return kind >= config::kDeviceIncremental && kind <= config::kDeviceSSI;
}

// The drive-level sources of a model as the capability look-ups ask for them.
class DriveLevelSources : public config::ICommandSourceModel {
public:
    // Keeps a reference, not a copy: the model must outlive the adapter.
    explicit DriveLevelSources(const model::DriveModel& model) : model_(model) {}
    std::optional<config::CommandSourceId> GetCommandSource(int slot) const override
    {
        const ControlSource& source = model_.GetControl().driveConfiguration.GetControlSource(slot);
        if (source.GetKind() == model::control::SourceKind::None)
            return std::nullopt;
        return config::CommandSourceId{source.GetKind(), source.GetNumber()};
    }
    int GetFeedbackClass(int slot) const override
    {
        // An empty slot and a device that is not a feedback device both fail the cast and report
        // class 0.
        const auto* device =
            dynamic_cast<const model::Device_Feedback*>(model_.GetDevice(slot, model::DriveModel::kDriveLevel));
        return device != nullptr ? device->GetSubtype() : 0;
    }

private:
    const model::DriveModel& model_;
};

}  // namespace

const config::CapabilityDescriptor* CapabilityForSlot(const config::ConfigVersion& version,
                                                      const model::DriveModel& model, int slot)
{
    return version.FindCapabilityForSource(DriveLevelSources(model), slot);
}

// Makes the device at the slot match the capability. A capability that is not an encoder, or has
// no command source, changes nothing.
void EnsureFeedbackDevice(const config::CapabilityDescriptor& capability, int slot, model::DriveModel& edited,
                          transfer::TransferSet& transfers, const config::ConfigVersion* version)
{
    if (!IsEncoderKind(capability.GetKind()) || !capability.GetCommandSource())
        return;
    const int number = capability.GetCommandSource()->index;
    const auto* present =
        dynamic_cast<const model::Device_Feedback*>(edited.GetDevice(slot, model::DriveModel::kDriveLevel));
    // A device of the same class whose key signal has the same number stays as it is, with its
    // present settings, and no transfer is requested. A different class, a different number or a
    // missing key signal leads to a new device.
    if (present != nullptr && present->GetSubtype() == capability.GetFeedbackClass() &&
        present->GetKeySignal() != nullptr && present->GetKeySignal()->GetNumber() == number)
        return;
    auto device = model::CreateDevice(kFeedbackDeviceType, capability.GetFeedbackClass(), number,
                                      &edited.GetDigital().GetSignalSet(), version);
    edited.GetElectrical().GetDeviceSet().AddDevice(std::move(device), model::DriveModel::kDriveLevel);
    transfers.TransferFromCache(transfer::kFeedbackGroup, 1);
}

// True when the edited slot uses encoder 0 and another slot that uses encoder 0 in the reference
// model has a different interface type there.
bool PortChangeAffectsOtherSources(const model::DriveModel& edited, const model::DriveModel& reference, int slot)
{
    const ControlSource primaryPort(Encoder, 0);
    if (!(edited.GetControl().driveConfiguration.GetControlSource(slot) == primaryPort))
        return false;
    // A slot without a feedback device gives -1, so it differs from a slot with a real interface
    // type, while two such slots count as equal.
    const auto interfaceAt = [](const model::DriveModel& m, int s) {
        const auto* device =
            dynamic_cast<const model::Device_Feedback*>(m.GetDevice(s, model::DriveModel::kDriveLevel));
        return device != nullptr ? device->GetInterfaceType() : -1;
    };
    for (int other : {4, 3, kMotorFeedbackSlot}) {
        if (other == slot || !(reference.GetControl().driveConfiguration.GetControlSource(other) == primaryPort))
            continue;
        if (interfaceAt(edited, slot) != interfaceAt(reference, other))
            return true;
    }
    return false;
}

// Returns true also when there is nothing to send: for a protocol index below 15 (14 returns
// before the cache is touched) and for a drive that is not connected, once the cache entry is
// cleared.
bool ClearFeedbackDeviceRecord(motion::host::DriveController* drive, bool position)
{
    namespace storage = motion::host::FileTransfer;
    constexpr int kFirstRecordIndex = 15;
    auto* resources = motion::host::HostResources::Find(drive);
    auto* editor = resources != nullptr ? resources->GetCacheEditor() : nullptr;
    if (editor == nullptr)
        return false;
    const int index = resources->GetProtocolIndex();
    if (index < kFirstRecordIndex)
        return true;
    // The cache comes before the drive, so the entry is cleared offline too, and a failure here
    // stops the call before anything is sent.
    if (!storage::ClearStoredSourceEntry(*editor, position, index))
        return false;
    if (!drive->IsConnected())
        return true;
    motion::host::ChannelResources* link = resources->GetLink(resources->SelectLink(0));
    if (link == nullptr)
        return false;
    const int record =
        index >= storage::kFirstVer2ProtocolIndex ? storage::kPrivateStorageParameter : storage::kUserStorageParameter;
    return link->CreateRequester().TransferParameter(storage::kFileTransferStructsObjectId, record, false, true);
}

// Sets the commutation type from motor type and encoder kind, then requests the commutation group.
// Without a resolved feedback object the type is trapezoidal, whatever the motor.
void UpdateCommutationType(motion::host::DriveController* drive, model::DriveModel& edited,
                           transfer::TransferSet& transfers)
{
    const transfer::FeedbackObjectRef feedback = transfer::ResolveFeedbackObject(drive, 1, kMotorFeedbackSlot);
    const int motorType = edited.GetElectrical().GetMotor().GetMotorType();
    int type = kTrapezoidal;
    if (feedback.IsFeedback()) {
        // Device type 1 is incremental; every other resolved type is treated as absolute here.
        const bool incremental = feedback.deviceType == 1;
        switch (motorType) {
            case 0: type = incremental ? kIncrementalBrushed : kAbsoluteBrushed; break;
            case 2:
            case 4:
                if (!incremental) {
                    // For motor types 2 and 4 an absolute encoder gives type 6. An incremental one
                    // keeps the present type only with a commutation sensor as source, feedback
                    // instance 1 and a brushless type: a present 2 stays 2, but a 0 left by a
                    // brushed motor becomes 5.
                    type = kAbsoluteSinusoidal;
                } else if (edited.GetControl().driveConfiguration.GetControlSource(kCommutationSlot).GetKind() ==
                               CommutationSensor &&
                           feedback.instance == 1 && edited.GetElectrical().GetCommutation() != nullptr &&
                           IsBrushlessCommutation(edited.GetElectrical().GetCommutation()->GetType())) {
                    // Trapezoidal or sinusoidal on the Halls, as the engineer chose it.
                    type = edited.GetElectrical().GetCommutation()->GetType();
                } else {
                    type = kIncrementalSinusoidal;
                }
                break;
            case 5: type = incremental ? kIncrementalInduction : kAbsoluteInduction; break;
            // Thrown before the model is changed, and only reached when a feedback object was
            // resolved.
            default: throw std::runtime_error("Unknown motor type: " + std::to_string(motorType));
        }
    }
    model::electrical::ApplyCommutationType(edited, type);
    model::electrical::AdjustIncrementalCommutation(edited);
    transfers.TransferFromCache(transfer::kCommutationGroup, 1);
}

// Unlike UpdateCommutationType, this requests no transfer and leaves the type alone when the
// encoder kind is neither 1 nor 2.
void UpdateDriveCommutation(motion::host::DriveController* drive, model::DriveModel& edited)
{
    const int kind = transfer::ResolveFeedbackObject(drive, 1, kMotorFeedbackSlot).deviceType;
    const auto& motor = edited.GetElectrical().GetMotor();
    const int dynamics = motor.GetDynamics().GetKind();
    int type = -1;
    if ((dynamics == 0 || dynamics == 2) && motor.commutated == 1) {
        // A brushless motor keeps its commutation, unless it is what a brushed or an induction
        // motor before it left: then it commutates sinusoidally on its encoder.
        const auto* present = edited.GetElectrical().GetCommutation();
        // A missing commutation also ends the call here; none is created for a brushless motor.
        if (present == nullptr || IsBrushlessCommutation(present->GetType()))
            return;
        type = kind == 1 ? kIncrementalSinusoidal : kind == 2 ? kAbsoluteSinusoidal : -1;
    } else if (motor.commutated == 0) {
        // The commutation source is removed even if the encoder kind yields no type below.
        edited.GetControl().driveConfiguration.SetControlSource(kCommutationSlot, ControlSource::NoSource());
        type = kind == 1 ? kIncrementalBrushed : kind == 2 ? kAbsoluteBrushed : -1;
    } else {
        type = kind == 1 ? kIncrementalInduction : kind == 2 ? kAbsoluteInduction : -1;
    }
    if (type >= 0) {
        model::electrical::ApplyCommutationType(edited, type);
        model::electrical::AdjustIncrementalCommutation(edited);
    }
}

}  // namespace jov::setup::qor
