#pragma once

#include "tunecore/AutoTuneDLL.h"
#include "tunecore/CaptureFile.h"
#include "tunecore/DebugSettings.h"
#include "tunecore/LastError.h"

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string_view>

// The frame around every computing function of the exported interface: in
// debug mode the call's inputs are captured first; a failure inside the
// computation becomes result 1 with its text as the last error (and, outside
// debug mode, a capture when the debug directory exists), so that no
// exception crosses the C boundary.
namespace jov::Simulation::CallFrame {

// `describe` gives the capture record of the call's inputs (pointing at the
// caller's records); `work` converts, computes and writes the outputs.
template <typename Describe, typename Work>
std::int32_t run(Describe&& describe, Work&& work) noexcept
{
    const bool debugMode = DebugSettings::mode();
    try {
        if (debugMode)
            CaptureFile::write(DebugSettings::directory(), describe());
        work();
        return 0;
    } catch (const std::exception& error) {
        // Keeping the text may fail itself (no memory); the result code still reports the failure.
        try {
            LastError::set(error.what());
        } catch (...) {}
    } catch (...) {
        // Anything else thrown inside becomes result 1 too: nothing may cross the C face.
        try {
            LastError::set("Unknown failure.");
        } catch (...) {}
    }
    if (!debugMode) {
        // A failing call leaves its inputs on disk for replay; a failure of
        // that capture must not hide the call's own.
        try {
            const std::filesystem::path directory = DebugSettings::directory();
            std::error_code error;
            if (!directory.empty() && std::filesystem::is_directory(directory, error))
                CaptureFile::write(directory, describe());
        } catch (...) {}
    }
    return 1;
}

// The capture record of a call of `type` on the record `first` (slot 1) and
// the given numbers, which fill slots 3, 4, 5, 6 and 7 in turn.
inline AutoTuneDLL_InputData capture(AutoTuneDLL_InputDataType type, void* first = nullptr,
                                     std::initializer_list<double> numbers = {})
{
    AutoTuneDLL_InputData data{};
    data.type = static_cast<std::uint16_t>(type);
    data.slot1 = first;
    double* const slots[] = {&data.slot3, &data.slot4, &data.slot5, &data.slot6, &data.slot7};
    std::size_t index = 0;
    for (double number : numbers)
        *slots[index++] = number;
    return data;
}

// Refuses arguments that cannot be computed on (result 2), saying why.
inline std::int32_t refuse(std::string_view reason) noexcept
{
    // On the C face: a failure to keep the text must not throw; result 2 still says it.
    try {
        LastError::set(reason);
    } catch (...) {}
    return 2;
}

}  // namespace jov::Simulation::CallFrame
