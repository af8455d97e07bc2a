/*
 * Carries the conditions that trigger the sending of PDOs, and the PDOs assigned to each, between
 * the drive, the parameter cache and the reference and working model copies. One table describes
 * where each of six triggers keeps its values, and loading and storing walk through it with the
 * same loop. What a value means depends on the condition object found in the model, and for two
 * triggers its unit also depends on the object being watched. That object is therefore handled
 * before the value in both directions.
 */
#include "transfer/protocol/CANTriggersTransfer.h"

#include "config/cache/ObjectIds.h"
#include "config/objects/MappableObjectList.h"
#include "model/DriveModel.h"
#include "transfer/ISignalUnits.h"
#include "transfer/ValueStore.h"

#include <utility>

namespace jov::motion::drive::transfer::protocol {

namespace {

using model::protocol::TPDOBitChange;
using model::protocol::TPDOObjectCondition;
using model::protocol::TPDOTimer;
using model::protocol::TPDOTrigger;
using model::protocol::TPDOValueChange;
using model::protocol::TPDOValueReached;

using jov::motion::drive::config::kCANOpenConfig;
using jov::motion::drive::config::kTPDOTimerConfig;
constexpr int kTriggerObject = 74;

// Where each trigger keeps its values; -1 where it has none.
struct TriggerParameters {
    int object;
    // Parameter with the index and sub-index of the watched object packed into one 32-bit code;
    // the timers have none.
    int objectCode;
    // Cycle time, bit mask, delta or threshold, depending on the trigger's condition.
    int value;
    int direction;
    // Parameter with the bit mask of the PDOs this trigger sends.
    int assigned;
};
// The position in this table is the trigger's index in the model, so rows must not be reordered.
// The last row, for example, keeps its object code in parameter 9, its threshold in 10, its
// direction in 12 and its PDO mask in 11; no other row has a direction.
constexpr std::array<TriggerParameters, 6> kTriggers{{
    {kTPDOTimerConfig, -1, 0, -1, 1},
    {kTPDOTimerConfig, -1, 2, -1, 3},
    {kTriggerObject, 3, 4, -1, 5},
    {kTriggerObject, 6, 7, -1, 8},
    {kTriggerObject, 0, 1, -1, 2},
    {kTriggerObject, 9, 10, 12, 11},
}};
// Rows of the table above whose value is a physical quantity, and so needs the unit of the watched
// object.
constexpr int kValueChangeTrigger = 4;
constexpr int kValueReachedTrigger = 5;
constexpr double kCycleTimeUnit = 0.001;

// The position of a PDO number here is its bit in the assignment mask, so the order is part of the
// stored format: PDO 1 is bit 0, PDO 21 is bit 4 and PDO 26 is bit 9.
constexpr std::array<std::int32_t, 10> kAssignablePdos{1, 3, 4, 5, 21, 22, 23, 24, 25, 26};

// Mappable-object id → signal id, searched in this order.
constexpr std::array<std::pair<int, int>, 17> kTriggerSignals{{{61, 29},
                                                               {60, 19},
                                                               {31, 21},
                                                               {58, 9},
                                                               {62, 11},
                                                               {26, 44},
                                                               {41, 50},
                                                               {42, 51},
                                                               {43, 52},
                                                               {44, 53},
                                                               {54, 48},
                                                               {55, 49},
                                                               {47, 71},
                                                               {48, 73},
                                                               {38, 99},
                                                               {39, 100},
                                                               {40, 101}}};

// The result of the lookup is dereferenced directly, so n must be the index of a trigger that
// exists in the model; the callers take it from the trigger table.
TPDOTrigger& TriggerOf(model::protocol::CANTriggers& triggers, int n)
{
    return *triggers.GetTrigger(static_cast<std::size_t>(n));
}

// Null when the trigger has no condition or one of another type, which lets callers use it both as
// a type test and as access to the condition.
template <class Condition>
Condition* ConditionOf(model::protocol::CANTriggers& triggers, int n)
{
    return dynamic_cast<Condition*>(TriggerOf(triggers, n).GetCondition());
}

// The trigger's scaled value (cycle time, delta or threshold) or its bit mask or direction, by
// parameter role.
double ValueOf(model::protocol::CANTriggers& triggers, int n)
{
    if (auto* timer = ConditionOf<TPDOTimer>(triggers, n))
        return timer->GetCycleTime();
    // Going through an unsigned type keeps bit 31 positive: a mask of 0x80000000 becomes
    // 2147483648.0, not a negative number that would not fit the unsigned parameter.
    if (auto* bits = ConditionOf<TPDOBitChange>(triggers, n))
        return static_cast<double>(static_cast<std::uint32_t>(bits->GetBit()));
    if (auto* change = ConditionOf<TPDOValueChange>(triggers, n))
        return change->GetDelta();
    if (auto* reached = ConditionOf<TPDOValueReached>(triggers, n))
        return reached->GetValue();
    return 0.0;
}

// The counterpart of ValueOf, testing the same condition types, so a value read from one copy can
// be set in the other. A trigger with none of these conditions is left alone.
void SetValueOf(model::protocol::CANTriggers& triggers, int n, double value)
{
    if (auto* timer = ConditionOf<TPDOTimer>(triggers, n))
        timer->SetCycleTime(value);
    else if (auto* bits = ConditionOf<TPDOBitChange>(triggers, n))
        bits->SetBit(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
    else if (auto* change = ConditionOf<TPDOValueChange>(triggers, n))
        change->SetDelta(value);
    else if (auto* reached = ConditionOf<TPDOValueReached>(triggers, n))
        reached->SetValue(value);
}

}  // namespace

CANTriggersTransfer::CANTriggersTransfer(DriveController* drive, ITransferHost* host)
    : ClassTransfer(drive, kCANTriggersGroup, host)
{}

model::protocol::CANTriggers& CANTriggersTransfer::Record(int copy) const
{
    return GetModel(copy).GetProtocol().canTriggers;
}

// PDOs 1 and 4 sit at positions 0 and 2 of the table and give a mask of 5. A PDO number that is
// not in the table adds no bit, and a repeated one changes nothing.
std::uint32_t CANTriggersTransfer::AssignedMask(const TPDOTrigger& trigger)
{
    std::uint32_t mask = 0;
    for (std::int32_t pdo : trigger.GetAssignedPdos())
        for (std::size_t bit = 0; bit < kAssignablePdos.size(); ++bit)
            if (kAssignablePdos[bit] == pdo)
                mask |= 1u << bit;
    return mask;
}

// Replaces the whole assignment instead of adding to it, so an empty mask leaves the trigger with
// no PDOs. A mask of 0x21 has bits 0 and 5 set and assigns PDOs 1 and 22; bits above 9 are
// ignored.
void CANTriggersTransfer::SetAssigned(TPDOTrigger& trigger, std::uint32_t mask)
{
    trigger.ClearEntries();
    for (std::size_t bit = 0; bit < kAssignablePdos.size(); ++bit)
        if ((mask & (1u << bit)) != 0)
            trigger.GetOrAddEntry(kAssignablePdos[bit]);
}

// Zero means that the object has no signal and so no unit to convert to: id 61 gives signal 29,
// while an id that is not listed gives 0.
int CANTriggersTransfer::WatchedSignal(int mappableId)
{
    for (const auto& [id, signal] : kTriggerSignals)
        if (id == mappableId)
            return signal;
    return 0;
}

// Cycle times have a fixed unit of a millisecond. The delta and the threshold take the unit of the
// object watched in the selected copy, so the result changes with the selection and with edits to
// that object.
double CANTriggersTransfer::GetScale(int objectId, int parameter)
{
    if (objectId == kTPDOTimerConfig && (parameter == kTriggers[0].value || parameter == kTriggers[1].value))
        return kCycleTimeUnit;
    if (objectId != kTriggerObject)
        return 1.0;
    int trigger = -1;
    // Parameter numbers are compared only after the object has been checked, because the same
    // small numbers mean other things in the timer object.
    if (parameter == kTriggers[kValueChangeTrigger].value)
        trigger = kValueChangeTrigger;
    else if (parameter == kTriggers[kValueReachedTrigger].value)
        trigger = kValueReachedTrigger;
    if (trigger < 0)
        return 1.0;
    const auto* watch = ConditionOf<TPDOObjectCondition>(GetSelectedModel().GetProtocol().canTriggers, trigger);
    const int signal = watch != nullptr ? WatchedSignal(watch->GetObjectId()) : 0;
    // With no watched signal, or no unit converter set, the raw number is used unchanged.
    if (signal == 0 || signals_ == nullptr)
        return 1.0;
    // Converting exactly 1.0 gives the size of one drive unit in user units, which serves as the
    // factor.
    return signals_->ConvertToUserUnits(signal, 1.0);
}

bool CANTriggersTransfer::FromCache(int model)
{
    // Selecting the copy first matters for the units as well, since GetScale looks up the watched
    // object in the selected copy.
    SelectModel(model);
    const config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr)
        return false;
    model::protocol::CANTriggers& triggers = Record(model);
    const auto& list = config::protocol::MappableObjectList::Instance();
    for (int n = 0; n < static_cast<int>(kTriggers.size()); ++n) {
        const TriggerParameters& at = kTriggers[static_cast<std::size_t>(n)];
        unsigned int word = 0;
        // Loaded ahead of the value below, so that the unit is worked out from the object this
        // pass has just read and not from the one watched before.
        if (at.objectCode >= 0 && editor->getValue<unsigned int>(at.object, at.objectCode, word)) {
            if (auto* watch = ConditionOf<TPDOObjectCondition>(triggers, n))
                watch->SetObjectId(word == 0 ? 0 : list.FindByIndexAndSubIndex(*GetConfigVersion(), word));
        }
        LoadScaledValue<unsigned int>(*this, at.object, at.value,
                                      [&](double value) { SetValueOf(triggers, n, value); });
        unsigned short direction = 0;
        // Only the value-reached trigger has a direction; for the others the -1 in the table skips
        // the read.
        if (at.direction >= 0 && editor->getValue<unsigned short>(at.object, at.direction, direction)) {
            if (auto* reached = ConditionOf<TPDOValueReached>(triggers, n))
                reached->SetDirection(direction);
        }
        // The assignment is rebuilt only if the mask could be read; otherwise the existing PDOs
        // stay.
        if (editor->getValue<unsigned int>(at.object, at.assigned, word))
            SetAssigned(TriggerOf(triggers, n), word);
    }
    return Record(0).Differs(Record(1));
}

// Translates the working copy's watched object into its packed code and stores that, then brings
// the reference copy into line. It relies on ToCache having recorded the write flags and checked
// the cache editor. The result is false when either copy's trigger has no condition that watches
// an object.
bool CANTriggersTransfer::WriteObjectCode(int trigger, int parameter)
{
    config::CacheEditor* editor = GetCacheEditor();
    auto* working = ConditionOf<TPDOObjectCondition>(Record(1), trigger);
    auto* reference = ConditionOf<TPDOObjectCondition>(Record(0), trigger);
    if (working == nullptr || reference == nullptr)
        return false;
    // The code stays 0 when no object is watched, matching the way FromCache reads a zero.
    std::uint32_t code = 0;
    if (working->GetObjectId() != 0)
        config::protocol::MappableObjectList::Instance().GetIndexAndSubIndex(working->GetObjectId(),
                                                                             *GetConfigVersion(), code);
    bool ok = editor->setValue<unsigned int>(kTriggerObject, parameter, code);
    reference->SetObjectId(working->GetObjectId());
    if (WriteEachParameter())
        ok = TransferParameter(kTriggerObject, parameter, kDirectionWrite, WaitForDrive()) && ok;
    return ok;
}

// Stores the mask on each pass, without first comparing the copies. Like WriteObjectCode, it
// depends on the flags and the editor check in ToCache.
bool CANTriggersTransfer::WriteAssigned(int trigger, int parameter)
{
    config::CacheEditor* editor = GetCacheEditor();
    const TriggerParameters& at = kTriggers[static_cast<std::size_t>(trigger)];
    const std::uint32_t mask = AssignedMask(TriggerOf(Record(1), trigger));
    bool ok = editor->setValue<unsigned int>(at.object, parameter, mask);
    // The reference is rebuilt from the mask and not copied, so it holds just the PDOs that the
    // mask can express.
    SetAssigned(TriggerOf(Record(0), trigger), mask);
    if (WriteEachParameter())
        ok = TransferParameter(at.object, parameter, kDirectionWrite, WaitForDrive()) && ok;
    return ok;
}

// Goes through all six triggers once the copies differ in any of them, then sends the objects
// unless each parameter was already transferred. Equal copies return true at once.
bool CANTriggersTransfer::ToCache(bool writeEachParameter, bool wait)
{
    model::protocol::CANTriggers& reference = Record(0);
    model::protocol::CANTriggers& working = Record(1);
    if (reference.Equals(working))
        return true;
    RecordWriteFlags(writeEachParameter, wait);
    // The working copy must be selected so that deltas and thresholds are scaled by the object the
    // edited trigger watches.
    SelectModel(1);
    if (GetCacheEditor() == nullptr)
        return false;

    bool ok = true;
    for (int n = 0; n < static_cast<int>(kTriggers.size()); ++n) {
        const TriggerParameters& at = kTriggers[static_cast<std::size_t>(n)];
        // Comes first for each trigger, so that the object code is in place before the value whose
        // unit depends on it.
        if (at.objectCode >= 0)
            ok = WriteObjectCode(n, at.objectCode) && ok;
        // The callback passes the stored value to both copies, so they agree on the number
        // afterwards.
        ok = StoreScaledValue<unsigned int>(*this, ValueOf(working, n), ValueOf(reference, n), at.object, at.value,
                                            writeEachParameter, wait,
                                            [&](double value) {
                                                SetValueOf(reference, n, value);
                                                SetValueOf(working, n, value);
                                            }) &&
             ok;
        if (at.direction >= 0) {
            auto* stored = ConditionOf<TPDOValueReached>(reference, n);
            auto* edited = ConditionOf<TPDOValueReached>(working, n);
            // Both copies need a value-reached condition, because the callback updates the two
            // together.
            if (stored != nullptr && edited != nullptr)
                ok = StoreScaledValue<unsigned short>(*this, edited->GetDirection(), stored->GetDirection(), at.object,
                                                      at.direction, writeEachParameter, wait,
                                                      [&](double direction) {
                                                          stored->SetDirection(static_cast<std::int32_t>(direction));
                                                          edited->SetDirection(static_cast<std::int32_t>(direction));
                                                      }) &&
                     ok;
        }
        ok = WriteAssigned(n, at.assigned) && ok;
    }
    // After a failed store nothing is sent as a whole object, so the drive does not receive a
    // half-updated set of triggers.
    if (writeEachParameter || !ok)
        return ok;
    // The timer and trigger objects go out before the node object. All three are attempted even if
    // one fails, and the result is true only if each of them succeeded.
    bool sent = TransferObject(kTPDOTimerConfig, kDirectionWrite, wait);
    sent = TransferObject(kTriggerObject, kDirectionWrite, wait) && sent;
    return TransferObject(kCANOpenConfig, kDirectionWrite, wait) && sent;
}

bool CANTriggersTransfer::Exchange(bool wait)
{
    // The triggers themselves live in objects 72 and 74; they are read with the node object.
    bool ok = TransferObject(kCANOpenConfig, kDirectionRead, wait);
    // Each read is attempted whatever the earlier ones returned, and one failure makes the result
    // false.
    ok = TransferObject(kTPDOTimerConfig, kDirectionRead, wait) && ok;
    return TransferObject(kTriggerObject, kDirectionRead, wait) && ok;
}

// Drops edits by assigning the reference copy's triggers to the working copy.
void CANTriggersTransfer::Sync()
{
    Record(1).Assign(Record(0));
}

}  // namespace jov::motion::drive::transfer::protocol
