#include "transfer/status/EventTransfers.h"

#include "config/cache/ObjectIds.h"
#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigVersion.h"
#include "config/cache/ObjectVersion.h"
#include "config/values/CachedParameter_Native.h"
#include "model/DriveModel.h"
#include "storage/StorageCacheForms.h"

#include <array>
#include <cmath>
#include <optional>

namespace jov::motion::drive::transfer::status {

namespace {

using model::EventAction;

// The objects of the event actions, in the order their changes are sent.
enum Column { kAction, kSummary, kResponse, kTimeout, kRecovery, kRetries, kColumnCount };
constexpr std::array<int, kColumnCount> kObjects{40, 75, 53, 49, 48, 43};
constexpr int kNone = -1;

// The parameter each event has in each object; events 27, 31, 45, 46, 62, 63 and 71 to 79 have none.
using EventRow = std::array<int, kColumnCount>;
constexpr EventRow kNoEventRow{kNone, kNone, kNone, kNone, kNone, kNone};
constexpr std::array<EventRow, model::EventActions::kEventCount> kEventTable = [] {
    std::array<EventRow, model::EventActions::kEventCount> table{};
    table.fill(kNoEventRow);
    const auto set = [&](int event, EventRow row) { table[static_cast<std::size_t>(event)] = row; };
    set(0, {6, 14, 2, kNone, 2, 9});
    set(1, {42, 15, kNone, kNone, kNone, kNone});
    set(2, {43, 16, 3, 2, 3, 10});
    set(3, {33, 17, 4, 3, 4, 11});
    set(4, {34, 18, 5, 4, 5, 12});
    set(5, {7, 19, 6, 5, 6, 13});
    set(6, {8, 20, 7, 6, 7, 14});
    set(7, {9, 21, 8, 7, 8, 15});
    set(8, {10, 22, 9, 8, 9, 16});
    set(9, {11, 23, 10, 9, 10, 17});
    set(10, {kNone, 24, kNone, kNone, kNone, kNone});
    set(11, {kNone, 25, kNone, kNone, kNone, kNone});
    set(12, {kNone, 86, kNone, kNone, kNone, kNone});
    set(13, {44, 26, 12, 10, 11, 18});
    set(14, {12, 27, 13, 11, 12, 19});
    set(15, {kNone, 28, kNone, kNone, kNone, kNone});
    set(16, {16, 32, 16, 15, 16, 23});
    set(17, {15, 31, 15, 14, 15, 22});
    set(18, {17, 33, 17, 16, 17, 24});
    set(19, {18, 34, 18, 17, 18, 25});
    set(20, {19, 35, 19, 18, 19, 26});
    set(21, {13, 29, 14, 12, 13, 20});
    set(22, {22, 38, 20, 21, 22, 29});
    set(23, {23, 39, 21, 22, 23, 30});
    set(24, {24, 40, 22, 23, 24, 31});
    set(25, {25, 41, 23, 24, 25, 32});
    set(26, {kNone, 42, kNone, kNone, kNone, kNone});
    set(28, {kNone, 43, kNone, kNone, kNone, kNone});
    set(29, {kNone, 83, kNone, kNone, kNone, kNone});
    set(30, {kNone, 52, kNone, kNone, kNone, kNone});
    set(32, {26, 45, 26, 25, 26, 33});
    set(33, {27, 46, 27, 26, 27, 34});
    set(34, {28, 47, 28, 27, 28, 35});
    set(35, {29, 48, 29, 28, 29, 36});
    set(36, {30, 49, 30, 29, 30, 37});
    set(37, {31, 50, 31, 30, 31, 38});
    set(38, {kNone, 53, kNone, kNone, kNone, kNone});
    set(39, {kNone, 54, 33, 32, 33, 40});
    set(40, {kNone, 78, kNone, kNone, kNone, kNone});
    set(41, {kNone, 79, kNone, kNone, kNone, kNone});
    set(42, {kNone, 80, kNone, kNone, kNone, kNone});
    set(43, {46, 81, kNone, kNone, kNone, kNone});
    set(44, {47, 82, kNone, kNone, kNone, kNone});
    set(47, {49, 98, 35, 34, 35, 43});
    set(48, {0, 7, kNone, kNone, kNone, kNone});
    set(49, {1, 8, kNone, kNone, kNone, kNone});
    set(50, {2, kNone, kNone, kNone, kNone, 4});
    set(51, {3, 13, kNone, kNone, kNone, 5});
    set(52, {4, 11, 0, 0, 0, 6});
    set(53, {45, 12, kNone, kNone, kNone, 7});
    set(54, {5, 10, 1, 1, 1, 8});
    set(55, {14, 30, 11, 13, 14, 21});
    set(56, {20, 36, 24, 19, 20, 27});
    set(57, {21, 37, 25, 20, 21, 28});
    set(58, {32, 51, 32, 31, 32, 39});
    set(59, {48, 95, 34, 33, 34, 41});
    set(60, {kNone, 85, kNone, kNone, kNone, 42});
    set(61, {kNone, 96, kNone, kNone, kNone, kNone});
    set(64, {35, 0, kNone, kNone, kNone, kNone});
    set(65, {36, 1, kNone, kNone, kNone, kNone});
    set(66, {37, 2, kNone, kNone, kNone, 0});
    set(67, {38, 3, kNone, kNone, kNone, kNone});
    set(68, {39, 4, kNone, kNone, kNone, 1});
    set(69, {40, 5, kNone, kNone, kNone, 2});
    set(70, {41, 6, kNone, kNone, kNone, 3});
    return table;
}();

// Defaults of events without a parameter.
int DefaultAction(int event)
{
    return event == 39 ? 7 : event == 29 ? 1 : 0;
}
int DefaultTimeoutMs(int event)
{
    switch (event) {
        case 66: return 5;
        case 68:
        case 69: return 20;
        case 70:
        case 67:
        case 1:
        case 38:
        case 43:
        case 44: return 10;
        case 50:
        case 51:
        case 53:
        case 0: return 100;
        default: return 0;
    }
}
int DefaultRecoveryMs(int event)
{
    switch (event) {
        case 66: return 500;
        case 68:
        case 69: return 100;
        case 70: return 1000;
        case 64: return 200;
        case 67: return 5;
        default: return 0;
    }
}
int DefaultRetries(int event)
{
    switch (event) {
        case 64: return 1;
        case 1:
        case 28:
        case 38:
        case 43:
        case 44: return 65535;
        default: return 0;
    }
}

// From protocol index 17 the response times of zero velocity and at command live in the CiA 402
// window delay objects; at command's is also written to the position window delay and to the
// command qualification time.
constexpr int kFirstCanDelayVersion = 17;
constexpr int kZeroVelocityDelayObject = 172;
constexpr int kAtVelocityDelayObject = 173;
constexpr int kAtPositionDelayObject = 174;
using jov::motion::drive::config::kCurrentLoopLimitsConfig;
constexpr int kQualificationTimeParameter = 6;
constexpr int kAtCommandResponse = 15;
constexpr int kZeroVelocityResponse = 16;
// Below protocol index 15 the switch flag is bit field 2 of the set-up data's switch word.
constexpr int kLastSetupSwitchVersion = 14;
using jov::motion::drive::config::kSetupData;
constexpr int kSwitchParameter = 22;
constexpr unsigned kSwitchField = 2;
// From index 15 the flag is a byte of the user storage record, from 26 of the private one.
constexpr int kSwitchRecordKey = 1067;

namespace storage = host::FileTransfer;

bool ReadStoredSwitch(const config::CacheEditor& editor, int version, bool& flag)
{
    if (version < storage::kFirstVer2ProtocolIndex) {
        storage::QORDataStorage_User_DataStruct record;
        if (!storage::GetUserStorage(editor, record))
            return false;
        flag = record.IsBrakeStopEnabled;
        return true;
    }
    storage::QORPrivateStorage_DataStruct record;
    if (!storage::GetPrivateStorage(editor, record))
        return false;
    flag = record.IsBrakeStopEnabled;
    return true;
}

bool WriteStoredSwitch(config::CacheEditor& editor, int version, bool flag)
{
    const auto edit = [flag](auto& record) {
        record.IsBrakeStopEnabled = flag;
        return true;
    };
    return version < storage::kFirstVer2ProtocolIndex ? storage::ModifyUserStorage(editor, edit)
                                                      : storage::ModifyPrivateStorage(editor, edit);
}

constexpr unsigned short kResponseDisabled = 0x8000;
constexpr unsigned short kMillisecondMask = 0x7FFF;
constexpr unsigned short kSummaryBitA = 0x4000;
constexpr unsigned short kSummaryBitB = 0x8000;

unsigned short Milliseconds(double seconds)
{
    const double ms = seconds * 1000.0 + 0.5;
    return ms > 0.0 ? static_cast<unsigned short>(std::min(ms, 65535.0)) : 0;
}

// Event status words: object and parameter of word w; event 16w + b is its bit b.
struct Word {
    int object, parameter;
};
constexpr std::array<Word, 8> kStatusWords{{{13, 3}, {13, 4}, {13, 5}, {13, 2}, {13, 1}, {13, 0}, {13, 6}, {110, 3}}};
constexpr std::array<Word, 6> kHistoryWords{{{39, 3}, {39, 4}, {39, 5}, {39, 2}, {39, 1}, {39, 0}}};
constexpr std::array<Word, 6> kResetWords{{{28, 3}, {28, 4}, {28, 5}, {28, 2}, {28, 1}, {28, 0}}};

// The log counter of each event in the fault counters object; none (-1) for most above 70.
using jov::motion::drive::config::kFaultCounterState;
constexpr int kRunTimeParameter = 0;
constexpr std::array<int, model::Events::kEventCount> kCounterParameters = [] {
    std::array<int, model::Events::kEventCount> table{};
    table.fill(kNone);
    const std::pair<int, int> pairs[] = {
        {0, 15},  {1, 16},  {2, 17},  {3, 18},  {4, 19},  {5, 20},  {6, 21},  {7, 22},  {8, 23},  {9, 24},  {13, 25},
        {14, 26}, {16, 30}, {17, 29}, {18, 31}, {19, 32}, {20, 33}, {21, 27}, {22, 36}, {23, 37}, {24, 38}, {25, 39},
        {32, 40}, {33, 41}, {34, 42}, {35, 43}, {36, 44}, {37, 45}, {38, 47}, {39, 48}, {43, 49}, {44, 50}, {48, 8},
        {49, 9},  {50, 10}, {51, 11}, {52, 12}, {53, 13}, {54, 14}, {55, 28}, {56, 34}, {57, 35}, {58, 46}, {59, 51},
        {60, 52}, {64, 1},  {65, 2},  {66, 3},  {67, 4},  {68, 5},  {69, 6},  {70, 7}};
    for (auto [event, parameter] : pairs)
        table[static_cast<std::size_t>(event)] = parameter;
    return table;
}();

}  // namespace

std::uint16_t ResponseTimeWord(double seconds, bool enabled)
{
    return static_cast<std::uint16_t>((Milliseconds(seconds) & kMillisecondMask) | (enabled ? 0 : kResponseDisabled));
}

double ResponseTimeOf(std::uint16_t word)
{
    return (word & kMillisecondMask) / 1000.0;
}

bool ResponseEnabledOf(std::uint16_t word)
{
    return (word & kResponseDisabled) == 0;
}

// ---- event actions

EventActionsTransfer::EventActionsTransfer(DriveController* drive, ITransferHost* host)
    : ClassTransfer(drive, kEventActionsGroup, host)
{}

model::EventActions& EventActionsTransfer::Actions(int copy) const
{
    return GetModel(copy).GetStatus().eventActions;
}

bool EventActionsTransfer::FromCache(int model)
{
    SelectModel(model);
    model::EventActions& actions = Actions(model);
    const int version = GetVersionIndex();
    config::CacheEditor* editor = GetCacheEditor();
    const config::ConfigVersion* configuration = GetConfigVersion();
    const auto has = [&](int column, int parameter) {
        return parameter != kNone && configuration != nullptr &&
               configuration->FindParameter(kObjects[column], parameter);
    };
    const auto read = [&](int object, int parameter) -> std::optional<unsigned short> {
        unsigned short word = 0;
        if (editor != nullptr && editor->getValue<unsigned short>(object, parameter, word))
            return word;
        return std::nullopt;
    };

    for (int event = 0; event < static_cast<int>(model::EventActions::kEventCount); ++event) {
        const EventRow& row = kEventTable[static_cast<std::size_t>(event)];
        EventAction& action = actions.GetActions()[static_cast<std::size_t>(event)];
        action.SetEventNumber(event);

        const bool hasAction = has(kAction, row[kAction]);
        action.SetActionByte(kAction, hasAction ? 1 : 0);
        if (hasAction) {
            // Allowed are the codes the parameter's validator takes.
            std::int32_t allowed = 0;
            const config::ObjectVersion* object = configuration->FindObjectVersion(kObjects[kAction]);
            const auto* parameter = dynamic_cast<const config::CachedParameter_Native<unsigned short>*>(
                object != nullptr ? object->FindParameter(row[kAction]) : nullptr);
            for (int code = 0; code < 18; ++code) {
                if (parameter == nullptr || parameter->GetValidator() == nullptr ||
                    parameter->GetValidator()->IsValid(static_cast<unsigned short>(code)))
                    allowed |= 1 << code;
            }
            action.SetAllowedActions(allowed);
            if (auto word = read(kObjects[kAction], row[kAction]))
                action.SetAction(*word);
        } else {
            action.SetAllowedActions(EventAction::kAllActions);
            action.SetAction(DefaultAction(event));
            action.SetAllowedActions(1 << DefaultAction(event));
        }

        const bool hasSummary = has(kSummary, row[kSummary]);
        action.SetActionByte(kSummary, hasSummary ? 1 : 0);
        if (hasSummary) {
            if (auto word = read(kObjects[kSummary], row[kSummary])) {
                action.SetOptionBit14(*word != 0);
                action.SetOptionBit15(*word != 0);
            }
        }

        const int response = row[kResponse];
        if (version >= kFirstCanDelayVersion && (response == kAtCommandResponse || response == kZeroVelocityResponse)) {
            const int object = response == kAtCommandResponse ? kAtVelocityDelayObject : kZeroVelocityDelayObject;
            if (auto word = read(object, 0)) {
                action.SetActionByte(kResponse, 1);
                action.SetResponseTime(ResponseTimeOf(*word));
                action.SetDelayActive(ResponseEnabledOf(*word));
            }
        } else if (has(kResponse, response)) {
            action.SetActionByte(kResponse, 1);
            if (auto word = read(kObjects[kResponse], response)) {
                action.SetResponseTime(ResponseTimeOf(*word));
                action.SetDelayActive(ResponseEnabledOf(*word));
            }
        } else {
            action.SetActionByte(kResponse, 0);
            action.SetResponseTime(0.0);
            action.SetDelayActive(true);
        }

        const auto loadTime = [&](int column, int defaultMs, void (EventAction::*set)(double)) {
            const bool present = has(column, row[column]);
            action.SetActionByte(static_cast<std::size_t>(column), present ? 1 : 0);
            if (!present)
                (action.*set)(defaultMs / 1000.0);
            else if (auto word = read(kObjects[column], row[column]))
                (action.*set)(*word / 1000.0);
        };
        loadTime(kTimeout, DefaultTimeoutMs(event), &EventAction::SetTimeoutWindow);
        loadTime(kRecovery, DefaultRecoveryMs(event), &EventAction::SetRecoveryTime);

        const bool hasRetries = has(kRetries, row[kRetries]);
        action.SetActionByte(kRetries, hasRetries ? 1 : 0);
        if (!hasRetries)
            action.SetMaximumRecoveries(DefaultRetries(event));
        else if (auto word = read(kObjects[kRetries], row[kRetries]))
            action.SetMaximumRecoveries(*word);
    }

    unsigned short field = 0;
    if (version >= 0 && version <= kLastSetupSwitchVersion && editor != nullptr &&
        editor->getField<unsigned short>(kSetupData, kSwitchParameter, kSwitchField, field))
        Actions(0).SetSwitchFlag(field == 1);
    bool stored = false;
    if (version > kLastSetupSwitchVersion && editor != nullptr && ReadStoredSwitch(*editor, version, stored))
        Actions(0).SetSwitchFlag(stored);
    return !Actions(0).Equals(Actions(1));
}

bool EventActionsTransfer::ToCache(bool writeEachParameter, bool wait)
{
    model::EventActions& reference = Actions(0);
    model::EventActions& working = Actions(1);
    if (reference.Equals(working))
        return true;
    RecordWriteFlags(writeEachParameter, wait);
    SelectModel(1);
    const int version = GetVersionIndex();
    config::CacheEditor* editor = GetCacheEditor();
    bool ok = true;
    std::array<bool, kColumnCount> changed{};

    const auto write = [&](int column, int parameter, unsigned short word) {
        if (editor != nullptr)
            editor->setValue<unsigned short>(kObjects[column], parameter, word);
        if (writeEachParameter)
            ok = TransferParameter(kObjects[column], parameter, kDirectionWrite, wait) && ok;
        changed[static_cast<std::size_t>(column)] = true;
    };

    for (std::size_t event = 0; event < model::EventActions::kEventCount; ++event) {
        const EventAction& before = reference.GetActions()[event];
        const EventAction& after = working.GetActions()[event];
        if (before == after)
            continue;
        const EventRow& row = kEventTable[event];
        if (before.GetActionByte(kAction) != 0 && after.GetAction() != before.GetAction())
            write(kAction, row[kAction], static_cast<unsigned short>(after.GetAction()));
        if (before.GetActionByte(kSummary) != 0 &&
            (after.GetOptionBit14() != before.GetOptionBit14() || after.GetOptionBit15() != before.GetOptionBit15())) {
            unsigned short word = 0;
            if (editor != nullptr && editor->getValue<unsigned short>(kObjects[kSummary], row[kSummary], word)) {
                word = static_cast<unsigned short>((word & ~(kSummaryBitA | kSummaryBitB)) |
                                                   (after.GetOptionBit14() ? kSummaryBitA : 0) |
                                                   (after.GetOptionBit15() ? kSummaryBitB : 0));
            }
            write(kSummary, row[kSummary], word);
        }
        if (before.GetActionByte(kResponse) != 0 && after.GetResponseTime() != before.GetResponseTime()) {
            const unsigned short word = ResponseTimeWord(after.GetResponseTime(), after.GetDelayActive());
            const int response = row[kResponse];
            if (version >= kFirstCanDelayVersion && response == kAtCommandResponse && editor != nullptr) {
                editor->setValue<unsigned short>(kAtVelocityDelayObject, 0, word);
                editor->setValue<unsigned short>(kAtPositionDelayObject, 0, word);
                editor->setValue<unsigned short>(kCurrentLoopLimitsConfig, kQualificationTimeParameter, word);
                changed[kResponse] = true;
            } else if (version >= kFirstCanDelayVersion && response == kZeroVelocityResponse && editor != nullptr) {
                editor->setValue<unsigned short>(kZeroVelocityDelayObject, 0, word);
                changed[kResponse] = true;
            } else {
                write(kResponse, response, word);
            }
        }
        if (before.GetActionByte(kTimeout) != 0 && after.GetTimeoutWindow() != before.GetTimeoutWindow())
            write(kTimeout, row[kTimeout], Milliseconds(after.GetTimeoutWindow()));
        if (before.GetActionByte(kRecovery) != 0 && after.GetRecoveryTime() != before.GetRecoveryTime())
            write(kRecovery, row[kRecovery], Milliseconds(after.GetRecoveryTime()));
        if (before.GetActionByte(kRetries) != 0 && after.GetMaximumRecoveries() != before.GetMaximumRecoveries())
            write(kRetries, row[kRetries], static_cast<unsigned short>(after.GetMaximumRecoveries()));
    }

    if (!writeEachParameter) {
        for (int column = 0; column < kColumnCount; ++column) {
            if (changed[static_cast<std::size_t>(column)])
                ok = TransferObject(kObjects[column], kDirectionWrite, wait) && ok;
        }
        if (version >= kFirstCanDelayVersion) {
            ok = TransferObject(kAtPositionDelayObject, kDirectionWrite, wait) &&
                 TransferObject(kAtVelocityDelayObject, kDirectionWrite, wait) &&
                 TransferObject(kZeroVelocityDelayObject, kDirectionWrite, wait) && ok;
        }
    }

    // The record is only edited here; it reaches the drive with the storage records.
    if (version > kLastSetupSwitchVersion && working.GetSwitchFlag() != reference.GetSwitchFlag())
        ok = editor != nullptr && WriteStoredSwitch(*editor, version, working.GetSwitchFlag()) && ok;
    if (version >= 0 && version <= kLastSetupSwitchVersion) {
        if (editor != nullptr)
            editor->setField<unsigned short>(kSetupData, kSwitchParameter, kSwitchField,
                                             working.GetSwitchFlag() ? 1 : 0);
        ok = TransferObject(kSetupData, kDirectionWrite, wait) && ok;
    }
    reference = working;
    return ok;
}

void EventActionsTransfer::ApplyStoredData(int key, int index, int, StoredBlocks& blocks)
{
    if (key != kSwitchRecordKey)
        return;
    if (blocks.empty() || blocks.front().size() < 2) {
        NoStoredData(key, index);
        return;
    }
    const StoredBlock& block = blocks.front();
    Actions(GetSelectedModelIndex()).SetSwitchFlag((block[0] | block[1] << 8) == 1);
}

void EventActionsTransfer::NoStoredData(int key, int)
{
    if (key == kSwitchRecordKey)
        Actions(GetSelectedModelIndex()).SetSwitchFlag(false);
}

bool EventActionsTransfer::Exchange(bool wait)
{
    bool ok = true;
    for (int object : kObjects)
        ok = TransferObject(object, kDirectionRead, wait) && ok;
    if (GetVersionIndex() >= kFirstCanDelayVersion) {
        for (int object : {kZeroVelocityDelayObject, kAtVelocityDelayObject})
            ok = TransferObject(object, kDirectionRead, wait) && ok;
    }
    return ok;
}

void EventActionsTransfer::Sync()
{
    Actions(1) = Actions(0);
}

// ---- events

EventsTransfer::EventsTransfer(DriveController* drive, ITransferHost* host) : ClassTransfer(drive, kEventsGroup, host)
{}

model::Events& EventsTransfer::Events(int copy) const
{
    return GetModel(copy).GetStatus().events;
}

bool EventsTransfer::FromCache(int model)
{
    SelectModel(model);
    model::Events& events = Events(0);
    config::CacheEditor* editor = GetCacheEditor();
    if (editor != nullptr) {
        for (std::size_t w = 0; w < kStatusWords.size(); ++w) {
            unsigned short word = 0;
            if (!editor->getValue<unsigned short>(kStatusWords[w].object, kStatusWords[w].parameter, word))
                continue;
            for (unsigned bit = 0; bit < 16; ++bit)
                events.At(16 * w + bit).active = (word >> bit & 1u) != 0;
        }
        for (std::size_t w = 0; w < kHistoryWords.size(); ++w) {
            unsigned short word = 0;
            if (!editor->getValue<unsigned short>(kHistoryWords[w].object, kHistoryWords[w].parameter, word))
                continue;
            for (unsigned bit = 0; bit < 16; ++bit)
                events.At(16 * w + bit).inHistory = (word >> bit & 1u) != 0;
        }
    }
    return !Events(0).Compare(Events(1));
}

bool EventsTransfer::ToCache(bool, bool wait)
{
    model::Events& reference = Events(0);
    model::Events& working = Events(1);
    if (reference.Compare(working))
        return true;
    SelectModel(1);
    // A history flag cleared in the working copy asks the drive to clear it; setting one does not.
    std::array<unsigned short, kResetWords.size()> resets{};
    for (std::size_t event = 0; event < 16 * resets.size(); ++event) {
        if (reference.At(event).inHistory && !working.At(event).inHistory)
            resets[event / 16] = static_cast<unsigned short>(resets[event / 16] | 1u << (event % 16));
    }
    bool ok = true;
    config::CacheEditor* editor = GetCacheEditor();
    for (std::size_t w = 0; w < resets.size(); ++w) {
        if (resets[w] == 0)
            continue;
        if (editor != nullptr)
            editor->setValue<unsigned short>(kResetWords[w].object, kResetWords[w].parameter, resets[w]);
        ok = TransferParameter(kResetWords[w].object, kResetWords[w].parameter, kDirectionWrite, wait) && ok;
    }
    reference = working;
    return ok;
}

bool EventsTransfer::Exchange(bool wait)
{
    bool ok = TransferObject(kStatusWords[0].object, kDirectionRead, wait);
    const config::ConfigVersion* version = GetConfigVersion();
    if (version != nullptr && version->FindParameter(kStatusWords[7].object, kStatusWords[7].parameter))
        ok = TransferParameter(kStatusWords[7].object, kStatusWords[7].parameter, kDirectionRead, wait) && ok;
    return TransferObject(kHistoryWords[0].object, kDirectionRead, wait) && ok;
}

void EventsTransfer::Sync()
{
    Events(1) = Events(0);
}

// ---- event counters

EventCountersTransfer::EventCountersTransfer(DriveController* drive, ITransferHost* host)
    : ClassTransfer(drive, kEventCountersGroup, host)
{}

bool EventCountersTransfer::FromCache(int model)
{
    SelectModel(model);
    config::CacheEditor* editor = GetCacheEditor();
    model::Events& first = GetModel(0).GetStatus().events;
    model::Events& second = GetModel(1).GetStatus().events;
    if (editor == nullptr)
        return true;
    long long runTime = 0;
    if (editor->getValue<long long>(kFaultCounterState, kRunTimeParameter, runTime))
        first.counterTime = second.counterTime = runTime / 1000.0;
    for (std::size_t event = 0; event < model::Events::kEventCount; ++event) {
        unsigned short count = 0;
        const int parameter = kCounterParameters[event];
        if (parameter == kNone || !editor->getValue<unsigned short>(kFaultCounterState, parameter, count))
            count = 0;
        first.At(event).count = second.At(event).count = count;
    }
    return true;
}

bool EventCountersTransfer::ToCache(bool, bool)
{
    return false;
}

bool EventCountersTransfer::Exchange(bool wait)
{
    return TransferObject(kFaultCounterState, kDirectionRead, wait);
}

void EventCountersTransfer::Sync()
{}

}  // namespace jov::motion::drive::transfer::status
