/*
 * Reads and edits the conditions that fire transmit PDOs, and the list of PDOs tied to a trigger,
 * directly in the session's drive model. TriggerRef and the editors hold only a session and a
 * trigger index; TriggerOf finds the model object again on each access, and a dynamic_cast then
 * checks that its condition has the kind the editor expects. A missing model, trigger or matching
 * condition makes the accessors return false. Call initialize() first, as it ensures the trigger
 * group and, for object conditions, refreshes the shared object catalogue that supplies choices
 * and units. Accepted values go into the model at once.
 */
#include "gui/pdo/TPDOTriggerEditors.h"

#include "config/cache/ObjectIds.h"
#include "framework/IFormSession.h"
#include "framework/views/FormEvents.h"
#include "gui/pdo/MapObjectCategories.h"
#include "model/DriveModel.h"
#include "model/protocol/CANTriggers.h"
#include "transfer/TransferSet.h"

#include <QCoreApplication>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace jov::setup::qor {

namespace {

using motion::drive::model::protocol::TPDOBitChange;
using motion::drive::model::protocol::TPDOObjectCondition;
using motion::drive::model::protocol::TPDOTimer;
using motion::drive::model::protocol::TPDOTrigger;
using motion::drive::model::protocol::TPDOValueChange;
using motion::drive::model::protocol::TPDOValueReached;
using TriggerRow = mfcext::mvc::TransferEditor::ParamRow;

using jov::motion::drive::transfer::kCANTriggersGroup;
using jov::motion::drive::transfer::kProcessDataGroup;
// The cache objects of the timers and of the object conditions; the range checks read their
// parameters' formats.
using jov::motion::drive::config::kTPDOTimerConfig;
using jov::motion::drive::config::kTPDOTriggerConfig;
constexpr int kNoClass = mfcext::mvc::TransferEditor::kNoClass;
constexpr int kNoFlags = mfcext::mvc::TransferEditor::kNoFlags;
// Serves both as the bit filter when a mask is read and as the upper limit when one is entered.
constexpr int kLastMask = 0xFFFF;

// One row per timer, since the two cycle times are different parameters of the same cache object:
// timer 0 is checked against parameter 0, timer 1 against parameter 2.
constexpr TriggerRow kTimerRows[2][1] = {{{kNoClass, kTPDOTimerConfig, 0, kNoFlags}},
                                         {{kNoClass, kTPDOTimerConfig, 2, kNoFlags}}};
// Watched object, then the mask, delta or level, then the slope.
constexpr TriggerRow kConditionRows[4][3] = {
    {{kNoClass, kTPDOTriggerConfig, 3, kNoFlags}, {kNoClass, kTPDOTriggerConfig, 4, kNoFlags}, {}},
    {{kNoClass, kTPDOTriggerConfig, 6, kNoFlags}, {kNoClass, kTPDOTriggerConfig, 7, kNoFlags}, {}},
    {{kNoClass, kTPDOTriggerConfig, 0, kNoFlags}, {kNoClass, kTPDOTriggerConfig, 1, kNoFlags}, {}},
    {{kNoClass, kTPDOTriggerConfig, 9, kNoFlags},
     {kNoClass, kTPDOTriggerConfig, 10, kNoFlags},
     {kNoClass, kTPDOTriggerConfig, 12, kNoFlags}},
};

// Null means there is no drive model or GetTrigger returned none. Callers use the pointer within
// one call and don't store it, so a model replaced between calls leaves no stale pointer behind.
TPDOTrigger* TriggerOf(mfcext::mvc::IFormSession& session, std::size_t index)
{
    const auto model = session.GetDriveModel1();
    return model != nullptr ? model->GetProtocol().canTriggers.GetTrigger(index) : nullptr;
}

// Does nothing when the session or its transfer set is null; initialize() then reports the outcome
// through its own lookup of the condition.
void EnsureTriggers(mfcext::mvc::IFormSession* session)
{
    if (auto* transfers = session != nullptr ? session->GetTransferSet() : nullptr)
        transfers->EnsureTransfer(kCANTriggersGroup);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TriggerRef::TriggerRef(mfcext::mvc::IFormSession& session, std::size_t trigger, QWidget* notify)
    : session_(&session), trigger_(trigger), notify_(notify)
{}

TPDOTrigger* TriggerRef::Trigger() const
{
    return TriggerOf(*session_, trigger_);
}

void TriggerRef::EnsureProcessData()
{
    if (auto* transfers = session_->GetTransferSet())
        transfers->EnsureTransfer(kProcessDataGroup);
}

// A linear search of the assigned numbers; without a trigger the answer is false, the same as for
// a PDO that isn't listed.
bool TriggerRef::HasTpdo(std::int32_t number) const
{
    const TPDOTrigger* trigger = Trigger();
    if (trigger == nullptr)
        return false;
    const auto& pdos = trigger->GetAssignedPdos();
    return std::find(pdos.begin(), pdos.end(), number) != pdos.end();
}

void TriggerRef::AddTpdo(std::int32_t number)
{
    TPDOTrigger* trigger = Trigger();
    // Leaving early for a number already assigned keeps the form from being marked modified when
    // nothing changes.
    if (trigger == nullptr || HasTpdo(number))
        return;
    trigger->GetOrAddEntry(number);
    NotifyModified();
}

// There is no membership test here: the notice goes out whenever the trigger exists, whether or
// not the number was listed.
void TriggerRef::RemoveTpdo(std::int32_t number)
{
    TPDOTrigger* trigger = Trigger();
    if (trigger == nullptr)
        return;
    trigger->RemoveEntry(number);
    NotifyModified();
}

// PDOs 1 and 3 give "1, 3". A missing trigger and an empty list both give an empty text.
QString TriggerRef::GetTpdoListText() const
{
    QStringList numbers;
    if (const TPDOTrigger* trigger = Trigger())
        for (std::int32_t pdo : trigger->GetAssignedPdos())
            numbers << QString::number(pdo);
    return numbers.join(QStringLiteral(", "));
}

void TriggerRef::NotifyModified()
{
    if (notify_ == nullptr)
        return;
    // The event can live on the stack because sendEvent delivers it before returning. postEvent
    // would take ownership and need a heap object.
    mfcext::mvc::FormEvent modified(mfcext::mvc::kDataModifiedEvent, 1);
    QCoreApplication::sendEvent(notify_, &modified);
}

// ---------------------------------------------------------------------------------------------

TPDOTimerEditor::TPDOTimerEditor(mfcext::mvc::IFormSession& session, std::size_t trigger)
    : TransferEditor(session), trigger_(trigger)
{
    SetParamTable(kTimerRows[trigger == 0 ? 0 : 1], 1);
}

// The const_cast is there because GetSession() is called on a non-const editor. The dynamic_cast
// gives null for a condition that isn't a timer, so callers have a single null test for every
// failure.
TPDOTimer* TPDOTimerEditor::Timer() const
{
    auto* session = const_cast<TPDOTimerEditor*>(this)->GetSession();
    TPDOTrigger* trigger = session != nullptr ? TriggerOf(*session, trigger_) : nullptr;
    return trigger != nullptr ? dynamic_cast<TPDOTimer*>(trigger->GetCondition()) : nullptr;
}

bool TPDOTimerEditor::initialize()
{
    EnsureTriggers(GetSession());
    return Timer() != nullptr;
}

bool TPDOTimerEditor::apply()
{
    // The timer editor applies the trigger group itself, whereas the object-condition editors'
    // apply() only returns true.
    return ApplyGroup(kCANTriggersGroup, true);
}

bool TPDOTimerEditor::getLabel(int id, QString& text)
{
    if (id != 0)
        return false;
    text = QStringLiteral("Period");
    return true;
}

bool TPDOTimerEditor::getUnits(int id, QString& text)
{
    if (id != 0)
        return false;
    text = QStringLiteral("s");
    return true;
}

bool TPDOTimerEditor::getIntParam(int id, int& value)
{
    const TPDOTimer* timer = Timer();
    if (timer == nullptr || id != 0)
        return false;
    // The model holds seconds. Adding 0.5 before the cast rounds to the nearest millisecond:
    // 0.0126 s becomes 12.6, then 13.1, then 13, where a bare cast would cut it to 12.
    value = static_cast<int>(timer->GetCycleTime() * 1000.0 + 0.5);
    return true;
}

bool TPDOTimerEditor::acceptIntParam(int id, int value)
{
    TPDOTimer* timer = Timer();
    if (timer == nullptr || id != 0)
        return false;
    // The divisor must be a double: 250 gives 0.25 s, while integer division would give 0. The
    // range is checked in seconds, the unit that is stored, and a refused value leaves the model
    // unchanged.
    const double seconds = value / 1000.0;
    if (!validateDoubleRange(0, seconds))
        return false;
    timer->SetCycleTime(seconds);
    return true;
}

// ---------------------------------------------------------------------------------------------

TPDOObjCondEditor::TPDOObjCondEditor(mfcext::mvc::IFormSession& session, std::size_t trigger, int mappingSet)
    : TransferEditor(session), trigger_(trigger), mappingSet_(mappingSet)
{
    // The trigger must be 2 to 5, which selects rows 0 to 3; a smaller index would wrap around,
    // being unsigned. Only trigger 5 has a third parameter, the slope, so the empty last cell of
    // the other rows stays outside the count.
    SetParamTable(kConditionRows[trigger - 2], trigger == 5 ? 3 : 2);
}

TPDOObjectCondition* TPDOObjCondEditor::Condition() const
{
    auto* session = const_cast<TPDOObjCondEditor*>(this)->GetSession();
    TPDOTrigger* trigger = session != nullptr ? TriggerOf(*session, trigger_) : nullptr;
    return trigger != nullptr ? dynamic_cast<TPDOObjectCondition*>(trigger->GetCondition()) : nullptr;
}

bool TPDOObjCondEditor::initialize()
{
    EnsureTriggers(GetSession());
    // The catalogue is one shared instance. Refresh it before getEnumEntries or WatchedUnits reads
    // it.
    if (auto* session = GetSession())
        MapObjectCategories::Instance().refresh(*session);
    return Condition() != nullptr;
}

bool TPDOObjCondEditor::getEnumParam(int id, int& value)
{
    const TPDOObjectCondition* condition = Condition();
    if (condition == nullptr || id != 0)
        return false;
    // The enum value is the object ID itself, not a position in the list, and so matches the IDs
    // that getEnumEntries hands out.
    value = condition->GetObjectId();
    return true;
}

bool TPDOObjCondEditor::acceptEnumParam(int id, int value)
{
    TPDOObjectCondition* condition = Condition();
    if (condition == nullptr || id != 0)
        return false;
    // WatchedUnits looks up this ID, so changing the object also changes the units reported for a
    // delta or level.
    condition->SetObjectId(value);
    return true;
}

bool TPDOObjCondEditor::getEnumEntries(int id, EnumEntries& entries)
{
    if (id != 0)
        return false;
    entries.clear();
    const auto& catalogue = MapObjectCategories::Instance();
    // Walks IDs 0 to 108 inclusive, so the choices come out in ascending ID order. IDs without a
    // catalogue entry, and entries not in this trigger's set, are skipped.
    for (std::int32_t objectId = 0; objectId <= 108; ++objectId) {
        const auto* entry = catalogue.getObject(objectId);
        if (entry != nullptr && entry->inSet[static_cast<std::size_t>(mappingSet_)])
            entries.push_back({objectId, entry->name, false});
    }
    return true;
}

// Falls back to "Unit" in two cases: there is no condition, or the watched ID has no catalogue
// entry.
QString TPDOObjCondEditor::WatchedUnits() const
{
    const TPDOObjectCondition* condition = Condition();
    const auto* entry =
        condition != nullptr ? MapObjectCategories::Instance().getObject(condition->GetObjectId()) : nullptr;
    return entry != nullptr ? entry->units : QStringLiteral("Unit");
}

// ---------------------------------------------------------------------------------------------

BitChangeEditor::BitChangeEditor(mfcext::mvc::IFormSession& session, std::size_t trigger)
    : TPDOObjCondEditor(session, trigger, MapObjectCategories::BitChange)
{}

bool BitChangeEditor::getIntParam(int id, int& value)
{
    const auto* bits = dynamic_cast<const TPDOBitChange*>(Condition());
    if (bits == nullptr || id != 1)
        return false;
    // The drive's mask is 16 bits wide.
    value = static_cast<int>(static_cast<std::uint32_t>(bits->GetBit()) & kLastMask);
    return true;
}

bool BitChangeEditor::acceptIntParam(int id, int value)
{
    auto* bits = dynamic_cast<TPDOBitChange*>(Condition());
    if (bits == nullptr || id != 1)
        return false;
    // The unsigned cast lets one comparison refuse both ends: -1 turns into 0xFFFFFFFF and fails
    // just as 0x10000 does, while 0xFFFF passes.
    if (static_cast<std::uint32_t>(value) > kLastMask) {
        setMessage(QStringLiteral("Mask must be between 0 and FFFF"));
        return false;
    }
    bits->SetBit(value);
    return true;
}

// ---------------------------------------------------------------------------------------------

ValueChangeEditor::ValueChangeEditor(mfcext::mvc::IFormSession& session)
    : TPDOObjCondEditor(session, 4, MapObjectCategories::ValueChange)
{}

bool ValueChangeEditor::getLabel(int id, QString& text)
{
    if (id != 1)
        return false;
    text = QStringLiteral("Delta");
    return true;
}

bool ValueChangeEditor::getUnits(int id, QString& text)
{
    if (id != 1)
        return false;
    text = WatchedUnits();
    return true;
}

bool ValueChangeEditor::getDoubleParam(int id, double& value)
{
    const auto* change = dynamic_cast<const TPDOValueChange*>(Condition());
    if (change == nullptr || id != 1)
        return false;
    value = change->GetDelta();
    return true;
}

bool ValueChangeEditor::acceptDoubleParam(int id, double value)
{
    auto* change = dynamic_cast<TPDOValueChange*>(Condition());
    // The range check comes last, so it runs only for parameter 1 of a value-change condition.
    // Index 1 is the editor's own row, which for trigger 4 leads to cache parameter 1.
    if (change == nullptr || id != 1 || !validateDoubleRange(1, value))
        return false;
    change->SetDelta(value);
    return true;
}

// ---------------------------------------------------------------------------------------------

ValueReachedEditor::ValueReachedEditor(mfcext::mvc::IFormSession& session)
    : TPDOObjCondEditor(session, 5, MapObjectCategories::ValueReached)
{}

bool ValueReachedEditor::getLabel(int id, QString& text)
{
    if (id != 1)
        return false;
    text = QStringLiteral("Level");
    return true;
}

bool ValueReachedEditor::getUnits(int id, QString& text)
{
    if (id != 1)
        return false;
    text = WatchedUnits();
    return true;
}

bool ValueReachedEditor::getDoubleParam(int id, double& value)
{
    const auto* reached = dynamic_cast<const TPDOValueReached*>(Condition());
    if (reached == nullptr || id != 1)
        return false;
    value = reached->GetValue();
    return true;
}

bool ValueReachedEditor::acceptDoubleParam(int id, double value)
{
    auto* reached = dynamic_cast<TPDOValueReached*>(Condition());
    // The same index 1 leads to cache parameter 10 here, because trigger 5 has its own table row.
    // A level out of range is not stored.
    if (reached == nullptr || id != 1 || !validateDoubleRange(1, value))
        return false;
    reached->SetValue(value);
    return true;
}

// Parameter 2, the slope, goes through the integer accessors, while the level, parameter 1, goes
// through the double ones; each pair refuses the other's ID.
bool ValueReachedEditor::getIntParam(int id, int& value)
{
    const auto* reached = dynamic_cast<const TPDOValueReached*>(Condition());
    if (reached == nullptr || id != 2)
        return false;
    value = reached->GetDirection();
    return true;
}

bool ValueReachedEditor::acceptIntParam(int id, int value)
{
    auto* reached = dynamic_cast<TPDOValueReached*>(Condition());
    // Only 0 and 1 are slopes. Another value returns false without setting a message here, and the
    // stored direction stays as it was.
    if (reached == nullptr || id != 2 || (value != 0 && value != 1))
        return false;
    reached->SetDirection(value);
    return true;
}

}  // namespace jov::setup::qor
