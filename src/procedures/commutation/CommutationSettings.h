#pragma once

#include <map>

namespace jov::motion::host::AutoComm {

// A measured quantity and its deviation; values read from a drive model carry 0.
struct MeasuredValue {
    double value = 0;
    double deviation = 0;
};

// Counts per revolution over counts per electrical cycle, each measured.
struct MeasuredRatio {
    double numeratorMean = 0;
    double numeratorDeviation = 0;
    double denominatorMean = 0;
    double denominatorDeviation = 0;
    bool fractional = false;

    // The ratio (rounded unless fractional) with its relative deviation; 0
    // with deviation 0 when either mean is 0.
    MeasuredValue evaluate() const;
};

// Where the Hall states lie: the sector of the first state and its offset.
struct HallAlignment {
    int sector = 0;
    double offset = 0;
};

// How a drive commutates its motor: what it expects, what a run measured, or
// what is to be applied. Angles are electrical degrees.
struct CommutationSettings {
    bool hallsPresent = false;
    // Valid Hall states 1..6; otherwise 0, 1, 2, 3, 6 and 7.
    bool hallMethod1 = true;
    std::map<int, MeasuredValue> hallAngles;
    HallAlignment hallAlignment;
    MeasuredValue hallRegistrationAngles[2];
    bool encoderCommutation = false;
    bool indexInUse = false;
    MeasuredValue indexRegistrationAngles[2];
    bool keepEncoderCommutation = true;
    MeasuredRatio counts;
    // A run measured the counts a revolution between index pulses, twice each way; otherwise they
    // are its counts a cycle times the configured pole pairs.
    bool countsFromIndex = false;
    MeasuredValue polePairs;
    double commutationCurrent = 0;
    // Feedback counts rise with the electrical angle.
    bool directionFlag1 = false;
    bool directionFlag2 = false;
    bool linearMotor = false;
    bool linearMotorSubtype14 = false;
    bool registrationInUse = false;
    bool absoluteEncoder = false;
    MeasuredValue absoluteOffset;
};

}  // namespace jov::motion::host::AutoComm
