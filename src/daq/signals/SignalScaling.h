#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace jov::motion::host::DataAcquisition {

// The drive-dependent factors that turn raw samples into physical values. The
// acquisition object refreshes one from the connected drive; every signal
// copies what it needs when it is made and does not see later changes.
struct SignalScaling {
    double currentFullScale = 50.0;        // A
    double busVoltageFullScale = 63.0;     // V
    double analogInputFullScale = 10.0;    // V
    double velocityLoopRate = 10000.0;     // Hz
    double outputVoltageFullScale = 24.0;  // V
    double currentMonitorGain = 1.0;
    // What the command source carries: 0 current, 1 velocity, 2 position.
    std::int32_t loopMode = 0;
    // Per biquad stage, the kind of quantity it filters (see BiQuadSignal).
    std::array<std::int32_t, 8> biquadInputKinds{};
    double positionCountsPerUnit = 1.0;
    std::string positionUnitName = "Cts";
    double velocityCountsPerUnit = 1.0;
    std::string velocityUnitName = "CtsPerSec";
};

}  // namespace jov::motion::host::DataAcquisition
