#include "control/modes/BridgeControllers.h"

#include "config/cache/ObjectIds.h"
#include "comm/ObjectRequester.h"
#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigVersion.h"
#include "config/fields/FieldEditor_BitField.h"
#include "control/controller/DriveController.h"
#include "control/resources/ChannelResources.h"
#include "control/resources/HostResources.h"

namespace jov::motion::host::control {

namespace cfg = drive::config;

namespace {

using jov::motion::drive::config::kAmplifierControl;
using jov::motion::drive::config::kCANOpenControl;
using jov::motion::drive::config::kCANOpenStatus;
using jov::motion::drive::config::kStatusState;

constexpr unsigned kBridgeActiveField = 0;
constexpr int kLimitWord = 5;
constexpr unsigned kPositiveLimitField = 11;
constexpr unsigned kNegativeLimitField = 12;

// AmplifierControl parameter 0 fields.
constexpr unsigned kDisableField = 0;
constexpr unsigned kStopField = 6;
constexpr unsigned kPositiveLimitBlockField = 10;
constexpr unsigned kNegativeLimitBlockField = 11;

constexpr std::uint16_t kNegativeLimitBit = 1u << 12;
constexpr std::uint16_t kPositiveLimitBit = 1u << 13;
constexpr int kRepeatLimit = 5;

}  // namespace

BridgeController::BridgeController(DriveController* drive)
    : resources_(HostResources::Find(drive)),
      link_(resources_ != nullptr ? resources_->GetLink(resources_->SelectLink(0)) : nullptr)
{
    Refresh();
}

bool BridgeController::ReadField(int objectId, int parameterId, unsigned field, unsigned short& value)
{
    cfg::CacheEditor* editor = resources_ != nullptr ? resources_->GetCacheEditor() : nullptr;
    return link_ != nullptr && editor != nullptr && link_->GetWriter().ReadParameter(objectId, parameterId) &&
           editor->getField<unsigned short>(objectId, parameterId, field, value);
}

bool BridgeController::SetAndSend(int objectId, int parameterId, std::uint16_t value)
{
    cfg::CacheEditor* editor = resources_ != nullptr ? resources_->GetCacheEditor() : nullptr;
    return link_ != nullptr && editor != nullptr && editor->setValue<std::uint16_t>(objectId, parameterId, value) &&
           link_->GetWriter().WriteParameter(objectId, parameterId);
}

bool BridgeController::ReadBridgeState(bool& enabled, bool& positiveClear, bool& negativeClear)
{
    unsigned short active = 0;
    if (!ReadField(kStatusState, 0, kBridgeActiveField, active)) {
        enabled = false;
        return false;
    }
    enabled = active == 1;
    unsigned short positive = 0;
    unsigned short negative = 0;
    if (!ReadField(kStatusState, kLimitWord, kPositiveLimitField, positive) ||
        !ReadField(kStatusState, kLimitWord, kNegativeLimitField, negative)) {
        positiveClear = false;
        negativeClear = false;
        return false;
    }
    positiveClear = positive == 0;
    negativeClear = negative == 0;
    return true;
}

void BridgeController::Refresh()
{
    // What a failed read leaves unread stays as it was.
    bool enabled = enabled_;
    bool positiveClear = positiveClear_;
    bool negativeClear = negativeClear_;
    ReadBridgeState(enabled, positiveClear, negativeClear);
    enabled_ = enabled;
    positiveClear_ = positiveClear;
    negativeClear_ = negativeClear;
}

bool BridgeController::SetLimitFlags(bool positiveClear, bool negativeClear)
{
    positiveClear_ = positiveClear;
    negativeClear_ = negativeClear;
    return enabled_ ? SetEnable(true) : true;
}

// --- native

bool JOVBridgeController::EditCommandWord(bool (*edit)(unsigned short&, const JOVBridgeController&, bool), bool value)
{
    cfg::CacheEditor* editor = Resources() != nullptr ? Resources()->GetCacheEditor() : nullptr;
    if (editor == nullptr || Link() == nullptr)
        return false;
    // The word is written whole: its other bits (the bridge's disable among them) must be the
    // drive's own, not what the cache last held (a project opened before connecting leaves its
    // own word there). A word that cannot be read is not guessed.
    std::uint16_t word = 0;
    if (!Link()->GetWriter().ReadParameter(kAmplifierControl, 0) ||
        !editor->getValue<std::uint16_t>(kAmplifierControl, 0, word))
        return false;
    unsigned short edited = word;
    return edit(edited, *this, value) && SetAndSend(kAmplifierControl, 0, edited);
}

namespace {

const cfg::FieldEditor_BitField<unsigned short>* CommandFields(const cfg::CacheEditor& editor)
{
    const cfg::ObjectVersion* object = editor.GetConfigVersion().FindObjectVersion(kAmplifierControl);
    return dynamic_cast<const cfg::FieldEditor_BitField<unsigned short>*>(object != nullptr ? object->FindFieldEditor(0)
                                                                                            : nullptr);
}

}  // namespace

bool JOVBridgeController::SetEnable(bool enable)
{
    const bool done = EditCommandWord(
        [](unsigned short& word, const JOVBridgeController& self, bool on) {
            const auto* fields = CommandFields(*self.Resources()->GetCacheEditor());
            return fields != nullptr && fields->SetField(kDisableField, word, on ? 0 : 1) &&
                   fields->SetField(kPositiveLimitBlockField, word, self.positiveClear_ ? 0 : 1) &&
                   fields->SetField(kNegativeLimitBlockField, word, self.negativeClear_ ? 0 : 1);
        },
        enable);
    if (done)
        enabled_ = enable;
    return done;
}

bool JOVBridgeController::SetStop(bool stop)
{
    return EditCommandWord(
        [](unsigned short& word, const JOVBridgeController& self, bool on) {
            const auto* fields = CommandFields(*self.Resources()->GetCacheEditor());
            return fields != nullptr && fields->SetField(kStopField, word, on ? 1 : 0);
        },
        stop);
}

// --- CANopen

CANOpenBridgeController::State CANOpenBridgeController::DecodeStatusword(std::uint16_t statusword)
{
    // The state bits as CiA 402 defines them: ready to switch on (0),
    // switched on (1), operation enabled (2), fault (3), quick stop (5),
    // switch on disabled (6).
    if ((statusword & 0x4F) == 0x00)
        return kNotReadyToSwitchOn;
    if ((statusword & 0x4F) == 0x40)
        return kSwitchOnDisabled;
    if ((statusword & 0x6F) == 0x21)
        return kReadyToSwitchOn;
    if ((statusword & 0x6F) == 0x23)
        return kSwitchedOn;
    if ((statusword & 0x6F) == 0x27)
        return kOperationEnabled;
    if ((statusword & 0x6F) == 0x07)
        return kQuickStopActive;
    if ((statusword & 0x4F) == 0x08)
        return kFault;
    return kUnknown;
}

bool CANOpenBridgeController::ReadState(State& state)
{
    state = kUnknown;
    cfg::CacheEditor* editor = Resources() != nullptr ? Resources()->GetCacheEditor() : nullptr;
    std::uint16_t statusword = 0;
    if (Link() == nullptr || editor == nullptr || !Link()->GetWriter().ReadParameter(kCANOpenStatus, 0) ||
        !editor->getValue<std::uint16_t>(kCANOpenStatus, 0, statusword))
        return false;
    state = DecodeStatusword(statusword);
    return state != kUnknown;
}

bool CANOpenBridgeController::WriteControlword(std::uint16_t value)
{
    if (value == kEnableOperation) {
        if (!negativeClear_)
            value |= kNegativeLimitBit;
        if (!positiveClear_)
            value |= kPositiveLimitBit;
    }
    return SetAndSend(kCANOpenControl, 0, value);
}

void CANOpenBridgeController::ClearFaultResetBit()
{
    // A drive resets its fault on the rising edge of bit 7: after a
    // controlword that had the bit set, a fault reset alone is no edge.
    cfg::CacheEditor* editor = Resources() != nullptr ? Resources()->GetCacheEditor() : nullptr;
    std::uint16_t last = 0;
    if (editor != nullptr && editor->getValue<std::uint16_t>(kCANOpenControl, 0, last) && (last & kFaultReset) != 0)
        SetAndSend(kCANOpenControl, 0, static_cast<std::uint16_t>(last & ~kFaultReset));
}

bool CANOpenBridgeController::SetStop(bool stop)
{
    State state = kUnknown;
    if (!ReadState(state))
        return false;
    if (stop)
        return state == kOperationEnabled && WriteControlword(kQuickStop);
    return state != kQuickStopActive && WriteControlword(kEnableOperation);
}

bool CANOpenBridgeController::SetEnable(bool enable)
{
    enabled_ = enable;
    State state = kUnknown;
    if (!ReadState(state))
        return false;
    State previous = kUnknown;
    bool firstState = true;
    int sightings = 0;
    std::uint16_t command = kDisableVoltage;
    while (sightings < kRepeatLimit) {
        if (state == kFault) {
            ClearFaultResetBit();
            command = kFaultReset;
        } else if (!enable) {
            if (state == kSwitchOnDisabled)
                return true;
            command = kDisableVoltage;
        } else if (state == kQuickStopActive) {
            return false;
        } else if (state == kOperationEnabled) {
            if (firstState) {
                // A drive already enabled gets the limits of this controller once more.
                command = kEnableOperation;
            } else {
                bool bridge = false;
                bool positive = false;
                bool negative = false;
                if (ReadBridgeState(bridge, positive, negative) && positive == positiveClear_ &&
                    negative == negativeClear_)
                    return true;
            }
        } else {
            if (previous != kUnknown && previous != kFault && state < previous)
                return false;
            switch (state) {
                case kSwitchOnDisabled: command = kShutdown; break;
                case kReadyToSwitchOn: command = kSwitchOn; break;
                case kSwitchedOn: command = kEnableOperation; break;
                default: return false;
            }
        }
        sightings = state == previous ? sightings + 1 : 0;
        previous = state;
        firstState = false;
        WriteControlword(command);
        if (!ReadState(state))
            return false;
    }
    return false;
}

}  // namespace jov::motion::host::control
