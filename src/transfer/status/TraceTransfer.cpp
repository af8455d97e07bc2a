/*
 * Carries the edited trace to the drive in two steps. ToCache first writes the set-up with a mode
 * word of 0, then leaves the real mode word in the value cache for a later write to carry. Data
 * flows one way only, so FromCache and Exchange just return false. Copy 0 changes to the edited
 * state only after a successful write, which is what makes the comparison at the start of ToCache
 * a test for unsent changes.
 */
#include "transfer/status/TraceTransfer.h"

#include "config/cache/CacheEditor.h"
#include "config/values/FixedPointFormat.h"
#include "model/DriveModel.h"
#include "transfer/status/ScopeTransfer.h"
#include "transfer/status/SignalTable.h"

#include <cmath>
#include <limits>

namespace jov::motion::drive::transfer::status {

namespace {

constexpr std::array<int, 2> kTraceDependencies{57, 45};
constexpr std::int32_t kTraceStopMode = 4;

}  // namespace

TraceTransfer::TraceTransfer(DriveController* drive, ITransferHost* host) : ClassTransfer(drive, kTraceGroup, host)
{
    Trace(0).SetCapacity(ScopeTransfer::kTraceBufferWords);
    Trace(1).SetCapacity(ScopeTransfer::kTraceBufferWords);
}

std::int32_t TraceTransfer::RawTriggerLevel(double level, double unitsPerCount)
{
    // A zero, infinite or NaN scale would make the division useless, so the level then passes as
    // plain counts.
    const double scale = std::isfinite(unitsPerCount) && unitsPerCount != 0.0 ? unitsPerCount : 1.0;
    // Half a count is added and the cast then cuts towards zero: 2.6 becomes 3.1 and gives 3,
    // while -2.6 becomes -2.1 and gives -2.
    const double raw = level / scale + 0.5;
    // NaN must be caught before the clamp, because fmax ignores a NaN argument and would turn it
    // into the lowest count.
    if (std::isnan(raw))
        return 0;
    constexpr double kLowest = std::numeric_limits<std::int32_t>::min();
    constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
    // The clamp comes before the cast, since converting an out-of-range double to an integer is
    // undefined.
    return static_cast<std::int32_t>(std::fmin(std::fmax(raw, kLowest), kHighest));
}

model::status::Trace& TraceTransfer::Trace(int copy) const
{
    return GetModel(copy).GetStatus().trace;
}

std::span<const int> TraceTransfer::GetDependencies() const
{
    return kTraceDependencies;
}

std::uint16_t TraceTransfer::ModeWord(std::int32_t mode, std::int32_t slope, const config::FixedPointFormat* format)
{
    switch (mode) {
        case 2: return 3;
        case 3: return 2;
        case 4: return 1;
        default: break;
    }
    // For a slope of 1 and a signed 32-bit trigger signal this gives 1 + 4 + 2 + 4 = 11. Without a
    // format only the slope counts, giving 5.
    int word = slope + 4;
    if (format != nullptr) {
        word += format->IsSigned() ? 2 : 0;
        word += format->GetTotalBits() == 32 ? 4 : 0;
    }
    return static_cast<std::uint16_t>(word);
}

bool TraceTransfer::ToCache(bool writeEachParameter, bool wait)
{
    // The set-up is written from a copy: the working trace may change while the write is on its
    // way (the scope's acquisition writes it from its own thread), and the applied trace must be
    // what the drive took, so that a change made meanwhile is still to be written next time.
    const model::status::Trace edited = Trace(1);
    model::status::Trace& applied = Trace(0);
    if (applied == edited)
        return true;
    RecordWriteFlags(writeEachParameter, wait);
    config::CacheEditor* editor = GetCacheEditor();
    SelectModel(1);
    const SignalTable table = SignalTable::ForProtocol(GetVersionIndex());
    const auto code = [&](int signalId) { return static_cast<unsigned short>(table[signalId][SignalTable::LowCode]); };
    const unsigned short noSignal = code(0);

    // The drive stops tracing while its set-up changes; the applied trace says so meanwhile.
    if (editor != nullptr)
        editor->setValue<unsigned short>(kScopeSetupObject, kModeWord, 0);
    // Kept so that a failed write can give the applied trace its earlier mode back.
    const std::int32_t appliedMode = applied.GetMode();
    applied.SetTriggerMode(kTraceStopMode);

    const std::int32_t trigger = edited.GetTriggerSignal();
    // The number indexes the signal table below, so one outside the table counts as no trigger.
    const bool hasTrigger = trigger >= 0 && trigger < SignalTable::kSignalCount;
    const config::FixedPointFormat* triggerFormat = nullptr;
    if (editor != nullptr) {
        if (!hasTrigger) {
            editor->setValue<unsigned short>(kScopeSetupObject, kTriggerSignal, noSignal);
        } else {
            const SignalTable::Row& row = table[trigger];
            editor->setValue<unsigned short>(kScopeSetupObject, kTriggerSignal, code(trigger));
            // The format is kept beyond this block because the mode word needs the signal's sign
            // and width after the write.
            triggerFormat = GetFormat(row[SignalTable::FormatObject], row[SignalTable::FormatParameter]);
            // Converting a raw value of 1 yields the user's units of one count, the scale that
            // RawTriggerLevel divides by.
            const double scale = converter_ != nullptr ? converter_->ConvertToUserUnits(trigger, 1.0) : 1.0;
            editor->setValue<int>(kScopeSetupObject, kTriggerLevel, RawTriggerLevel(edited.GetTriggerLevel(), scale));
        }
        editor->setValue<unsigned short>(kScopeSetupObject, kTriggerPosition,
                                         static_cast<unsigned short>(edited.GetTriggerPosition()));
        editor->setValue<unsigned short>(kScopeSetupObject, kDelayTicks,
                                         static_cast<unsigned short>(edited.GetDelayTicks()));
        editor->setValue<unsigned short>(kScopeSetupObject, kSampleDivider,
                                         static_cast<unsigned short>(edited.GetSampleDivider()));

        // The codes fill parameters 8 to 15, one slot for a one-word signal and two for a wider
        // one. Two wide signals and a narrow one take 8 to 12, which leaves 13 to 15 to the filler
        // loop.
        int parameter = kFirstSignalCode;
        const int end = kFirstSignalCode + kSignalCodeCount;
        for (const model::status::TracedSignal& signal : edited.GetSignals()) {
            if (signal.number < 0 || signal.number >= SignalTable::kSignalCount)
                continue;
            if (parameter < end)
                editor->setValue<unsigned short>(kScopeSetupObject, parameter++, code(signal.number));
            if (!table.IsOneWord(signal.number) && parameter < end)
                editor->setValue<unsigned short>(
                    kScopeSetupObject, parameter++,
                    static_cast<unsigned short>(table[signal.number][SignalTable::HighCode]));
        }
        // Slots left alone would send the signal codes of an earlier set-up again.
        for (; parameter < end; ++parameter)
            editor->setValue<unsigned short>(kScopeSetupObject, parameter, noSignal);
        editor->setValue<unsigned short>(kScopeSetupObject, kCaptureWords,
                                         static_cast<unsigned short>(edited.GetTotalSamples()));
    }

    // The cache still holds mode word 0 here, so the drive receives the new set-up while stopped.
    const bool written = TransferObject(kScopeSetupObject, kDirectionWrite, wait);

    // Without a trigger signal a stopped trace keeps the drive stopped.
    const bool keepStopped = !hasTrigger && edited.GetMode() == applied.GetMode();
    // The applied mode compared above is the stop mode set before the write, not the one saved in
    // appliedMode. An edited mode 4 without a trigger therefore keeps the word 0 instead of the 1
    // that ModeWord would give.
    if (!keepStopped && editor != nullptr)
        editor->setValue<unsigned short>(kScopeSetupObject, kModeWord,
                                         ModeWord(edited.GetMode(), edited.GetTriggerEdge(), triggerFormat));
    // Only a set-up the drive took becomes the applied one, so that a caller that tries again
    // writes it again.
    if (written)
        applied = edited;
    else
        applied.SetTriggerMode(appliedMode);
    return written;
}

bool TraceTransfer::FromCache(int)
{
    return false;
}

bool TraceTransfer::Exchange(bool)
{
    return false;
}

// Takes the applied trace over the edited one, so changes not yet written are lost.
void TraceTransfer::Sync()
{
    Trace(1) = Trace(0);
}

}  // namespace jov::motion::drive::transfer::status
