#pragma once

#include "gui/commutation/AutoCommConfirmation.h"

#include <cstddef>
#include <ostream>
#include <vector>

namespace jov::setup::qor {

// One row of the trace an "AutoComm" run records: the field angle the commander turns (electrical
// degrees, 0 to 360 as recorded), the Hall state, the encoder position and the position the
// drive captured at the last index (counts).
struct AutoCommTraceRow {
    double angle = 0;
    int hall = 0;
    double position = 0;
    double index = 0;
};

// The edge analysis of a run: the field turned forwards and then back over the same travel while
// the rotor followed it. The encoder's counts against the field's angle give the counts per
// electrical cycle and the encoder's direction; the Hall states give their centres and order; the
// index captures give the counts of a revolution. Angles the analysis reports are those of the
// torque axis, a quarter turn after the rotor's d axis (where the field holds it), as a Hall table
// counts them, taken from the encoder's counts so that the rotor's lag behind the field drops out;
// edges are counts within an electrical cycle that `CountsToCommutationAngle` turns into those
// angles. Each pass fills its part of the check data and, given a report, says what it found.
class AutoCommEdgeAnalysis {
public:
    // `reversedAt` is the first row after the field was turned back.
    AutoCommEdgeAnalysis(std::vector<AutoCommTraceRow> rows, std::size_t reversedAt);

    // Whether the rows can be analysed at all: both directions hold rows and the field moved.
    bool IsUsable() const;
    // Whether the encoder moved with the field.
    bool EncoderMoved() const;
    // Counts per electrical degree of the field, forward and back together.
    double Slope() const { return slope_; }
    // The counts of a revolution with the motor's pole pairs.
    double CountsPerRevolution(double polePairs) const;
    // The encoder counts down as the field turns forward.
    bool IsReversed() const { return slope_ < 0; }

    void SlopePass(CommutationCheckData& data, std::ostream* report) const;
    void HallPass(CommutationCheckData& data, std::ostream* report) const;
    void HallEdgePass(CommutationCheckData& data, std::ostream* report) const;
    void IndexPass(CommutationCheckData& data, std::ostream* report) const;

private:
    struct Transition {
        std::size_t row;
        int from;
        int to;
    };
    // The Hall state changes of one direction, each held a few rows (a rotor that rocks on an
    // edge makes it chatter).
    std::vector<Transition> HallTransitions(std::size_t first, std::size_t last) const;
    // The count within an electrical cycle whose commutation angle is the torque axis of a rotor
    // at the electrical angle.
    int EdgeCount(double rotorDegrees, std::uint32_t countsPerCycle) const;
    // The rotor's electrical angle at a row and at an encoder count, in the field's frame and
    // without the lag behind the field.
    double RotorAngle(std::size_t row) const;
    double AngleAtCount(double count) const;

    std::vector<AutoCommTraceRow> rows_;
    std::vector<double> unwrapped_;
    std::size_t reversedAt_;
    double forwardSlope_ = 0;
    double reverseSlope_ = 0;
    double slope_ = 0;
    double offset_ = 0;
};

}  // namespace jov::setup::qor
