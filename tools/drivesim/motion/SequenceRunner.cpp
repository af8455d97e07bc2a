/*
 * Runs one motion sequence out of a packed section against the simulated drive. Start copies the
 * section, Enter checks the sequence's table entry and lists where its records begin, and Advance
 * then walks that list. A record goes through Begin, through Done for as long as it waits, and
 * through Next, which picks the record to follow. The place is an index into the offset list, and
 * an index at or past the list's end means the program is over. Nothing blocks: a wait keeps its
 * deadline in simulated seconds, so Advance must be called again as time passes.
 */
#include "drivesim/motion/SequenceRunner.h"

#include "drivesim/motion/EngineRecords.h"
#include "drivesim/motion/MotionSimulation.h"

namespace jov::motion::drivesim {

namespace {

constexpr std::uint8_t kIndexRecord = 0x20;
constexpr std::uint8_t kTimeOrValueWait = 0x50;
constexpr std::uint8_t kSetClear = 0x33;
constexpr std::uint8_t kControl = 0x70;
constexpr std::uint8_t kBitSetWait = 0x52;
constexpr std::uint8_t kBitSetTest = 0x53;
// A wait or test's outcome.
constexpr unsigned kOutcomeError = 0;
constexpr unsigned kOutcomeEnd = 1;
constexpr unsigned kOutcomeStart = 2;
constexpr unsigned kOutcomeJump = 3;
// The bit sets a wait or test reads.
constexpr unsigned kInputs = 0;
constexpr unsigned kOutputs = 1;
constexpr unsigned kUserBits = 2;
// In the secondary numbering 1 means the logic bits, while the same number in the primary one
// means the outputs.
constexpr unsigned kSecondaryLogicBits = 1;
// The kinds of a control record.
constexpr unsigned kControlHalt = 0;
constexpr unsigned kControlEnd = 1;
constexpr unsigned kControlStart = 2;
constexpr unsigned kControlJump = 3;
// Records one advance goes through at most: a jump back to itself does not hang the drive.
constexpr int kRecordsPerAdvance = 64;

unsigned SectionWord(std::span<const std::uint8_t> bytes, std::size_t at)
{
    // Little-endian: bytes 34 12 read as 0x1234. A word that reaches past the end reads as 0, so a
    // short section or record gives zero fields.
    return at + 1 < bytes.size() ? static_cast<unsigned>(bytes[at] | bytes[at + 1] << 8) : 0u;
}

std::uint32_t SectionLong(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(SectionWord(bytes, at)) | static_cast<std::uint32_t>(SectionWord(bytes, at + 2))
                                                                    << 16;
}

// Record sizes in words by code, as the host packs them.
unsigned RecordWords(std::uint8_t code)
{
    switch (code) {
        case 0x10:
        case 0x30:
        case 0x32:
        case 0x40:
        case kControl: return 2;
        case 0x31:
        case kSetClear: return 4;
        case kTimeOrValueWait:
        case 0x51:
        case 0x52:
        case 0x53: return 6;
        case 0x42: return 12;
        case kIndexRecord: return 16;
        // A size of 0 marks an unknown code. Enter stops listing there, since it cannot tell where
        // the next record would begin.
        default: return 0;
    }
}

// With bits 0x0005 and mask 0x0003, operation 1 gives 0x0007, 2 gives 0x0001, 3 gives 0x0006 and
// any other 0x0003.
std::uint16_t Combined(std::uint16_t bits, std::uint16_t mask, unsigned operation)
{
    switch (operation) {
        case 1: return static_cast<std::uint16_t>(bits | mask);
        case 2: return static_cast<std::uint16_t>(bits & mask);
        case 3: return static_cast<std::uint16_t>(bits ^ mask);
        default: return mask;
    }
}

}  // namespace

bool SequenceRunner::Start(unsigned sequence, std::span<const std::uint8_t> section, bool singleStep,
                           MotionSimulation& drive)
{
    // The running program ends first, even if the new sequence then turns out to have no records.
    // Outputs, logic bits and breakpoints carry over from one program to the next.
    Abort(drive);
    section_.assign(section.begin(), section.end());
    if (!Enter(sequence))
        return false;
    active_ = true;
    singleStep_ = singleStep;
    skipBreakpoint_ = false;
    paused_.reset();
    // The first records run within Start, so a program of records that pass at once can be over
    // when this returns true.
    Advance(drive);
    return true;
}

bool SequenceRunner::Enter(unsigned sequence)
{
    const std::span<const std::uint8_t> section(section_);
    if (section.size() < 4 || sequence >= SectionWord(section, 2))
        return false;
    // Four header bytes, then four bytes a sequence: sequence 2 has its first-record word at byte
    // 12 and its length at byte 14.
    const std::size_t entry = 4 + 4 * static_cast<std::size_t>(sequence);
    const std::size_t first = 2 * static_cast<std::size_t>(SectionWord(section, entry));
    const std::size_t words = SectionWord(section, entry + 2);
    // The start is checked before the subtraction, which is unsigned and would wrap for a start
    // beyond the section.
    if (words == 0 || first > section.size() || 2 * words > section.size() - first)
        return false;
    offsets_.clear();
    // Steps in words: records of 6, 4 and 2 words give the offsets 0, 6 and 10. An unknown code or
    // a record cut off by the sequence's length ends the list, and the records before it still
    // run.
    for (std::size_t at = 0; at < words;) {
        const unsigned size = RecordWords(section[first + 2 * at]);
        if (size == 0 || at + size > words)
            break;
        offsets_.push_back(static_cast<unsigned>(at));
        at += size;
    }
    if (offsets_.empty())
        return false;
    sequence_ = sequence;
    first_ = first;
    record_ = 0;
    busy_ = false;
    return true;
}

std::span<const std::uint8_t> SequenceRunner::Current() const
{
    if (record_ >= offsets_.size())
        return {};
    const std::size_t at = first_ + 2 * static_cast<std::size_t>(offsets_[record_]);
    // The span points into section_, which stays unchanged when another sequence is entered, so a
    // record remains readable while its outcome is taken.
    return std::span<const std::uint8_t>(section_).subspan(at, 2 * RecordWords(section_[at]));
}

unsigned SequenceRunner::OffsetOf(unsigned record) const
{
    // 0xFFFF cannot be a real offset: a length is at most 0xFFFF words and a record takes at least
    // two.
    return record < offsets_.size() ? offsets_[record] : 0xFFFFu;
}

bool SequenceRunner::HasBreakpointAt(unsigned record) const
{
    for (const auto& breakpoint : breakpoints_)
        if (breakpoint.set && breakpoint.armed && breakpoint.sequence == sequence_ &&
            breakpoint.offset == OffsetOf(record))
            return true;
    return false;
}

void SequenceRunner::SetBreakpoint(unsigned slot, unsigned sequence, unsigned wordOffset)
{
    // Moving a breakpoint keeps its armed state. A slot must be set before it can be armed, as
    // arming an unset one leaves it disarmed.
    if (slot < breakpoints_.size())
        breakpoints_[slot] = Breakpoint{true, breakpoints_[slot].armed, sequence, wordOffset};
}

void SequenceRunner::ArmBreakpoint(unsigned slot, bool armed)
{
    if (slot < breakpoints_.size())
        breakpoints_[slot].armed = armed && breakpoints_[slot].set;
}

bool SequenceRunner::Begin(MotionSimulation& drive)
{
    // Advance has checked that the place lies within the list, so the record is not empty here.
    const std::span<const std::uint8_t> record = Current();
    busy_ = true;
    switch (record[0]) {
        case kIndexRecord: {
            const DriveHardware& hardware = drive.Settings().hardware;
            const double velocityRate = hardware.currentLoopRate / hardware.velocityLoopDivider;
            const auto position = static_cast<double>(drive.Signals().position);
            const auto index = engine_record::DecodeIndex(record, position, velocityRate);
            // An index that does not decode, or a bridge that is off, lets the record pass with
            // neither move nor dwell.
            if (!index || !drive.PowerState().BridgeOn())
                return true;
            drive.Routines().StartMove(index->move, position, drive.Signals().velocity);
            // Done takes the move as over once the active routine is not a move marked as the
            // engine's, so the mark has to be in place before Done looks.
            drive.Routines().SetByEngine(true);
            moving_ = true;
            dwell_ = index->dwell;
            // No deadline yet: the dwell can be timed only once the move has ended.
            waitEnds_.reset();
            return false;
        }
        case kTimeOrValueWait:
            if (((SectionWord(record, 6) >> 10) & 0x3Fu) != 0)
                return true;  // a value wait is not simulated
            // Milliseconds to simulated seconds: 1500 at time 2.0 ends the wait at 3.5.
            waitEnds_ = drive.Time() + SectionLong(record, 8) / 1000.0;
            return false;
        case kBitSetWait: {
            const unsigned control = SectionWord(record, 2);
            waitingForBits_ = true;
            // The starting bits are the reference for the rise and fall conditions, so a bit that
            // is already set does not count as a rise.
            bitsBefore_ = BitSet(record, drive);
            if ((control & 0x8u) == 0)
                waitEnds_ = drive.Time() + SectionWord(record, 4) / 1000.0;
            else
                waitEnds_.reset();
            // With the same bits as now and before, no edge can hold here, but a level condition
            // that is already met ends the wait at once.
            if (Holds(record, bitsBefore_, bitsBefore_)) {
                waitingForBits_ = false;
                waitEnds_.reset();
                return true;
            }
            return false;
        }
        case kBitSetTest:
            // A test has no earlier look and passes 0 for it: condition 4 then holds for any
            // masked bit that is set, and condition 5 cannot hold.
            if (Holds(record, BitSet(record, drive), 0))
                TakeOutcome(record);
            return true;
        case kSetClear: {
            const unsigned control = SectionWord(record, 2);
            auto mask = static_cast<std::uint16_t>(SectionWord(record, 4));
            if ((control & 0x20u) != 0)
                mask = static_cast<std::uint16_t>(~mask);
            // Any target but 0 changes the logic bits. Control 0x00A0 with mask 0x0004 picks the
            // outputs, inverts the mask to 0xFFFB and combines by and, which clears bit 2.
            std::uint16_t& bits = (control & 0xFu) == 0 ? outputs_ : logicBits_;
            bits = Combined(bits, mask, (control >> 6) & 7u);
            return true;
        }
        default: return true;
    }
}

std::uint16_t SequenceRunner::BitSet(std::span<const std::uint8_t> record, MotionSimulation& drive) const
{
    const bool secondary = (SectionWord(record, 2) >> 4 & 3u) == 1;
    // The low ten bits of this word are the outcome's target, so the selector is what lies above
    // them. A selector not known here reads as all bits clear.
    const unsigned selector = SectionWord(record, 6) >> 10;
    if (secondary)
        return selector == kSecondaryLogicBits ? logicBits_ : 0;
    switch (selector) {
        case kInputs: return drive.ActiveInputs();
        case kOutputs: return outputs_;
        case kUserBits: return logicBits_;
        default: return 0;
    }
}

bool SequenceRunner::Holds(std::span<const std::uint8_t> record, std::uint16_t bits, std::uint16_t before)
{
    const unsigned mask = SectionWord(record, 8);
    const unsigned pattern = SectionWord(record, 10);
    // Conditions 0 and 1 need just one masked bit: with mask 0x0006 and bits 0x0002 both hold.
    // Condition 2 needs all of them to match. With an empty mask condition 2 holds and the others
    // fail.
    switch (SectionWord(record, 2) >> 11 & 0xFu) {
        case 0: return (bits & mask) != 0;
        case 1: return (~bits & mask) != 0;
        case 2: return (bits & mask) == (pattern & mask);
        case 3: return (bits & mask) != (pattern & mask);
        case 4: return (bits & ~before & mask) != 0;
        case 5: return (~bits & before & mask) != 0;
        default: return false;
    }
}

void SequenceRunner::StartOrEnd(unsigned sequence)
{
    // Whether Enter failed before or after clearing the list, the place set here is its end, and
    // Advance then ends the program.
    if (!Enter(sequence))
        record_ = static_cast<unsigned>(offsets_.size());
}

void SequenceRunner::JumpTo(unsigned wordOffset)
{
    // The offset must be exactly where a record begins. With offsets 0, 6 and 10, a jump to 6 goes
    // to record 1, and a jump to 7 ends the sequence.
    for (unsigned r = 0; r < offsets_.size(); ++r)
        if (offsets_[r] == wordOffset) {
            record_ = r;
            return;
        }
    // A jump to a label after the last record ends the sequence.
    record_ = static_cast<unsigned>(offsets_.size());
}

void SequenceRunner::TakeOutcome(std::span<const std::uint8_t> record)
{
    const unsigned outcome = SectionWord(record, 2) & 7u;
    const unsigned target = SectionWord(record, 6) & 0x3FFu;
    // Tells Next that the place is already chosen. An outcome that goes on clears it again, so
    // that Next steps to the following record.
    outcomeTaken_ = true;
    switch (outcome) {
        case kOutcomeError:
        case kOutcomeEnd: record_ = static_cast<unsigned>(offsets_.size()); return;
        case kOutcomeStart: StartOrEnd(target); return;
        case kOutcomeJump: JumpTo(target); return;
        default: outcomeTaken_ = false; return;  // goes on
    }
}

bool SequenceRunner::Done(MotionSimulation& drive)
{
    if (waitingForBits_) {
        const std::span<const std::uint8_t> record = Current();
        const std::uint16_t bits = BitSet(record, drive);
        const bool holds = Holds(record, bits, bitsBefore_);
        // Edges are taken between one look and the next, so a pulse that comes and goes between
        // two calls is not seen.
        bitsBefore_ = bits;
        // The condition comes before the time-out: if it holds on the look at which the time runs
        // out, the outcome is not taken.
        if (!holds && !(waitEnds_ && drive.Time() >= *waitEnds_))
            return false;
        waitingForBits_ = false;
        waitEnds_.reset();
        if (!holds)
            TakeOutcome(record);  // timed out
        return true;
    }
    MotionRoutines& routines = drive.Routines();
    if (moving_ && !(routines.Active() == MotionRoutines::Routine::Move && routines.ByEngine())) {
        moving_ = false;
        // The dwell counts from the move's own end, not from this look: a move that ended at 2.000
        // with a dwell of 0.5 is done at 2.5, even if first noticed at 2.003. A dwell of 0 is over
        // in this same call.
        if (const auto ended = routines.MoveEnded())
            waitEnds_ = *ended + dwell_;
    }
    if (waitEnds_ && drive.Time() >= *waitEnds_)
        waitEnds_.reset();
    return !moving_ && !waitEnds_;
}

void SequenceRunner::Next(MotionSimulation& /*drive*/)
{
    busy_ = false;
    // Must come before the control check: the place already names the target, and a control record
    // there would otherwise take effect without having begun.
    if (outcomeTaken_) {
        outcomeTaken_ = false;
        return;
    }
    const std::span<const std::uint8_t> record = Current();
    // Control records pass through Begin without effect and act here. Control 0x0303 is kind 3
    // with target 6, a jump to word offset 6. Unknown kinds step to the next record.
    if (!record.empty() && record[0] == kControl) {
        const unsigned control = SectionWord(record, 2);
        const unsigned kind = control & 0x7Fu;
        const unsigned target = control >> 7;
        if (kind == kControlHalt || kind == kControlEnd) {
            record_ = static_cast<unsigned>(offsets_.size());
            return;
        }
        if (kind == kControlStart) {
            StartOrEnd(target);
            return;
        }
        if (kind == kControlJump) {
            JumpTo(target);
            return;
        }
    }
    ++record_;
}

void SequenceRunner::Advance(MotionSimulation& drive)
{
    // A waiting record uses one pass to begin and another for each look. When the passes run out
    // the program stays active, and the next call goes on from the same place.
    for (int k = 0; k < kRecordsPerAdvance && active_ && !paused_; ++k) {
        if (busy_) {
            if (!Done(drive))
                return;
            Next(drive);
            // After the last record there is no pause, so the next pass can end the program.
            if (singleStep_ && record_ < offsets_.size()) {
                paused_ = Pause::SingleStep;
                return;
            }
            continue;
        }
        if (record_ >= offsets_.size()) {
            End(drive);
            return;
        }
        if (!skipBreakpoint_ && HasBreakpointAt(record_)) {
            paused_ = Pause::Breakpoint;
            // Lets the next Continue or Step get past this breakpoint instead of pausing on it
            // again. It is cleared as the record begins, so a loop back to the record pauses once
            // more.
            skipBreakpoint_ = true;
            return;
        }
        skipBreakpoint_ = false;
        if (Begin(drive)) {
            Next(drive);
            if (singleStep_ && record_ < offsets_.size()) {
                paused_ = Pause::SingleStep;
                return;
            }
        }
    }
}

void SequenceRunner::Continue(MotionSimulation& drive)
{
    if (!paused_)
        return;
    // Must be cleared before Advance, which does nothing while a pause is set.
    paused_.reset();
    singleStep_ = false;
    Advance(drive);
}

void SequenceRunner::Step(MotionSimulation& drive)
{
    if (!paused_)
        return;
    paused_.reset();
    singleStep_ = true;
    Advance(drive);
}

void SequenceRunner::End(MotionSimulation& drive)
{
    Abort(drive);
}

void SequenceRunner::Abort(MotionSimulation& drive)
{
    // A move that someone else has started since is left running. The sequence and step number
    // also stay, so they can still be read after the end.
    if (moving_ && drive.Routines().ByEngine())
        drive.Routines().Stop();
    active_ = false;
    busy_ = false;
    moving_ = false;
    paused_.reset();
    waitEnds_.reset();
    waitingForBits_ = false;
    outcomeTaken_ = false;
}

}  // namespace jov::motion::drivesim
