#pragma once

#include "daq/data/IDataFile.h"
#include "procedures/commutation/AutoCommData.h"
#include "procedures/commutation/CommutationSettings.h"

#include <cstddef>
#include <ostream>
#include <vector>

// Turns the samples of an automatic-commutation run into a measured
// CommutationSettings record: time base, unwrapped angle and its velocity,
// the split at the reversal of the motion and the angles measured by the
// feedback counts; then the feedback analysers fill the record and explain
// their findings in the report.

namespace jov::motion::host::AutoComm {

// Scope signals a run records.
inline constexpr int kCumulativeCommutationPosition = 2;
inline constexpr int kHallState = 5;
inline constexpr int kRotorAngle = 9;
inline constexpr int kCapturedCommutationPosition = 3;
inline constexpr int kPositionMeasured = 58;

// The sample period from the first two time stamps (ms), allowing for the
// drive's time base wrapping once between them.
double SamplePeriodMs(double first, double second);

// Points of every record of the files in order, with Time and the captured
// signals set. Throws AutoCommException (2) when the first record lacks one
// of the five signals.
std::vector<AutoCommDataPoint> PointsFromFiles(const std::vector<DataAcquisition::DataFilePtr>& files,
                                               double& periodMs);

// AbsRotorAngle: the commanded angle unwrapped over whole turns.
void UnwrapAngles(std::vector<AutoCommDataPoint>& points);
// CalculatedRotorAngularVelocity by finite differences (degrees per ms).
void DeriveVelocity(std::vector<AutoCommDataPoint>& points, double periodMs);
// Where the motion reverses: the first sign change of the velocity in the
// middle fifth of the points, else the start of that fifth.
std::size_t SplitIndex(const std::vector<AutoCommDataPoint>& points);
// MeasuredRotorAngle and MeasuredAbsRotorAngle of both segments from the
// counts per electrical cycle the result holds.
void MeasureAngles(AutoCommAnalysisData& data, const CommutationSettings& result);

// The whole analysis on prepared points (Time and captured signals set).
// Throws AutoCommException: 2 for expected settings that name no feedback, 102
// when no feedback device was found or the Hall order cannot be determined.
CommutationSettings AnalyzeAutoCommPoints(std::vector<AutoCommDataPoint> points, double periodMs,
                                          const CommutationSettings& expected, std::vector<double> positiveSamples,
                                          std::vector<double> negativeSamples, std::ostream& report);

CommutationSettings AnalyzeAutoComm(const std::vector<DataAcquisition::DataFilePtr>& files,
                                    const CommutationSettings& expected, std::vector<double> positiveSamples,
                                    std::vector<double> negativeSamples, std::ostream& report);

}  // namespace jov::motion::host::AutoComm
