/*
 * Moves the motor's commutation between the configuration cache and the two drive models.
 * FromCache finds the feedback object behind the commutation source, decodes its commutation word
 * and fills the selected model's commutation from that word and the object's 16-bit parameters;
 * for model 0 the word also chooses the commutation's type. ToCache writes the angles and limits
 * of model 1 back, copies its commutation to model 0 and sends the object. Both directions find
 * parameter numbers through CommutationParameter and convert counts through GetScale, so a value
 * written is read back on the same scale. The scaled helpers work in degrees while the model keeps
 * radians, and the callers convert in between.
 */
#include "transfer/electrical/CommutationTransfer.h"

#include "config/cache/CacheEditor.h"
#include "config/commutation/CommutationConfigFactory.h"
#include "config/commutation/IncCommutationConfigs.h"
#include "config/commutation/SerialCommutationConfigs.h"
#include "config/values/FixedPointFormat.h"
#include "model/DriveModel.h"
#include "model/devices/FeedbackDevices.h"
#include "model/electrical/CommutationRules.h"
#include "transfer/FeedbackObject.h"

#include <cmath>
#include <map>
#include <numbers>
#include <stdexcept>

namespace jov::motion::drive::transfer::electrical {

namespace {

namespace me = model::electrical;
using config::CommutationType;

constexpr int kCommutationSource = 6;
constexpr double kDegreesToRadians = std::numbers::pi / 180.0;
constexpr double kRadiansToDegrees = 180.0 / std::numbers::pi;
// Given to the commutation factory when there is no decoded configuration or its kind has no case
// in TypeOf.
constexpr int kNoCommutationType = 9;
// The serial encoder's null torque angle, in 1/65536 of an electrical turn.
constexpr int kSerialNullTorqueAngle = 5;

const std::map<int, std::map<int, int>>& CommutationParameters()
{
    // Built once, on the first call, and only read afterwards. The outer key is the object, the
    // inner key the role and the value the parameter number. Parameter 5 shows why the object
    // matters: it holds role 2 (the first angle) on an incremental object but role 4 (the offset
    // angle) on the serial one.
    static const std::map<int, std::map<int, int>> table = [] {
        const std::map<int, int> incremental{{0, 0}, {1, 2}, {2, 5}, {3, 6}, {5, 3}, {6, 4}, {7, 7}, {8, 8}};
        const std::map<int, int> serial{{0, 0}, {1, 2}, {4, 5}, {5, 3}, {6, 4}};
        return std::map<int, std::map<int, int>>{{kIncrementalFeedbackObject1, incremental},
                                                 {kIncrementalFeedbackObject2, incremental},
                                                 {kSerialEncoderObject, serial}};
    }();
    return table;
}

// The commutation type a word's configuration kind gives with incremental (kind 1) or serial
// feedback.
int TypeOf(CommutationType kind, bool incremental)
{
    // Trapezoidal is the one kind that gives the same type for both feedbacks. The others split,
    // so passing the wrong flag would create a commutation whose class the later loading steps
    // reject.
    switch (kind) {
        case CommutationType::Brushed:
            return incremental ? me::CommutationType::IncrementalBrushed : me::CommutationType::AbsoluteBrushed;
        case CommutationType::Trapezoidal: return me::CommutationType::Trapezoidal;
        case CommutationType::Sinusoidal:
            return incremental ? me::CommutationType::IncrementalSinusoidal : me::CommutationType::AbsoluteSinusoidal;
        case CommutationType::Induction:
            return incremental ? me::CommutationType::IncrementalInduction : me::CommutationType::AbsoluteInduction;
        default: return kNoCommutationType;
    }
}

bool IsIncrementalObject(int objectId)
{
    return objectId == kIncrementalFeedbackObject1 || objectId == kIncrementalFeedbackObject2;
}

// The serial encoder of the motor feedback keeps the null torque angle's word too and writes it
// back whenever the feedback is stored: both copies take the word just written, or a store of
// the feedback after this one would put the angle read on connecting back into the drive.
void ShareNullTorqueWord(config::CacheEditor& editor, int objectId, const model::DriveModel& edited,
                         const model::DriveModel& reference)
{
    // An incremental object, or a parameter that does not read, leaves both models as they were.
    // The word is taken from the cache, so this has to run after the new angle has been written
    // there.
    unsigned short word = 0;
    if (objectId != kSerialEncoderObject || !editor.getValue<unsigned short>(objectId, kSerialNullTorqueAngle, word))
        return;
    // A source whose device is missing or of another class fails the cast and is passed over, so
    // the two models need not hold the same kind of device.
    for (const model::DriveModel* copy : {&edited, &reference}) {
        if (auto* encoder = dynamic_cast<model::Device_Feedback_DigitalAbsoluteEncoder*>(
                copy->GetDevice(kCommutationSource, model::DriveModel::kDriveLevel)))
            encoder->SetConfigurationWord(word);
    }
}

// Tests the configuration's class and reads its loop configuration in one step. On a mismatch mode
// keeps the caller's value and must not be used.
template <class Config>
bool LoopConfigOf(const config::CommutationConfigBase& config, int& mode)
{
    const auto* typed = dynamic_cast<const Config*>(&config);
    if (typed == nullptr)
        return false;
    mode = static_cast<int>(typed->GetLoopConfig());
    return true;
}

// The loop configuration of a sinusoidal or stepper commutation of the type; false when the
// configuration is not of the type's class.
bool InternalMode(int type, const config::CommutationConfigBase& config, int& mode)
{
    // The commutation's type picks the class the configuration must have. An incremental
    // sinusoidal commutation paired with a serial configuration therefore fails the cast and
    // yields false, rather than reading a field that means something else.
    switch (type) {
        case me::CommutationType::IncrementalSinusoidal:
            return LoopConfigOf<config::SineIncCommutationConfig>(config, mode);
        case me::CommutationType::AbsoluteSinusoidal:
            return LoopConfigOf<config::SineSerialCommutationConfig>(config, mode);
        case me::CommutationType::IncrementalStepper:
            return LoopConfigOf<config::StepperIncCommutationConfig>(config, mode);
        case me::CommutationType::AbsoluteStepper:
            return LoopConfigOf<config::StepperSerialCommutationConfig>(config, mode);
        default: return false;
    }
}

// Checks both the commutation's class and the configuration before it sets anything, so a false
// result leaves the commutation unchanged.
bool InternalModeStep(me::Commutation& commutation, const config::CommutationConfigBase& config)
{
    auto* internal = dynamic_cast<me::InternalCommutation*>(&commutation);
    int mode = 0;
    if (internal == nullptr || !InternalMode(commutation.GetType(), config, mode))
        return false;
    internal->SetLoopConfig(mode);
    // The flag is derived from the mode on every load: modes 1 and 4 set it and any other mode
    // clears it, so going from mode 4 to mode 0 does not leave it standing.
    internal->SetLoopFlag(mode == 1 || mode == 4);
    return true;
}

// The startup mode is taken only where the configuration's class and the commutation's type agree
// on incremental or serial; any other pairing returns false with nothing set.
bool SineModeStep(me::Commutation& commutation, const config::CommutationConfigBase& config)
{
    auto* sinusoidal = dynamic_cast<me::SinusoidalCommutation*>(&commutation);
    int startup = 0;
    if (const auto* c = dynamic_cast<const config::SineIncCommutationConfig*>(&config);
        c != nullptr && commutation.GetType() == me::CommutationType::IncrementalSinusoidal)
        startup = static_cast<int>(c->GetStartupMode());
    else if (const auto* s = dynamic_cast<const config::SineSerialCommutationConfig*>(&config);
             s != nullptr && commutation.GetType() == me::CommutationType::AbsoluteSinusoidal)
        startup = static_cast<int>(s->GetStartupMode());
    else
        return false;
    if (sinusoidal == nullptr)
        return false;
    sinusoidal->SetStartupMode(startup);
    // Startup mode 2 brings its own registration method value. The other modes leave the value
    // that was there.
    if (startup == 2)
        sinusoidal->SetRegistrationMethodValue(2);
    return true;
}

// Applies to incremental sinusoidal commutations alone. State 0 selects registration method 0 and
// any other state method 1; state 4 raises the flag as well, while the remaining states do not
// touch it.
bool RegistrationStep(me::Commutation& commutation, const config::CommutationConfigBase& config)
{
    const auto* sine = dynamic_cast<const config::SineIncCommutationConfig*>(&config);
    auto* incremental = dynamic_cast<me::IncrementalSinusoidalCommutation*>(&commutation);
    if (sine == nullptr || incremental == nullptr)
        return false;
    const int state = static_cast<int>(sine->GetPhaseSync());
    incremental->SetRegistrationState(state);
    if (state != 0) {
        incremental->SetRegistrationMethod(1);
        if (state == 4)
            incremental->SetRegistrationFlag(true);
    } else {
        incremental->SetRegistrationMethod(0);
    }
    return true;
}

// A missing commutation equals nothing, not even another missing one, so FromCache reports a
// difference if either model has none.
bool CommutationsEqual(const me::Commutation* a, const me::Commutation* b)
{
    return a != nullptr && b != nullptr && a->Equals(*b);
}

}  // namespace

// An unknown object and an unknown role both give -1, which callers must test before they use the
// number. Asking the serial object for role 7, for example, gives -1, as its map has no such
// entry.
int CommutationParameter(int objectId, int role)
{
    const auto& table = CommutationParameters();
    const auto object = table.find(objectId);
    if (object == table.end())
        return -1;
    const auto parameter = object->second.find(role);
    return parameter == object->second.end() ? -1 : parameter->second;
}

CommutationTransfer::CommutationTransfer(DriveController* drive, ITransferHost* host)
    : ClassTransfer(drive, kCommutationGroup, host)
{}

double CommutationTransfer::GetScale(int objectId, int parameter)
{
    // The incremental range 5 to 8 covers both registration angles and the two channel limits,
    // which share the angle scale; on the serial object parameter 5 is the null torque angle.
    // These numbers repeat those in CommutationParameters and must change together with them.
    const bool angle = (IsIncrementalObject(objectId) && parameter >= 5 && parameter <= 8) ||
                       (objectId == kSerialEncoderObject && parameter == 5);
    const config::FixedPointFormat* format = angle ? GetFormat(objectId, parameter) : nullptr;
    if (format == nullptr)
        return ClassTransfer::GetScale(objectId, parameter);
    // The maximum plus one is the number of counts in a turn: a format maximum of 65535 gives 360
    // / 65536, about 0.0055 degrees per count.
    return 360.0 / (format->GetMaximum() + 1.0);
}

void CommutationTransfer::Report(const std::string& text, const char* what)
{
    ReportCaught("CommutationTransfer", text, what);
}

// On failure value is left as it was, so a caller either supplies a default or skips its setter.
// With 65536 counts to the turn, a raw 16384 reads as 90 degrees.
bool CommutationTransfer::ReadScaled(int objectId, int role, double& value)
{
    const int parameter = CommutationParameter(objectId, role);
    unsigned short raw = 0;
    if (parameter < 0 || !GetCacheEditor()->getValue<unsigned short>(objectId, parameter, raw))
        return false;
    value = GetScale(objectId, parameter) * raw;
    return true;
}

bool CommutationTransfer::WriteScaled(int objectId, int role, double value)
{
    const int parameter = CommutationParameter(objectId, role);
    if (parameter < 0)
        return false;
    // Adding 0.5 before the floor rounds to the nearest count, halves going up. A value that is
    // not finite is refused here, because it could not be converted to an integer. With 65536
    // counts to the turn, -90 degrees becomes -16384 counts, and the mask below turns that into
    // 49152, the same position as 270 degrees.
    const double counts = std::floor(value / GetScale(objectId, parameter) + 0.5);
    if (!std::isfinite(counts))
        return false;
    // A full turn is 2^16 counts: an angle wraps onto its equivalent within the turn.
    const auto raw = static_cast<unsigned short>(static_cast<long long>(std::fmod(counts, 65536.0)) & 0xFFFF);
    return GetCacheEditor()->setValue<unsigned short>(objectId, parameter, raw);
}

// Fills the parts that belong to incremental feedback of any commutation type; LoadByType adds the
// rest afterwards. It refuses a commutation or configuration that is not incremental before
// changing anything.
bool CommutationTransfer::LoadIncremental(me::Commutation& commutation, const config::CommutationConfigBase& config,
                                          int objectId)
{
    auto* incremental = dynamic_cast<me::IncrementalCommutation*>(&commutation);
    const auto* word = dynamic_cast<const config::IncCommutationConfigBase*>(&config);
    if (incremental == nullptr || word == nullptr)
        return false;
    // One bit of the word chooses the channel: set means channel 2 (index), clear means channel 1
    // (Hall). The angles and limits below go into that channel alone, and the other keeps its
    // values.
    const bool index = word->GetRotorOption();
    incremental->SetOptionByte(index);
    me::CommutationChannel& channel = *incremental->GetChannel(index ? 2 : 1);
    double value = 0.0;
    // A limit that does not read becomes 0, unlike the angles further down, which keep their
    // earlier value when the read fails.
    channel.SetParameter1(ReadScaled(objectId, CommutationRole::ChannelParameter1, value) ? value : 0.0);
    value = 0.0;
    channel.SetParameter0(ReadScaled(objectId, CommutationRole::ChannelParameter0, value) ? value : 0.0);
    if (ReadScaled(objectId, CommutationRole::FirstAngle, value))
        channel.SetAngle(0, value * kDegreesToRadians);
    if (ReadScaled(objectId, CommutationRole::SecondAngle, value))
        channel.SetAngle(1, value * kDegreesToRadians);
    incremental->SetOptionWord(index ? 2 : 1);

    // Hall registration needs the Hall input of the encoder's port; index registration the
    // encoder's index.
    model::DriveModel& model = GetSelectedModel();
    const model::digital::ControlSignal halls(model::digital::SignalKind::CommutationInput,
                                              objectId == kIncrementalFeedbackObject2 ? 1 : 0);
    // Both channels get their enabled state here, whichever one the word chose. ToCache relies on
    // it: the angles and limits of a channel that is not enabled are not written.
    incremental->GetChannel(1)->SetEnabled(
        model.GetElectrical().GetDeviceSet().FindDeviceBySignal(&halls, model::DriveModel::kDriveLevel) != nullptr);
    if (const auto* encoder = dynamic_cast<const model::Device_Feedback_Encoder*>(
            model.GetDevice(kCommutationSource, model::DriveModel::kDriveLevel)))
        incremental->GetChannel(2)->SetEnabled(encoder->GetUseIndex() != 0);
    return true;
}

// Goes by the type of the commutation, not that of the word. Model 1 keeps its own commutation on
// loading, so the two can disagree; the class checks in each step then return false.
bool CommutationTransfer::LoadByType(me::Commutation& commutation, const config::CommutationConfigBase& config)
{
    switch (commutation.GetType()) {
        case me::CommutationType::IncrementalBrushed:
        case me::CommutationType::AbsoluteBrushed: {
            auto* brushed = dynamic_cast<me::BrushedCommutation*>(&commutation);
            // Stays -1 unless the configuration's class matches the commutation's type, which the
            // test below turns into a failed load.
            int method = -1;
            if (const auto* inc = dynamic_cast<const config::BrushedIncCommutationConfig*>(&config);
                inc != nullptr && commutation.GetType() == me::CommutationType::IncrementalBrushed)
                method = static_cast<int>(inc->GetMethod());
            else if (const auto* ser = dynamic_cast<const config::BrushedSerialCommutationConfig*>(&config);
                     ser != nullptr && commutation.GetType() == me::CommutationType::AbsoluteBrushed)
                method = static_cast<int>(ser->GetMethod());
            if (brushed == nullptr || method < 0)
                return false;
            brushed->SetBrushedMethod(method);
            return true;
        }
        // The steps run left to right and stop at the first failure, so whatever the earlier steps
        // set remains set.
        case me::CommutationType::IncrementalSinusoidal:
            return InternalModeStep(commutation, config) && SineModeStep(commutation, config) &&
                   RegistrationStep(commutation, config);
        case me::CommutationType::AbsoluteSinusoidal:
            // The result is dropped on purpose of the flow here: whether the load succeeds is
            // decided by the startup mode alone.
            InternalModeStep(commutation, config);
            return SineModeStep(commutation, config);
        case me::CommutationType::IncrementalStepper:
        case me::CommutationType::AbsoluteStepper: return InternalModeStep(commutation, config);
        // The other types, such as trapezoidal and induction, take nothing more from the word, so
        // they count as loaded.
        default: return true;
    }
}

// The result says whether the two models now differ. False therefore has two meanings: the load
// failed, or it succeeded and both commutations are equal. A source without a feedback object
// returns true at once, before the cache is looked at.
bool CommutationTransfer::FromCache(int model)
{
    SelectModel(model);
    config::CacheEditor* editor = GetCacheEditor();
    const FeedbackObjectRef feedback = ResolveFeedbackObject(GetDrive(), model, kCommutationSource);
    if (!feedback.IsFeedback())
        return true;
    if (editor == nullptr)
        return false;
    const int objectId = feedback.objectId;
    unsigned int word = 0;
    if (!editor->getValue<unsigned int>(objectId, CommutationParameter(objectId, CommutationRole::Word), word))
        return false;
    std::unique_ptr<config::CommutationConfigBase> config;
    // A word the factory refuses is reported and ends the load before either commutation is
    // touched. Exceptions of other kinds pass through to the caller.
    try {
        config = config::CreateCommutationConfig(word, objectId);
    } catch (const std::invalid_argument& error) {
        Report("Failed to load commutation: ", error.what());
        return false;
    }
    const bool incrementalFeedback = feedback.instance == 1;
    model::Electrical& electrical = GetSelectedModel().GetElectrical();
    // Only model 0 gets a new commutation of the word's type. Model 1 keeps the type it has, and
    // the steps below fill it where that type fits the word.
    if (model == 0) {
        const int type = config != nullptr ? TypeOf(config->GetType(), incrementalFeedback) : kNoCommutationType;
        const std::unique_ptr<me::Commutation> fresh = me::CreateCommutation(type);
        electrical.SetCommutation(fresh.get());
    }
    // Fetched again from the model, because the object created above is destroyed at the end of
    // its block.
    me::Commutation* commutation = electrical.GetCommutation();
    if (commutation == nullptr || config == nullptr)
        return false;
    if (incrementalFeedback && !LoadIncremental(*commutation, *config, objectId))
        return false;
    if (!LoadByType(*commutation, *config))
        return false;
    // Just the commutations of this class have an offset. If the object has no offset parameter,
    // or it does not read, the earlier offset stays.
    if (auto* absolute = dynamic_cast<me::AbsoluteMotorFrameCommutation*>(commutation)) {
        double offset = 0.0;
        if (ReadScaled(objectId, CommutationRole::OffsetAngle, offset))
            absolute->SetOffset(offset * kDegreesToRadians);
    }
    return !CommutationsEqual(GetModel(0).GetElectrical().GetCommutation(),
                              GetModel(1).GetElectrical().GetCommutation());
}

bool CommutationTransfer::ToCache(bool writeEachParameter, bool wait)
{
    RecordWriteFlags(writeEachParameter, wait);
    SelectModel(1);
    me::Commutation* commutation = GetModel(1).GetElectrical().GetCommutation();
    // With no commutation in model 1, model 0 is cleared to match and nothing is sent to the
    // drive.
    if (commutation == nullptr) {
        GetModel(0).GetElectrical().SetCommutation(nullptr);
        return true;
    }
    const FeedbackObjectRef feedback = ResolveFeedbackObject(GetDrive(), 1, kCommutationSource);
    if (!feedback.IsFeedback())
        return true;
    if (GetCacheEditor() == nullptr)
        return false;
    const int objectId = feedback.objectId;
    bool ok = true;
    if (feedback.instance == 1) {
        const auto* incremental = dynamic_cast<const me::IncrementalCommutation*>(commutation);
        if (incremental == nullptr)
            return false;
        const me::CommutationChannel& channel = *incremental->GetChannel(incremental->GetIndexUsed() ? 2 : 1);
        // If the channel in use is not enabled, its angles and limits stay as they are in the
        // cache, but the object is still sent below.
        if (channel.enabled) {
            // The write stands before the && so that it runs even when an earlier one failed; ok
            // only collects the outcome.
            ok = WriteScaled(objectId, CommutationRole::FirstAngle, channel.GetAngle(0) * kRadiansToDegrees) && ok;
            ok = WriteScaled(objectId, CommutationRole::SecondAngle, channel.GetAngle(1) * kRadiansToDegrees) && ok;
            ok = WriteScaled(objectId, CommutationRole::ChannelParameter1, channel.maxAdjust) && ok;
            ok = WriteScaled(objectId, CommutationRole::ChannelParameter0, channel.maxError) && ok;
        }
    } else {
        const auto* absolute = dynamic_cast<const me::AbsoluteMotorFrameCommutation*>(commutation);
        if (absolute == nullptr)
            return false;
        ok = WriteScaled(objectId, CommutationRole::OffsetAngle, absolute->GetOffset() * kRadiansToDegrees);
        ShareNullTorqueWord(*GetCacheEditor(), objectId, GetModel(1), GetModel(0));
    }
    // Model 0 takes over the edited commutation before the transfer, and does so even if a write
    // or the transfer fails; the return value is what tells the caller.
    GetModel(0).GetElectrical().SetCommutation(commutation);
    me::ApplyEncoderToCommutation(GetModel(1));
    // Kept apart from ok so that the object is sent even after a failed write. Folding it into ok
    // && would skip the transfer.
    const bool sent = TransferObject(objectId, kDirectionWrite, wait);
    return ok && sent;
}

// The reverse of the copy in ToCache: model 1 goes back to model 0's commutation and loses edits
// that have not been stored.
void CommutationTransfer::Sync()
{
    GetModel(1).GetElectrical().SetCommutation(GetModel(0).GetElectrical().GetCommutation());
}

double CommutationTransfer::GetDisplayValue(int objectId, int parameter, double factor)
{
    SelectModel(1);
    const me::Commutation* commutation = GetModel(1).GetElectrical().GetCommutation();
    // Brushed commutations show 0 without a look at the parameter or its format.
    if (commutation == nullptr || commutation->GetType() == me::CommutationType::IncrementalBrushed ||
        commutation->GetType() == me::CommutationType::AbsoluteBrushed)
        return 0.0;
    double value = 0.0;
    const auto* incremental = dynamic_cast<const me::IncrementalCommutation*>(commutation);
    if (IsIncrementalObject(objectId) && incremental != nullptr) {
        const me::CommutationChannel& channel = *incremental->GetChannel(incremental->GetIndexUsed() ? 2 : 1);
        // The same parameter numbers as in the incremental map of CommutationParameters. A
        // parameter not listed keeps the value 0.
        switch (parameter) {
            case 8: value = channel.maxAdjust; break;
            case 7: value = channel.maxError; break;
            case 5: value = channel.GetAngle(0); break;
            case 6: value = channel.GetAngle(1); break;
            default: break;
        }
    }
    const config::FixedPointFormat* format = GetFormat(objectId, parameter);
    return format != nullptr ? format->RoundForDisplay(value, GetScale(objectId, parameter), factor) : 0.0;
}

}  // namespace jov::motion::drive::transfer::electrical
