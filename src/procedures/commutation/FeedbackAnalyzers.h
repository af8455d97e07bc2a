#pragma once

#include "procedures/commutation/AutoCommData.h"
#include "procedures/commutation/CommutationSettings.h"

#include <map>
#include <memory>
#include <ostream>
#include <vector>

namespace jov::motion::host::AutoComm {

// Reads the samples of a run, compares what it finds with the expected
// configuration, writes its findings into the result and explains each step
// in the report. Analysers keep nothing between runs; both segments of the
// data must hold at least one point.
class IAnalyzer {
public:
    virtual ~IAnalyzer() = default;
    virtual void Analyze(const AutoCommAnalysisData& data, const CommutationSettings& expected,
                         CommutationSettings& result, std::ostream& report) = 0;
};

// Feedback and rotation direction, counts per electrical cycle, pole pairs.
class MotorAnalyzer : public IAnalyzer {
public:
    void Analyze(const AutoCommAnalysisData& data, const CommutationSettings& expected, CommutationSettings& result,
                 std::ostream& report) override;
};

// Hall presence, spacing, the angle of each state, their order and the Hall 1 edges.
class HallsAnalyzer : public IAnalyzer {
public:
    void Analyze(const AutoCommAnalysisData& data, const CommutationSettings& expected, CommutationSettings& result,
                 std::ostream& report) override;
};

// Incremental encoder presence, its index and the counts per revolution.
class IncEncAnalyzer : public IAnalyzer {
public:
    void Analyze(const AutoCommAnalysisData& data, const CommutationSettings& expected, CommutationSettings& result,
                 std::ostream& report) override;
};

// Absolute digital encoder: counts per revolution and the electrical angle at
// encoder zero from the latched positions.
class SerialEncAnalyzer : public IAnalyzer {
public:
    void Analyze(const AutoCommAnalysisData& data, const CommutationSettings& expected, CommutationSettings& result,
                 std::ostream& report) override;
};

// The analysers by kind: 0 Halls, 1 motor, 2 incremental encoder, 3 serial
// encoder; none for any other kind.
inline constexpr int kHallsAnalyzer = 0;
inline constexpr int kMotorAnalyzer = 1;
inline constexpr int kIncrementalEncoderAnalyzer = 2;
inline constexpr int kSerialEncoderAnalyzer = 3;
std::unique_ptr<IAnalyzer> CreateAnalyzer(int kind);

// The mean and deviation of angles on a circle of the given period: of the
// values as they are or shifted by half a period, whichever spreads less.
MeasuredValue WrappedMeanOf(const std::vector<double>& values, double period);

// The sector and offset of the Hall states from their angles. Throws
// AutoCommException (102) with fewer than three states or an invalid first state.
HallAlignment DetermineHallOrder(const std::map<int, MeasuredValue>& hallAngles, bool hallMethod1,
                                 std::ostream& report);

}  // namespace jov::motion::host::AutoComm
