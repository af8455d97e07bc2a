#pragma once

#include "tunecore/LastError.h"

#include <cstdint>
#include <exception>
#include <string_view>

// The frame around every computing function of the exported interface: a
// failure inside the computation becomes result 1 with its text as the last
// error, so that no exception crosses the C boundary.
namespace jov::Simulation::CallFrame {

template <typename Work>
std::int32_t run(Work&& work) noexcept
{
    try {
        work();
        return 0;
    } catch (const std::exception& error) {
        LastError::set(error.what());
    } catch (...) {
        LastError::set("Unknown failure.");
    }
    return 1;
}

// Refuses arguments that cannot be computed on (result 2), saying why.
inline std::int32_t refuse(std::string_view reason) noexcept
{
    try {
        LastError::set(reason);
    } catch (...) {
    }
    return 2;
}

} // namespace jov::Simulation::CallFrame
