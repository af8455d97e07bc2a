#pragma once

#include "drivesim/motion/SequenceRunner.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace jov::motion::drivesim {

class MotionSimulation;

// The motion engine's program as it runs from the motion-script area: the page
// a load command (6) took out of the area, and what a run command (1) started
// from it. Page 0 is the index table: running index n moves as step n's index
// record says, then dwells its time; the engine executes until both are over.
// Page 1, the sequence page, runs a sequence n through a SequenceRunner.
//
// The area holds a header (the section count in bytes 38-39; section i's
// offset and length in words at bytes 128 + 8 i and 132 + 8 i; a CRC-16 over
// the header's first 128 bytes and the sections in bytes 148-149, high byte
// first) and one section a page: the page number and step count, a table of
// each step's first record (in words from the section's start) and its
// length, then the records.
class EngineProgramRunner {
public:
    static constexpr unsigned kIndexTable = 0;
    // The sequence page runs through a SequenceRunner: run n starts sequence n, which pauses at
    // breakpoints and single steps.
    static constexpr unsigned kSequencePage = 1;

    // Takes the page out of the area; false (nothing loaded) when the area
    // holds no such page or its header or CRC is wrong.
    bool Load(unsigned page, std::span<const std::uint8_t> area);
    std::optional<unsigned> LoadedPage() const { return page_; }

    // Starts step n of the loaded page on the drive (its bridge on, no other
    // routine running); false, with nothing started, when it cannot.
    bool Run(unsigned n, MotionSimulation& drive);
    // Whether the program runs; an ended move starts the dwell.
    bool Executing(MotionSimulation& drive);
    // The step running (or that ran last).
    unsigned Step() const { return step_; }
    // The program ends at once; the engine's move stops with it.
    void Abort(MotionSimulation& drive);
    // Starts sequence n of the loaded sequence page one record at a time; false when it cannot.
    bool StartSingleStep(unsigned n, MotionSimulation& drive);
    SequenceRunner& Sequences() { return sequences_; }
    const SequenceRunner& Sequences() const { return sequences_; }

private:
    std::span<const std::uint8_t> Record(unsigned step) const;

    std::optional<unsigned> page_;
    std::vector<std::uint8_t> section_;
    unsigned step_ = 0;
    bool moving_ = false;
    double dwell_ = 0;                 // s of the step running
    std::optional<double> dwellEnds_;  // s of simulated time
    SequenceRunner sequences_;
};

}  // namespace jov::motion::drivesim
