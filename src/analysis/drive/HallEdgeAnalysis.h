#pragma once

#include "analysis/drive/CommutationChecks.h"

#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

namespace jov::motion::analysis::drive {

// The hall sensors of an automatic-commutation recording: fits the feedback position against the
// unwrapped electrical angle (degrees), records every hall edge with its angle and position, and
// derives the hall sequence, the electrical angle of each hall state, their consistency and
// spacing, and the two hall edge positions the commutation settings keep. One object per run;
// the steps run in this order: AnalyzeSlopes, AnalyzeHallAngles, (later) AnalyzeEdgeSync.
class HallEdgeAnalysis {
public:
    explicit HallEdgeAnalysis(SplitSources& sources) : sources_(sources) {}

    // Fills the transition bins and fits the slopes. False only when a segment lacks a signal;
    // then nothing is written to the result.
    bool AnalyzeSlopes(CommutationCheckResult& result, std::ostream* report);
    bool AnalyzeHallAngles(CommutationCheckResult& result, std::ostream* report);
    bool AnalyzeEdgeSync(CommutationCheckResult& result, std::ostream* report);

    // Counts per degree, and counts, of the position fitted over both segments.
    double GetTotalSlope() const { return totalSlope_; }
    double GetTotalOffset() const { return totalOffset_; }
    const std::array<std::int32_t, 8>& GetHallSequence() const { return sequence_; }

private:
    // The edges of one transition, with their angles as recorded (plain) or turned by 90 degrees
    // (shifted), so that edges near the 0/360 seam have a form away from it.
    struct EdgeRecord {
        double angleSum = 0.0;
        double angleSquareSum = 0.0;
        double count = 0.0;
        double angleMean = 0.0;
        double angleDeviation = 0.0;
        double measuredMean = 0.0;
        double measuredDeviation = 0.0;
        bool valid = true;
        std::vector<double> positions;

        void Add(double angle, double position);
    };
    struct TransitionBin {
        EdgeRecord plain;
        EdgeRecord shifted;
    };
    static int BinOf(int from, int to) { return to + 8 * from; }

    // The electrical angle of a transition's edge, from the measured or the recorded angles.
    double EdgeAngle(int from, int to, bool measured) const;

    SplitSources& sources_;
    double totalSlope_ = 1.0;
    double totalOffset_ = 0.0;
    std::array<TransitionBin, 64> bins_{};
    std::array<std::int32_t, 8> sequence_{};
};

}  // namespace jov::motion::analysis::drive
