/*
 * Edits how the drive reacts to one selected event, on the working copy of the event actions
 * group. selectEvent picks the entry, and the parameter getters and setters reach it through
 * Entry, which is null without a model or a valid event, so they then refuse. initialize, apply
 * and revertChanges work on the whole group and need no selected event. Several editors on the
 * same session can therefore share one working copy, each pointing at its own event.
 */
#include "gui/driveconfig/events/EventActionEditor.h"

#include "framework/IFormSession.h"
#include "model/DriveModel.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;
using motion::drive::transfer::kEventActionsGroup;

// The actions that apply the external brake: offered only while one is configured.
constexpr int kFirstBrakeAction = 8;
constexpr int kLastBrakeAction = 11;

struct RecoveriesChoice {
    int value;
    const char* text;
};
// The choices offered for the recoveries, not the limit of what is accepted: acceptIntParam also
// takes a count between them, such as 7.
constexpr RecoveriesChoice kRecoveriesChoices[] = {
    {0, "Latch"}, {1, "1"}, {2, "2"}, {5, "5"}, {10, "10"}, {EventActionEditor::kUnlimited, "Unlimited"}};

int WholeMilliseconds(double seconds)
{
    // The cast cuts off the fraction, so the added half makes it round: 0.0126 s gives 12.6, then
    // 13.1, then 13 ms. Without it a product just under a whole number would lose a millisecond.
    return static_cast<int>(seconds * 1000.0 + 0.5);
}

}  // namespace

EventActionEditor::EventActionEditor(mfcext::mvc::IFormSession& session) : TransferEditor(session)
{}

QString EventActionEditor::ActionText(int action)
{
    // The model names the codes the editor takes; the code after them is no longer used.
    if (action == kDeprecatedAction)
        return QStringLiteral("Deprecated");
    return action >= 0 && action <= kLastAction ? QString::fromLatin1(model::EventActionName(action)) : QString();
}

void EventActionEditor::selectEvent(int event)
{
    // A number out of range becomes -1, which Entry tests before it indexes the array.
    event_ = event >= 0 && event < static_cast<int>(model::EventActions::kEventCount) ? event : -1;
}

model::EventActions* EventActionEditor::Actions() const
{
    return GetModel1() != nullptr ? &GetModel1()->GetStatus().eventActions : nullptr;
}

model::EventAction* EventActionEditor::Entry() const
{
    model::EventActions* actions = Actions();
    if (actions == nullptr || event_ < 0)
        return nullptr;
    // The pointer leads into the working copy itself, so a setter called on it changes what apply
    // will write. It is fetched anew for each call and not kept.
    return &actions->GetActions()[static_cast<std::size_t>(event_)];
}

int EventActionEditor::GetTransferIndex(int)
{
    return kEventActionsGroup;
}

bool EventActionEditor::initialize()
{
    auto* transfers = GetTransferSet();
    if (transfers == nullptr)
        return false;
    transfers->EnsureTransfer(kEventActionsGroup);
    // The cache must be read before the sync, since the sync copies the reference over the working
    // copy. Edits not yet applied are lost here, so this is for opening a form and not for each
    // editor made on it.
    transfers->TransferFromCache(kEventActionsGroup, 0);
    transfers->SyncTransfer(kEventActionsGroup);
    return true;
}

bool EventActionEditor::apply()
{
    return ApplyGroup(kEventActionsGroup, true);
}

void EventActionEditor::revertChanges()
{
    // Only the copy from the reference is repeated, without reading the cache again, so the values
    // return to those last loaded into the reference.
    if (GetTransferSet() != nullptr)
        GetTransferSet()->SyncTransfer(kEventActionsGroup);
}

bool EventActionEditor::requiresParameter(int id)
{
    const model::EventAction* entry = Entry();
    if (entry == nullptr || id == Options || id < Action || id > Recoveries)
        return false;
    // The entry holds one byte per parameter, indexed by the Param value; zero means that the
    // parameter does not apply to this event. Options is ruled out above whatever its byte holds.
    return entry->GetActionByte(static_cast<std::size_t>(id)) != 0;
}

bool EventActionEditor::getLabel(int id, QString& text)
{
    switch (id) {
        case Action: text = QStringLiteral("Action"); return true;
        case Delay: text = QStringLiteral("Delay"); return true;
        case NoRepeat: text = QStringLiteral("No Repeat"); return true;
        case Recovery: text = QStringLiteral("Recovery"); return true;
        case Recoveries: text = QStringLiteral("Recoveries"); return true;
        default: text.clear(); return false;
    }
}

bool EventActionEditor::getUnits(int id, QString& text)
{
    if (id == Delay || id == NoRepeat || id == Recovery) {
        text = QStringLiteral("ms");
        return true;
    }
    text.clear();
    return false;
}

bool EventActionEditor::getEnumParam(int id, int& value)
{
    const model::EventAction* entry = Entry();
    if (id != Action || entry == nullptr)
        return false;
    value = entry->GetAction();
    return true;
}

bool EventActionEditor::getIntParam(int id, int& value)
{
    const model::EventAction* entry = Entry();
    if (entry == nullptr)
        return false;
    switch (id) {
        case Delay: value = WholeMilliseconds(entry->GetResponseTime()); return true;
        case NoRepeat: value = WholeMilliseconds(entry->GetTimeoutWindow()); return true;
        case Recovery: value = WholeMilliseconds(entry->GetRecoveryTime()); return true;
        case Recoveries: value = entry->GetMaximumRecoveries(); return true;
        default: return false;
    }
}

bool EventActionEditor::acceptEnumParam(int id, int value)
{
    model::EventAction* entry = Entry();
    if (id != Action || entry == nullptr || value < 0 || value > kLastAction)
        return false;
    // An action the event does not allow is not taken: nothing changed, nothing to apply.
    return entry->SetAction(value);
}

bool EventActionEditor::acceptIntParam(int id, int value)
{
    model::EventAction* entry = Entry();
    // A parameter that does not apply to the event is refused without a message; only a value out
    // of range sets one.
    if (entry == nullptr || id < Delay || id > Recoveries || !requiresParameter(id))
        return false;
    QString label;
    getLabel(id, label);
    if (id != Recoveries) {
        if (value < 0 || value > kLongestTime) {
            setMessage(QStringLiteral("%1 must be between 0 and %2 msec.").arg(label).arg(kLongestTime));
            return false;
        }
        // The model keeps seconds: the longest time, 32767 ms, is stored as 32.767, and
        // WholeMilliseconds turns it back into 32767.
        const double seconds = value / 1000.0;
        if (id == Delay)
            entry->SetResponseTime(seconds);
        else if (id == NoRepeat)
            entry->SetTimeoutWindow(seconds);
        else
            entry->SetRecoveryTime(seconds);
        return true;
    }
    // The bound depends on the event: 12 recoveries are refused for event 53, whose bound is 10,
    // and accepted for the others, where the bound is 65535.
    const int bound = event_ == kPhaseDetectEvent ? kPhaseDetectRecoveries : kUnlimited;
    if (value < 0 || value > bound) {
        setMessage(QStringLiteral("%1 must be between 0 and %2.").arg(label).arg(bound));
        return false;
    }
    entry->SetMaximumRecoveries(value);
    return true;
}

bool EventActionEditor::getEnumEntries(int id, EnumEntries& entries)
{
    entries.clear();
    const model::EventAction* entry = Entry();
    if (entry == nullptr)
        return false;
    if (id == Action) {
        // Actions cannot be null here, because Entry has just returned an entry out of it.
        const bool brake = Actions()->GetSwitchFlag();
        for (int action = 0; action <= kDeprecatedAction; ++action) {
            if (!entry->IsActionAllowed(action))
                continue;
            if (!brake && action >= kFirstBrakeAction && action <= kLastBrakeAction)
                continue;
            entries.push_back({action, ActionText(action), action == entry->GetAction()});
        }
        return true;
    }
    if (id == Recoveries) {
        for (const RecoveriesChoice& choice : kRecoveriesChoices) {
            // This choice is above the bound that acceptIntParam sets for the event, so offering
            // it would only lead to a refusal.
            if (choice.value == kUnlimited && event_ == kPhaseDetectEvent)
                continue;
            entries.push_back(
                {choice.value, QString::fromLatin1(choice.text), choice.value == entry->GetMaximumRecoveries()});
        }
        return true;
    }
    return false;
}

}  // namespace jov::setup::qor
