/*
 * Builds filled C records for tests and ties each to its matching destroy function, so the record
 * and its arrays are freed together at the end of scope. Each factory sizes the arrays from its
 * vectors, copies the values in and then hands over ownership; lastError fetches the library's
 * error text as a string.
 */
#pragma once

// Records of the exported interface held by the tests, created and destroyed
// through the library's own functions.
#include "tunecore/AutoTuneDLL.h"

#include <complex>
#include <memory>
#include <string>
#include <vector>

namespace tunecore_test {

// The deleter is a function pointer stored in the handle, so every handle must be given one when
// it is made.
template <typename Record>
using Handle = std::unique_ptr<Record, void (*)(Record*)>;

inline Handle<AutoTuneDLL_TransferFunction> transferFunction(const std::vector<double>& num,
                                                             const std::vector<double>& den, double sampleTime)
{
    AutoTuneDLL_TransferFunction* record = nullptr;
    // The longer polynomial sets the count, and the shorter one keeps the zeros from creation in
    // its high powers: {1} over {-0.5, 1} stores the numerator as {1, 0}.
    const auto count = static_cast<uint32_t>(std::max(num.size(), den.size()));
    AutoTuneDLL_CreateTransferFunction(&record, count);
    std::copy(num.begin(), num.end(), record->num);
    std::copy(den.begin(), den.end(), record->den);
    record->sampleTime = sampleTime;
    return {record, AutoTuneDLL_DestroyTransferFunction};
}

// With the default count the record has no arrays.
inline Handle<AutoTuneDLL_TransferFunction> transferFunction(uint32_t count = 0)
{
    AutoTuneDLL_TransferFunction* record = nullptr;
    AutoTuneDLL_CreateTransferFunction(&record, count);
    return {record, AutoTuneDLL_DestroyTransferFunction};
}

inline Handle<AutoTuneDLL_FrequencyRespData> frequencyResponse(const std::vector<double>& freq = {},
                                                               const std::vector<std::complex<double>>& resp = {})
{
    AutoTuneDLL_FrequencyRespData* record = nullptr;
    AutoTuneDLL_CreateFrequencyRespData(&record, static_cast<uint32_t>(freq.size()));
    // The frequencies set the length, so resp needs at least as many entries; extra ones are
    // ignored.
    for (std::size_t i = 0; i < freq.size(); ++i) {
        record->freq[i] = freq[i];
        record->resp[i] = {resp[i].real(), resp[i].imag()};
    }
    return {record, AutoTuneDLL_DestroyFrequencyRespData};
}

inline Handle<AutoTuneDLL_OpenLoopData> openLoopData(double frequency, const std::vector<double>& time,
                                                     const std::vector<double>& input,
                                                     const std::vector<double>& output)
{
    AutoTuneDLL_OpenLoopData* record = nullptr;
    // The time vector sizes all three arrays, so input and output must not be longer than it.
    AutoTuneDLL_CreateOpenLoopData(&record, static_cast<uint32_t>(time.size()));
    record->frequency = frequency;
    std::copy(time.begin(), time.end(), record->time);
    std::copy(input.begin(), input.end(), record->input);
    std::copy(output.begin(), output.end(), record->output);
    return {record, AutoTuneDLL_DestroyOpenLoopData};
}

inline std::string lastError()
{
    char buffer[512] = {};
    // The size passed is one less than the zeroed buffer, so the last character stays 0 and the
    // text is terminated even when it fills the rest.
    AutoTuneDLL_GetLastError(buffer, sizeof buffer - 1);
    return buffer;
}

}  // namespace tunecore_test
