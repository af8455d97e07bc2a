/*
 * Runs a capture as a state machine held in the run-time mode. The setters check a value, store it
 * and end a running capture; only SetMode starts one, so table and triggers have to be written
 * before it. Cycle then takes each due sample through Record and Triggered, and Store puts it into
 * the buffer being filled. A buffer goes from free to being filled to full, and TakeFullBuffer
 * makes it free again, which lets a waiting capture go on.
 */
#include "drivesim/motion/ScopeRecorder.h"

#include <algorithm>
#include <cstring>

namespace jov::motion::drivesim {

namespace {

// Cycles between two samples, by decimation rate.
constexpr std::array<int, 15> kInterrupts{1, 2, 4, 10, 20, 40, 100, 200, 400, 1000, 2000, 4000, 10000, 20000, 40000};

// The numbers are what the host writes. 12 is a gap that SetTrigger refuses, and several
// neighbouring types share one comparison in Fires.
enum TriggerType : std::uint8_t {
    NoTrigger = 0,
    RisingThrough = 1,
    RisingToAndThrough = 2,
    FallingThrough = 3,
    FallingToAndThrough = 4,
    GreaterThan = 5,
    GreaterOrEqual = 6,
    LessThan = 7,
    LessOrEqual = 8,
    BecomeEqual = 9,
    BecomeUnequal = 10,
    IsEqual = 11,
    RisingEdgeAny = 13,
    RisingEdgeOnly = 14,
    FallingEdgeAny = 15,
    FallingEdgeOnly = 16,
    DataChange = 17,
    DataMatchAll = 18,
    DataMatchNone = 19,
    DataMatchSome = 20,
};

// Low byte first on any machine; two bytes must be writable at the pointer.
void PutU16(std::uint8_t* at, std::uint16_t value)
{
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

ScopeRecorder::ScopeRecorder(const ScopeSignals& signals) : signals_(signals)
{}

// Each record costs its samples plus the header: one 2-byte signal gives 4400 / 14 = 314 records,
// a full 32 bytes of samples 4400 / 44 = 100. An empty table gives 0, which SetMode relies on to
// refuse a capture.
int ScopeRecorder::RecordsPerBuffer() const
{
    int size = 0;
    for (const std::uint8_t id : traceIds_)
        if (id != 0)
            size += ScopeSignals::SampleSize(id).value_or(0);
    return size == 0 ? 0 : (kBlockSize - kRecordsStart) / (size + kRecordHeaderBytes);
}

// The whole table is checked before it is stored, so a refused one leaves the old table and a
// running capture as they were.
bool ScopeRecorder::SetTraceTable(const std::array<std::uint8_t, kSignalCount>& ids)
{
    int size = 0;
    for (const std::uint8_t id : ids) {
        if (id == 0)
            continue;
        const auto sampleSize = ScopeSignals::SampleSize(id);
        if (!sampleSize)
            return false;
        size += *sampleSize;
    }
    // In bytes per record: sixteen 2-byte signals or eight 4-byte ones fit.
    if (size > 32)
        return false;
    traceIds_ = ids;
    runtime_ = RuntimeMode::NotRunning;  // a new set-up ends a capture
    return true;
}

// Bits 0 and 1 invert the two triggers, bits 2 to 6 choose how they combine, and the bits from 7
// up give the trigger position in 256ths of a buffer. 0x400C is combination 3 (either trigger) at
// position 128, the middle.
bool ScopeRecorder::SetEventTrigger(std::uint16_t word)
{
    const int combination = (word >> 2) & 0x1F;
    const int position = word >> 7;
    if (combination > 5 || position > 256)
        return false;
    eventTrigger_ = word;
    runtime_ = RuntimeMode::NotRunning;
    return true;
}

bool ScopeRecorder::SetTrigger(int number, const Trigger& trigger)
{
    if (trigger.type > DataMatchSome || trigger.type == 12)
        return false;
    // The signal matters only for a trigger in use; clearing one with type 0 works with any signal
    // number.
    if (trigger.type != NoTrigger && !ScopeSignals::SampleSize(trigger.signal))
        return false;
    triggers_[number == 0 ? 0 : 1] = trigger;
    runtime_ = RuntimeMode::NotRunning;
    return true;
}

bool ScopeRecorder::SetMode(std::uint8_t operationalMode, std::uint8_t decimation)
{
    if (operationalMode > 4 || decimation >= kInterrupts.size())
        return false;
    // With 0 records per buffer, Store would call a buffer full after its first record.
    if (operationalMode != 0 && RecordsPerBuffer() == 0)
        return false;  // nothing to record
    mode_ = operationalMode;
    decimation_ = decimation;
    if (mode_ == 0)
        runtime_ = RuntimeMode::NotRunning;
    else
        Start();
    return true;
}

std::uint16_t ScopeRecorder::StatusWord() const
{
    const auto status = [this](int buffer) { return static_cast<unsigned>(buffers_[buffer].status); };
    // Capturing (4) with buffer 1 full (2) and buffer 2 being filled (1) reads 0x1204.
    return static_cast<std::uint16_t>(static_cast<unsigned>(runtime_) | (status(0) << 8) | (status(1) << 12));
}

// Drops everything from an earlier capture, including full buffers the host has not read. The last
// trigger values go too, so an edge needs two samples of the new capture.
void ScopeRecorder::Start()
{
    for (Buffer& buffer : buffers_)
        buffer = Buffer{};
    fullOrder_.clear();
    filling_ = -1;
    nextFrame_ = 0;
    cycle_ = 0;
    recordNumber_ = 0;
    lastTriggerValue_ = {};
    // Both buffers have just been freed, so BeginBuffer cannot fail here.
    if (mode_ == 2) {
        BeginBuffer();
        runtime_ = RuntimeMode::Capturing;
    } else {
        Arm();
    }
}

bool ScopeRecorder::BeginBuffer()
{
    // Buffer 1 first, then the other one, so that the two alternate.
    for (int step = 0; step < 2; ++step) {
        // After buffer 0 the candidates are 1, then 0; at the start (-1) they are 0, then 1. The
        // buffer just filled comes last, and is free only if the host has already taken it.
        const int candidate = filling_ < 0 ? step : (filling_ + 1 + step) % 2;
        if (buffers_[candidate].status == BufferStatus::Free) {
            filling_ = candidate;
            Buffer& buffer = buffers_[candidate];
            buffer.status = BufferStatus::BeingFilled;
            buffer.records.clear();
            buffer.frame = nextFrame_++;
            return true;
        }
    }
    return false;
}

// Claims the buffer before waiting for a trigger, so that the samples from the trigger on have a
// place. Cycle calls it again at each due sample while no buffer is free.
void ScopeRecorder::Arm()
{
    if (!BeginBuffer()) {
        runtime_ = RuntimeMode::PostCapture;  // until the host frees a buffer
        return;
    }
    preTrigger_.clear();
    armedSamples_ = 0;
    const int combination = (eventTrigger_ >> 2) & 0x1F;
    // Combination 0 uses no trigger, so recording starts at once.
    runtime_ = combination == 0 ? RuntimeMode::Capturing : RuntimeMode::Armed;
}

std::vector<std::uint8_t> ScopeRecorder::Record(const DriveSignals& signals)
{
    std::vector<std::uint8_t> record(kRecordHeaderBytes, 0);
    // Header: six 16-bit words, the record's number and the 50 us interrupt it was taken in, both
    // wrapping at 65536; the other four words stay 0.
    PutU16(record.data(), static_cast<std::uint16_t>(recordNumber_++));
    // Cycle has already counted the present interrupt: a capture's first record carries 1 here,
    // and with decimation 2 (every 4th cycle) the next ones carry 5 and 9.
    PutU16(record.data() + 2, static_cast<std::uint16_t>(cycle_));
    for (const std::uint8_t id : traceIds_) {
        if (id == 0)
            continue;
        const int size = ScopeSignals::SampleSize(id).value_or(0);
        const auto raw = static_cast<std::uint64_t>(signals_.Raw(id, signals));
        // Low byte first, cut to the signal's size: -2 in two bytes becomes FE FF.
        for (int byte = 0; byte < size; ++byte)
            record.push_back(static_cast<std::uint8_t>(raw >> (8 * byte)));
    }
    return record;
}

// Remembers the value for the next comparison, so it must run exactly once per trigger and sample.
bool ScopeRecorder::Fires(int number, const DriveSignals& signals)
{
    const Trigger& trigger = triggers_[number];
    if (trigger.type == NoTrigger)
        return false;
    const std::int64_t value = signals_.Raw(trigger.signal, signals);
    const std::optional<std::int64_t> previous = lastTriggerValue_[number];
    lastTriggerValue_[number] = value;
    const std::int64_t threshold = trigger.threshold;
    // The bit types take the threshold's low word as the bits' pattern and the word above it as
    // the mask of the bits they look at; the bytes above those (the host's time qualifier) do not
    // change what they compare.
    const auto pattern = static_cast<std::uint64_t>(threshold) & 0xFFFF;
    // A threshold of 0x00030001 looks at bits 0 and 1 (mask 3) and expects 01 there (pattern 1).
    const auto mask = (static_cast<std::uint64_t>(threshold) >> 16) & 0xFFFF;
    const auto bits = static_cast<std::uint64_t>(value);
    // With no earlier sample the value stands in for it, so no bit can seem to have changed.
    const auto before = static_cast<std::uint64_t>(previous.value_or(value));
    // A data match fires when it begins: a word that already matched when the capture was armed
    // fires only once it has stopped matching and matches again, as an edge of its bits does.
    const auto begins = [&](auto matches) { return previous && !matches(before) && matches(bits); };
    switch (trigger.type) {
        case RisingThrough:
        // With threshold 100, going from 90 to 100 fires and from 100 to 110 does not, because the
        // earlier value must lie below the threshold.
        case RisingToAndThrough: return previous && *previous < threshold && value >= threshold;
        case FallingThrough:
        case FallingToAndThrough: return previous && *previous > threshold && value <= threshold;
        case GreaterThan: return value > threshold;
        case GreaterOrEqual: return value >= threshold;
        case LessThan: return value < threshold;
        case LessOrEqual: return value <= threshold;
        case BecomeEqual: return previous && *previous != threshold && value == threshold;
        case BecomeUnequal: return previous && *previous == threshold && value != threshold;
        case IsEqual: return value == threshold;
        case RisingEdgeAny:
        case RisingEdgeOnly: return (~before & bits & mask) != 0;
        case FallingEdgeAny:
        case FallingEdgeOnly: return (before & ~bits & mask) != 0;
        case DataChange: return previous && *previous != value;
        // With mask 3 and pattern 1, the word 1 matches all bits, 2 matches none, and 0, 1 and 3
        // match some.
        case DataMatchAll: return begins([&](std::uint64_t word) { return ((word ^ pattern) & mask) == 0; });
        case DataMatchNone: return begins([&](std::uint64_t word) { return ((word ^ pattern) & mask) == mask; });
        case DataMatchSome:
            return begins([&](std::uint64_t word) { return mask != 0 && ((~(word ^ pattern)) & mask) != 0; });
        default: return false;
    }
}

bool ScopeRecorder::UsesStatusWords() const
{
    const bool traced =
        std::any_of(traceIds_.begin(), traceIds_.end(), [](std::uint8_t id) { return ScopeSignals::IsStatusWord(id); });
    const bool triggered = std::any_of(triggers_.begin(), triggers_.end(), [](const Trigger& trigger) {
        return trigger.type != NoTrigger && ScopeSignals::IsStatusWord(trigger.signal);
    });
    return traced || triggered;
}

bool ScopeRecorder::Triggered(const DriveSignals& signals)
{
    const bool inverted1 = (eventTrigger_ & 1) != 0;
    const bool inverted2 = (eventTrigger_ & 2) != 0;
    // Both triggers are evaluated before they are combined. Calling Fires inside the || or &&
    // below could skip the second one and leave its remembered value out of date.
    const bool first = Fires(0, signals) != inverted1;
    const bool second = Fires(1, signals) != inverted2;
    switch ((eventTrigger_ >> 2) & 0x1F) {
        case 1: return first;
        case 2: return second;
        case 3: return first || second;
        case 4: return first && second;
        case 5: return first != second;
        default: return true;
    }
}

void ScopeRecorder::Store(std::vector<std::uint8_t> record)
{
    Buffer& buffer = buffers_[filling_];
    buffer.records.push_back(std::move(record));
    if (static_cast<int>(buffer.records.size()) < RecordsPerBuffer())
        return;
    buffer.status = BufferStatus::Full;
    fullOrder_.push_back(filling_);
    if (mode_ == 2 || mode_ == 4) {
        // Continuous: straight into the other buffer, or stop when it is still full.
        if (!BeginBuffer())
            runtime_ = RuntimeMode::Idle;
    } else {
        // Auto and normal captures need a new trigger for each buffer; with none free, Arm leaves
        // the recorder waiting.
        Arm();
    }
}

void ScopeRecorder::Cycle(const DriveSignals& signals)
{
    if (!IsSampling())
        return;
    // Decimation 3 samples on every 10th cycle, starting with the first one.
    const bool sampleDue = cycle_ % kInterrupts[decimation_] == 0;
    ++cycle_;
    if (!sampleDue)
        return;
    // The cycle count runs on during the wait but no records are made, so the gap shows in the
    // interrupt numbers while the record numbers stay consecutive.
    if (runtime_ == RuntimeMode::PostCapture) {
        Arm();
        if (runtime_ == RuntimeMode::PostCapture)
            return;
    }
    std::vector<std::uint8_t> record = Record(signals);
    // Evaluated while capturing as well, which keeps the remembered trigger values current for the
    // next arming.
    const bool fired = Triggered(signals);
    // Records wanted ahead of the trigger: position 128 with 314 records per buffer gives 157.
    const int before = (eventTrigger_ >> 7) * RecordsPerBuffer() / 256;
    switch (runtime_) {
        case RuntimeMode::Armed:
        case RuntimeMode::WaitingForTrigger: {
            ++armedSamples_;
            // A trigger that comes before the history is long enough does not count. At position 0
            // no history is needed, so the first sample can fire.
            const bool ready = static_cast<int>(preTrigger_.size()) >= before;
            // Auto capture does without a trigger once a buffer's time has passed.
            const bool fire = ready && (fired || (mode_ == 1 && armedSamples_ > RecordsPerBuffer()));
            if (!fire) {
                preTrigger_.push_back(std::move(record));
                // Keeps only the newest records; at position 0 the one just added is dropped
                // again.
                while (static_cast<int>(preTrigger_.size()) > before)
                    preTrigger_.pop_front();
                if (static_cast<int>(preTrigger_.size()) >= before)
                    runtime_ = RuntimeMode::WaitingForTrigger;
                return;
            }
            runtime_ = RuntimeMode::Capturing;
            // The history goes in ahead of the trigger's own record, so the buffer stays in time
            // order. With 157 of 314 records early, the trigger's record and 156 more fill it.
            for (std::vector<std::uint8_t>& early : preTrigger_)
                buffers_[filling_].records.push_back(std::move(early));
            preTrigger_.clear();
            Store(std::move(record));
            return;
        }
        case RuntimeMode::Capturing: Store(std::move(record)); return;
        default: return;
    }
}

std::optional<std::vector<std::uint8_t>> ScopeRecorder::TakeFullBuffer()
{
    if (fullOrder_.empty())
        return std::nullopt;
    const int index = fullOrder_.front();
    fullOrder_.pop_front();
    Buffer& buffer = buffers_[index];
    // Zeroed first, so unused signal slots and the space after the last record read as 0.
    std::vector<std::uint8_t> block(kBlockSize, 0);
    PutU16(block.data() + 4, buffer.frame);
    PutU16(block.data() + 6, static_cast<std::uint16_t>(buffer.records.size()));
    int slot = 0;
    for (const std::uint8_t id : traceIds_) {
        if (id == 0)
            continue;
        const int size = ScopeSignals::SampleSize(id).value_or(0);
        // Signal 58 with 4-byte samples gives 58 << 6 | 2 << 2 = 0xE88. Empty table entries take
        // no slot, which matches the order in which Record packs the samples. Sixteen slots from
        // byte 12 end at 44, where the records begin.
        PutU16(block.data() + 12 + 2 * slot++, static_cast<std::uint16_t>((id << 6) | ((size / 2) << 2)));
    }
    std::size_t at = kRecordsStart;
    for (const std::vector<std::uint8_t>& record : buffer.records) {
        std::memcpy(block.data() + at, record.data(), record.size());
        at += record.size();
    }
    // A capture waiting in PostCapture claims this buffer at its next due sample; one that has
    // gone idle stays stopped until SetMode starts it again.
    buffer.status = BufferStatus::Free;
    buffer.records.clear();
    return block;
}

}  // namespace jov::motion::drivesim
