#pragma once

#include <cmath>

namespace jov::motion::host::control {

// A drive that reports no servo period has no loop rate to count in: 0 then.
inline double UsableLoopRate(double rate)
{
    return std::isfinite(rate) && rate > 0 && rate < 1e9 ? rate : 0.0;
}

}  // namespace jov::motion::host::control
