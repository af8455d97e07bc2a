/*
 * Holds a fixed catalogue of drive events and digital input and output functions, sorted into
 * categories, and keeps its run-time flags in step with the current drive. The first look-up
 * builds the tables from literal rows; the categories and the look-ups by number then share the
 * same entries, so a flag that refresh changes shows through both. refresh makes sure that the
 * groups it needs are transferred, reads the drive's reference model and rewrites the flags in
 * place. subscribe registers one listener with the drive's transfer set, which calls refresh when
 * the motor group is transferred, until unsubscribe or another subscribe ends it.
 */
#include "app/frame/EventCategories.h"

#include "config/cache/ConfigVersion.h"
#include "control/resources/HostResources.h"
#include "model/DriveModelRegistry.h"
#include "transfer/ITransferSubscriber.h"
#include "transfer/TransferSet.h"

#include <array>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace jov::setup::qor {

namespace model = motion::drive::model;
namespace transfer = motion::drive::transfer;

namespace {

using Info = EventCategories::EventInfo;
using Kind = EventCategories::EventKind;

// These sizes bound the look-up tables: a row whose number reaches its kind's size makes the
// Tables constructor throw, while a look-up beyond it gives null.
constexpr std::size_t kStatusEventCount = 128;
constexpr std::size_t kInputFunctionCount = 29;
constexpr std::size_t kOutputFunctionCount = 18;

// One entry: its kind (E status event, I input function, O output function, H high-speed
// capture), number, name and its flags: S in the status pane, B basic view, A advanced view,
// N counted, F fault, In input function, Out output source.
struct Row {
    char kind;
    std::int32_t number;
    const char* name;
    const char* flags;
};

// Turns a row into an entry that starts as available. The name pointer is kept, not copied, so its
// text has to live as long as the tables. A kind letter other than I, O or H makes a status event.
Info MakeInfo(const Row& row)
{
    Info info{};
    switch (row.kind) {
        case 'I': info.kind = EventCategories::InputFunction; break;
        case 'O': info.kind = EventCategories::OutputFunction; break;
        case 'H': info.kind = EventCategories::HighSpeedCapture; break;
        default: info.kind = EventCategories::StatusEvent; break;
    }
    info.number = row.number;
    info.name = row.name;
    info.available = true;
    // The flags are split at blanks and compared as whole words, so their order is free and "In"
    // is never mistaken for a single-letter flag. A word that matches none is ignored. "S B A N F
    // Out", for example, sets all the flags but inputFunction.
    std::istringstream flags(row.flags);
    for (std::string flag; flags >> flag;) {
        info.inStatus |= flag == "S";
        info.inBasicView |= flag == "B";
        info.inAdvancedView |= flag == "A";
        info.counted |= flag == "N";
        info.isFault |= flag == "F";
        info.inputFunction |= flag == "In";
        info.outputSource |= flag == "Out";
    }
    return info;
}

// The category arrays and the look-up tables into them, built once; the run-time flags change
// only through refresh.
struct Tables {
    // The vectors own the entries; the spans in categories and the pointers below point into them.
    // After the constructor no vector may grow and the struct may not be copied, or these would
    // point to the wrong storage.
    std::array<std::vector<Info>, EventCategories::kCategoryCount> entries;
    std::array<EventCategories::Category, EventCategories::kCategoryCount> categories{};
    std::array<Info*, kStatusEventCount> events{};
    std::array<Info*, kInputFunctionCount> inputs{};
    std::array<Info*, kOutputFunctionCount> outputs{};
    Info* capture = nullptr;

    Tables();
};

// Builds each category's vector completely before taking its span and pointers. Rows keep the
// order in which they are written, which is the order callers see. Numbers are unique only within
// a kind: status event 24 is a target position limit, input function 24 is Set Position.
Tables::Tables()
{
    const std::array<std::pair<const char*, std::vector<Row>>, EventCategories::kCategoryCount> source{{
        {"Drive",
         {{'E', 80, "Bridge Active", "Out"},
          {'E', 81, "Dynamic Brake Active", "Out"},
          {'E', 82, "Stop Active", "Out"},
          {'E', 83, "Positive Stop Active", "Out"},
          {'E', 84, "Negative Stop Active", "Out"},
          {'E', 85, "Positive Torque Inhibit Active", "Out"},
          {'E', 86, "Negative Torque Inhibit Active", "Out"}}},
        {"Fault",
         {{'E', 64, "Drive Reset", "S A N F Out"},
          {'E', 65, "Drive Internal Error", "S A N F Out"},
          {'E', 70, "Drive Over Temp", "S B A N F Out"},
          {'E', 67, "Over Current", "S A N F Out"},
          {'E', 68, "Under Voltage", "S B A N F Out"},
          {'E', 69, "Over Voltage", "S B A N F Out"},
          {'E', 66, "Short Circuit", "S B A N F Out"},
          {'E', 50, "Hall State Error", "S B A N F Out"},
          {'E', 53, "Phase Detect Error", "S A N F Out"},
          {'E', 48, "Parameter Restore Error", "S A N F Out"},
          {'E', 49, "Parameter Store Error", "S A N F Out"},
          {'E', 29, "Safe Torque Off", "S Out"}}},
        {"User",
         {{'E', 2, "User Disable", "S A N In Out"},
          {'E', 13, "User Aux Disable", "S A N In Out"},
          {'E', 39, "User Stop", "S A N In Out"},
          {'E', 3, "User Positive Limit", "S B A N In Out"},
          {'E', 4, "User Negative Limit", "S B A N In Out"}}},
        {"Software",
         {{'E', 9, "Software Over Voltage", "S A N Out"},
          {'E', 8, "Software Under Voltage", "S A N Out"},
          {'E', 1, "Software Disable", "S A N Out"},
          {'E', 38, "Software Stop", "S N Out"},
          {'E', 43, "Software Positive Limit", "S A N Out"},
          {'E', 44, "Software Negative Limit", "S A N Out"}}},
        {"Motor",
         {{'E', 87, "Brake Active", "S Out"},
          {'E', 55, "Motor Over Speed", "S B A N Out"},
          {'E', 52, "Motor Over Temp", "S B A N In Out"}}},
        {"Feedback",
         {{'E', 54, "Feedback Sensor Error", "S A N Out"},
          {'E', 10, "Non-Sinusoidal Commutation", "S Out"},
          {'E', 11, "Phase Detect Active", "S Out"},
          {'I', 19, "Phase Detect", "In"},
          {'E', 15, "Phase Detect Done", "S Out"},
          {'E', 51, "Phase Sync Error", "S A N F Out"}}},
        {"Command",
         {{'E', 17, "At Command", "S A N Out"},
          {'E', 58, "Comm Channel Error", "S B A N Out"},
          {'E', 21, "Command Limiter Active", "S Out"},
          {'E', 59, "PWM and Direction Broken Wire", "S B A N Out"},
          {'E', 33, "PVT Buffer Empty", "S A N Out"},
          {'E', 36, "PVT Buffer Empty Stop", "S A N Out"},
          {'E', 35, "PVT Buffer Failure", "S A N Out"},
          {'E', 32, "PVT Buffer Full", "S A N Out"},
          {'E', 34, "PVT Buffer Threshold", "S A N Out"},
          {'E', 37, "PVT Sequence Number Error", "S A N Out"}}},
        {"Current",
         {{'E', 6, "Continuous Current Foldback", "S A N Out"},
          {'E', 5, "Current Limit Active", "S A N Out"},
          {'E', 7, "Current Loop Saturated", "S A N Out"},
          {'E', 42, "Thermal Regulator Active", "S Out"},
          {'E', 47, "High Current Indicator", "S A N Out"},
          {'E', 27, "Sustained Current Indicator", "S A N Out"}}},
        {"Velocity",
         {{'E', 18, "Velocity Following Error", "S B A N Out"},
          {'E', 16, "Zero Velocity", "S A N Out"},
          {'E', 19, "Positive Velocity Limit", "S A N Out"},
          {'E', 20, "Negative Velocity Limit", "S A N Out"}}},
        {"Position",
         {{'I', 28, "Zero Position Error", "In"},
          {'E', 23, "Position Following Error", "S B A N Out"},
          {'I', 24, "Set Position", "In"},
          {'E', 56, "Max Measured Position Limit", "S A N Out"},
          {'E', 57, "Min Measured Position Limit", "S A N Out"},
          {'E', 24, "Max Target Position Limit", "S A N Out"},
          {'E', 25, "Min Target Position Limit", "S A N Out"},
          {'E', 96, "Absolute Position Valid", "S Out"}}},
        {"Capture",
         {{'E', 40, "Capture A Complete", "S Out"},
          {'E', 41, "Capture B Complete", "S Out"},
          {'H', 0, "High Speed Capture", "In"},
          {'I', 25, "Set/Reset Capture A", "In"},
          {'I', 26, "Set/Reset Capture B", "In"},
          {'I', 27, "Set/Reset Capture C", "In"}}},
        {"Home",
         {{'E', 28, "Home Active", "S Out"},
          {'E', 30, "Home Done", "S Out"},
          {'E', 22, "In Home Position", "S Out"},
          {'I', 4, "Home Execute", "In"},
          {'I', 5, "Home Switch", "In"}}},
        {"Motion Engine",
         {{'E', 12, "Motion Engine Executing", "S Out"},
          {'E', 60, "Motion Engine Error", "S A Out"},
          {'E', 61, "Motion Engine Abort", "S In Out"},
          {'E', 114, "Index Active", "S Out"},
          {'E', 115, "Index Motion Done", "S Out"},
          {'E', 117, "Index Done", "S Out"},
          {'E', 118, "Index Aborted", "S Out"},
          {'E', 119, "Active Index Error", "S Out"},
          {'I', 14, "Motion Execute", "In"},
          {'I', 15, "Motion Select 0", "In"},
          {'I', 16, "Motion Select 1", "In"},
          {'I', 17, "Motion Select 2", "In"},
          {'I', 18, "Motion Select 3", "In"},
          {'I', 11, "Motion Engine Enable", "In"},
          {'I', 12, "Motion Mode", "In"},
          {'I', 13, "Motion Engine Reset", "In"}}},
        {"Jog",
         {{'E', 99, "Jog Active", "S Out"},
          {'I', 6, "Jog Select 0", "In"},
          {'I', 7, "Jog Select 1", "In"},
          {'I', 8, "Jog Forward", "In"},
          {'I', 9, "Jog Reverse", "In"}}},
        {"User Bits", {}},  // filled below: 16 outputs
        {"Shunt Regulator", {{'E', 14, "Shunt Regulator Active", "S A N Out"}}},
        {"Events", {{'I', 23, "Reset Events", "In"}}},
        {"Mode", {{'I', 1, "Configuration Select", "In"}}},
        {"Gains", {{'I', 3, "Gain Select 0", "In"}}},
        {"Programmable Limit Switch", {{'O', 0, "Pulse 1", "Out"}, {'O', 1, "Pulse 2", "Out"}}},
    }};

    // The user bits' names live as long as the tables.
    static const std::array<std::string, 16> kUserBitNames = [] {
        // The array is complete and in its static place before any c_str() is taken from it, so
        // the pointers in the entries stay valid.
        std::array<std::string, 16> names;
        for (std::size_t bit = 0; bit < names.size(); ++bit)
            names[bit] = "User Bit " + std::to_string(bit);
        return names;
    }();
    // The index of "User Bits" in the source list, counted from 0. It has to change when a
    // category is inserted or removed before that one.
    constexpr std::size_t kUserBits = 14;

    for (std::size_t c = 0; c < source.size(); ++c) {
        for (const Row& row : source[c].second)
            entries[c].push_back(MakeInfo(row));
        // Outputs 0 and 1 are the limit switch pulses, so the user bits follow from 2: User Bit 0
        // is output 2 and User Bit 15 is output 17, the last place in the table.
        if (c == kUserBits)
            for (std::size_t bit = 0; bit < kUserBitNames.size(); ++bit)
                entries[c].push_back(
                    MakeInfo({'O', static_cast<std::int32_t>(bit + 2), kUserBitNames[bit].c_str(), "Out"}));
        // Taken only now, because a further push_back could move the entries and leave the span
        // dangling.
        categories[c] = {source[c].first, entries[c]};
        for (Info& info : entries[c]) {
            // The number is the index into its kind's table; at() throws for one outside it. Two
            // rows of the same kind and number would both be listed, but look-ups would find the
            // later one.
            const auto n = static_cast<std::size_t>(info.number);
            switch (info.kind) {
                case EventCategories::StatusEvent: events.at(n) = &info; break;
                case EventCategories::InputFunction: inputs.at(n) = &info; break;
                case EventCategories::OutputFunction: outputs.at(n) = &info; break;
                case EventCategories::HighSpeedCapture: capture = &info; break;
            }
        }
    }
}

// Built on the first call and kept until the program ends, so pointers into the tables stay good
// from one refresh to the next.
Tables& TheTables()
{
    static Tables tables;
    return tables;
}

// The changeable entry for refresh; getEvent hands the same one out as const. Null covers both a
// number outside the table and a gap in it, such as 0 or 26.
Info* Event(int number)
{
    auto& events = TheTables().events;
    return number >= 0 && static_cast<std::size_t>(number) < events.size() ? events[static_cast<std::size_t>(number)]
                                                                           : nullptr;
}

// Input functions have gaps too: 2 is within range but has no row and gives null, as does 29,
// which is beyond the end. Outputs 0 to 17 are all filled.
Info* Function(bool input, int number)
{
    Tables& tables = TheTables();
    if (number < 0)
        return nullptr;
    const auto n = static_cast<std::size_t>(number);
    if (input)
        return n < tables.inputs.size() ? tables.inputs[n] : nullptr;
    return n < tables.outputs.size() ? tables.outputs[n] : nullptr;
}

// This setter and the next accept null, so refresh can pass a look-up straight in without checking
// it.
void SetAvailable(Info* info, bool available)
{
    if (info != nullptr)
        info->available = available;
}

void SetOutputSource(Info* info, bool source)
{
    if (info != nullptr)
        info->outputSource = source;
}

// Refreshes the catalogue after a change of the drive's motor group, with the signals group
// read again first.
class ProjectSubscriber : public transfer::ITransferSubscriber {
public:
    // The drive is only referred to, not owned. It is also the key by which the transfer set is
    // found again when the subscription ends.
    explicit ProjectSubscriber(motion::host::DriveController* drive) : drive_(drive) {}

    motion::host::DriveController* Drive() const { return drive_; }

    bool OnTransferChanged(int) override { return true; }
    bool OnTransferredToCache(int group) override { return Changed(group); }
    bool OnTransferredFromCache(int group) override { return Changed(group); }

private:
    // Both directions of transfer end here; groups other than the motor group leave the catalogue
    // as it is.
    bool Changed(int group)
    {
        if (group != transfer::kMotorGroup)
            return true;
        // The signals group is brought to the reference model and synchronised before refresh
        // reads that model. With no set for the drive this step is skipped, but refresh still
        // runs.
        if (auto* transfers = transfer::TransferSet::Find(drive_)) {
            transfers->TransferFromCache(transfer::kSignalsGroup, model::kReferenceModel);
            transfers->SyncTransfer(transfer::kSignalsGroup);
        }
        EventCategories::refresh(drive_);
        return true;
    }

    motion::host::DriveController* drive_;
};

// The one subscription; it leaves its drive's set, when that is still there, as it goes.
struct Subscription {
    // Owned here, while the transfer set is given just the plain pointer; hence the set has to
    // forget it before it is destroyed.
    std::unique_ptr<ProjectSubscriber> subscriber;

    // May be called at any time and more than once: without a subscriber it does nothing.
    void Leave()
    {
        if (subscriber == nullptr)
            return;
        if (auto* transfers = transfer::TransferSet::Find(subscriber->Drive()))
            transfers->Unsubscribe(subscriber.get());
        subscriber.reset();
    }
    ~Subscription() { Leave(); }
};

Subscription& TheSubscription()
{
    // The registry of transfer sets comes first so that it outlives the subscription.
    (void)transfer::TransferSet::Find(nullptr);
    // Function statics are destroyed in the reverse order of their construction, and this one's
    // destructor looks the transfer set up once more through Leave.
    static Subscription subscription;
    return subscription;
}

}  // namespace

// The span refers to the live tables: a caller that keeps it sees the flags change with the next
// refresh.
std::span<const EventCategories::Category> EventCategories::Categories()
{
    return TheTables().categories;
}

const EventCategories::EventInfo* EventCategories::getEvent(int number)
{
    return Event(number);
}

const EventCategories::EventInfo* EventCategories::getFunction(int selector, int number)
{
    return Function(selector == kInputSelector, number);
}

const EventCategories::EventInfo* EventCategories::getCaptureEvent()
{
    return TheTables().capture;
}

const EventCategories::EventInfo* EventCategories::getEventOfKind(int kind, int number)
{
    switch (kind) {
        case StatusEvent: return getEvent(number);
        case InputFunction: return Function(true, number);
        case OutputFunction: return Function(false, number);
        case HighSpeedCapture: return getCaptureEvent();
        default: return nullptr;
    }
}

// Each flag handled here is set to true or to false, not just switched on, so nothing remains from
// a drive refreshed earlier. Each group is ensured before the values that depend on it are read.
void EventCategories::refresh(motion::host::DriveController* drive)
{
    if (drive == nullptr)
        return;
    transfer::TransferSet* transfers = transfer::TransferSet::Get(drive);
    const auto reference = model::GetDriveModel(drive, model::kReferenceModel);

    // Commutation events only for a commutated motor.
    transfers->EnsureTransfer(transfer::kEventActionsGroup);
    transfers->EnsureTransfer(transfer::kMotorGroup);
    // A motor that is not commutated loses the Hall, phase detection, phase synchronisation and
    // non-sinusoidal commutation events together.
    const bool commutated = reference->GetElectrical().GetMotor().commutated != 0;
    for (int event : {50, 11, 15, 53, 51, 10})
        SetAvailable(Event(event), commutated);
    // The feedback sensor error does not depend on commutation and is offered in either case.
    SetAvailable(Event(54), true);

    // The motion engine, where the firmware has it; its abort and reset only with recoveries.
    transfers->EnsureTransfer(transfer::kControlBoardFirmwareGroup);
    const auto& functionality = reference->GetDigital().GetFunctionality();
    const bool engineOff = functionality.IsDisabled(model::Feature::MotionEngine);
    constexpr std::size_t kEngineError = 60;
    constexpr std::size_t kRecoveriesByte = 5;
    // The actions are indexed by event number, so this is the action entry of event 60 itself. Its
    // group was ensured at the top of the method.
    const bool recover60 =
        reference->GetStatus().eventActions.GetActions()[kEngineError].GetActionByte(kRecoveriesByte) != 0;
    SetAvailable(Event(60), !engineOff);
    // The table's "A" for this event is only a starting value. With an engine but a recoveries
    // byte of 0, the error stays available but is no row of the advanced view, and the abort event
    // 61 and the reset input 13 are not offered.
    if (Info* error = Event(60))
        error->inAdvancedView = recover60;
    SetAvailable(Event(61), !engineOff && recover60);
    SetAvailable(Function(true, 13), !engineOff && recover60);
    for (int event : {114, 115, 117, 118, 119})
        SetAvailable(Event(event), !engineOff);

    // The programmable limit switch's pulses.
    constexpr int kLimitSwitchFeature = 13;
    const bool pulses = !functionality.IsDisabled(kLimitSwitchFeature);
    // Only outputs 0 and 1 depend on the feature; the user bits from output 2 on are left alone.
    SetAvailable(Function(false, 0), pulses);
    SetAvailable(Function(false, 1), pulses);

    // Capture inputs A and B, where the board has them (input function 27 stays as it is).
    transfers->EnsureTransfer(transfer::kControlBoardGroup);
    constexpr std::int32_t kCaptureInput = 2;
    const auto& board = reference->GetDigital().GetSignalSet();
    bool anyCapture = false;
    // Index 0 stands for capture A, with event 40 and input function 25; index 1 stands for
    // capture B, with event 41 and input function 26.
    for (int i = 0; i < 2; ++i) {
        const bool present = board.FindSignal(kCaptureInput, i) != nullptr;
        anyCapture = anyCapture || present;
        SetAvailable(Event(40 + i), present);
        SetAvailable(Function(true, 25 + i), present);
    }
    // The one high-speed capture entry serves both inputs, so a single one present is enough.
    SetAvailable(TheTables().capture, anyCapture);

    // Output sources the drive's digital-output object lists in its version.
    const auto* resources = motion::host::HostResources::Find(drive);
    const auto* version = resources != nullptr ? resources->GetConfigVersion() : nullptr;
    constexpr int kDigitalOutputObject = 17;
    // Pairs of a status event and the parameter that must be in the version's object for it to be
    // offered: event 29, Safe Torque Off, needs parameter 86.
    const std::array<std::pair<int, int>, 5> sources{{{59, 100}, {29, 86}, {96, 98}, {99, 99}, {47, 105}}};
    // Without resources or a version none of the five is offered as an output source, although
    // their rows in the table say "Out".
    for (const auto& [event, parameter] : sources)
        SetOutputSource(Event(event), version != nullptr && version->FindParameter(kDigitalOutputObject, parameter));

    // The shunt regulator only on a drive with a shunt.
    SetOutputSource(Event(14), reference->GetElectrical().GetPowerBoard().GetShuntType() != 0);
}

// The old subscription ends first, even when the drive is null, so there is never more than one.
// No refresh is made here: the flags for the present state need a call of refresh.
void EventCategories::subscribe(motion::host::DriveController* drive)
{
    Subscription& subscription = TheSubscription();
    subscription.Leave();
    if (drive == nullptr)
        return;
    // Stored before it is registered, so that the set is given a pointer to an object that already
    // has its owner.
    subscription.subscriber = std::make_unique<ProjectSubscriber>(drive);
    const int groups[] = {transfer::kMotorGroup};
    transfer::TransferSet::Get(drive)->Subscribe(subscription.subscriber.get(), groups);
}

void EventCategories::unsubscribe()
{
    TheSubscription().Leave();
}

}  // namespace jov::setup::qor
