#pragma once

namespace jov::setup::qor {

// The titles and axis names of the auto-tune response charts, their series and the rows of their
// legends.
inline constexpr char kStepChartTitle[] = "Step-Response";
inline constexpr char kTimeAxisName[] = "Time (msec)";
inline constexpr char kAmplitudeAxisName[] = "Amplitude";
inline constexpr char kMagnitudeChartTitle[] = "Magnitude Response";
inline constexpr char kFrequencyAxisName[] = "Frequency Hz";
inline constexpr char kMagnitudeAxisName[] = "Magnitude dB";
inline constexpr char kPhaseChartTitle[] = "Phase Response";
inline constexpr char kPhaseAxisName[] = "Phase (60 deg/Div)";
inline constexpr char kModelSeriesName[] = "Model";
inline constexpr char kMeasuredSeriesName[] = "Measured Response";
inline constexpr char kStepInputSeriesName[] = "Step Input";
inline constexpr char kModelResponseLegend[] = "Model Response";
inline constexpr char kActualResponseLegend[] = "Actual Response";

}  // namespace jov::setup::qor
