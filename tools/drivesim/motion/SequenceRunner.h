#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace jov::motion::drivesim {

class MotionSimulation;

// The motion engine running a sequence of the sequence page (page 1) as a host packed it: the
// page's section holds a table of each sequence's first record and length (in words from the
// section's start), then the records, one after the other. The runner goes through a sequence's
// records in order and acts on:
//   index (0x20): moves as the record says, then dwells;
//   time wait (0x50 with value selector 0): waits its milliseconds (bytes 8-11);
//   set/clear (0x33): target 0 the digital outputs, 1 the logic bits (bits 0-3 of bytes 2-3),
//     the mask in bytes 4-5 inverted by bit 5, combined by the operation in bits 6-8 (1 or,
//     2 and, 3 exclusive or, any other assigns);
//   sequence control (0x70): kind in bits 0-6 of bytes 2-3 (0 halt and 1 end: the program ends;
//     2 start: continues with the sequence in bits 7-15; 3 jump: continues at the record at that
//     word offset of the same sequence);
//   bit-set wait (0x52) and test (0x53): the bit set in bits 10-15 of bytes 6-7 (0 the digital
//     inputs as they are active now, 1 the outputs, 2 the logic bits; a test whose bits 4-5 of
//     bytes 2-3 are 1 takes its second selector, 1 the logic bits), the mask in bytes 8-9 and
//     the pattern in bytes 10-11, the condition in bits 11-14 of bytes 2-3 (0 a masked bit is
//     set, 1 a masked bit is clear, 2 the masked bits equal the pattern's, 3 they differ, 4 and 5
//     a masked bit rises or falls while the wait lasts). A wait holds until its condition holds,
//     or its time-out (bytes 4-5, ms; bit 3 of bytes 2-3 switches it off) passes; a test whose
//     condition holds, and a wait that timed out, take their outcome (bits 0-2 of bytes 2-3: 0
//     error and 1 end the program, 2 starts the sequence and 3 jumps to the record at the word
//     offset in bits 0-9 of bytes 6-7, 4 goes on), else the next record follows.
// Any other record (homing, the other waits, tests and calculations) passes at once; the events
// are no bit set the runner can read (a wait on them times out, a test of them fails).
//
// It pauses before a record that holds an armed breakpoint (Break Point) and, while single
// stepping, after each record (Single Step). The step it reports is the record's place in its
// sequence, counting records only.
class SequenceRunner {
public:
    // Starts sequence n of the section; false when the section has no records for it.
    bool Start(unsigned sequence, std::span<const std::uint8_t> section, bool singleStep, MotionSimulation& drive);
    // Paused: runs on (single step off), or does the next record and pauses again.
    void Continue(MotionSimulation& drive);
    void Step(MotionSimulation& drive);
    // Ends the program; a move it started stops.
    void Abort(MotionSimulation& drive);
    // Goes through the records as far as the simulated time allows.
    void Advance(MotionSimulation& drive);

    // Breakpoint slot 0 or 1: the record's word offset within its sequence and the sequence.
    void SetBreakpoint(unsigned slot, unsigned sequence, unsigned wordOffset);
    void ArmBreakpoint(unsigned slot, bool armed);

    bool Active() const { return active_; }
    bool Paused() const { return paused_.has_value(); }
    // Paused at a breakpoint (else by a single step).
    bool AtBreakpoint() const { return paused_ == Pause::Breakpoint; }
    bool StepRunning() const { return active_ && !paused_ && busy_; }
    unsigned Sequence() const { return sequence_; }
    unsigned StepNumber() const { return record_; }
    std::uint16_t Outputs() const { return outputs_; }
    std::uint16_t LogicBits() const { return logicBits_; }

private:
    enum class Pause { SingleStep, Breakpoint };
    struct Breakpoint {
        bool set = false;
        bool armed = false;
        unsigned sequence = 0;
        unsigned offset = 0;
    };

    bool Enter(unsigned sequence);
    // The sequence a record starts, or the end of this one when there is none such.
    void StartOrEnd(unsigned sequence);
    // The record at a word offset of the section (a label), or the end when none is there.
    void JumpTo(unsigned wordOffset);
    // The bits a wait or test record looks at, now.
    std::uint16_t BitSet(std::span<const std::uint8_t> record, MotionSimulation& drive) const;
    // Whether a bit-set record's condition holds for these bits (before: the wait's last look).
    static bool Holds(std::span<const std::uint8_t> record, std::uint16_t bits, std::uint16_t before);
    // A test or timed-out wait takes its outcome: the place to go on from, or the program's end.
    void TakeOutcome(std::span<const std::uint8_t> record);
    // The record at the current place; empty past the sequence's end.
    std::span<const std::uint8_t> Current() const;
    unsigned OffsetOf(unsigned record) const;
    bool HasBreakpointAt(unsigned record) const;
    // Starts the current record; true when it is done at once.
    bool Begin(MotionSimulation& drive);
    bool Done(MotionSimulation& drive);
    void Next(MotionSimulation& drive);
    void End(MotionSimulation& drive);

    std::vector<std::uint8_t> section_;
    std::array<Breakpoint, 2> breakpoints_{};
    unsigned sequence_ = 0;
    unsigned record_ = 0;
    std::vector<unsigned> offsets_;  // word offset of each record of the sequence
    std::size_t first_ = 0;          // byte offset of the sequence's first record
    bool active_ = false;
    bool busy_ = false;  // the current record has begun and not ended
    bool moving_ = false;
    bool skipBreakpoint_ = false;
    bool singleStep_ = false;
    std::optional<Pause> paused_;
    std::optional<double> waitEnds_;
    bool waitingForBits_ = false;  // a bit-set wait: waitEnds_ is its time-out, if it has one
    std::uint16_t bitsBefore_ = 0;
    bool outcomeTaken_ = false;  // the record set the place to go on from itself
    double dwell_ = 0;
    std::uint16_t outputs_ = 0;
    std::uint16_t logicBits_ = 0;
};

}  // namespace jov::motion::drivesim
