/*
 * Converts between the exported C records and the internal types. Reading checks the array
 * pointers and throws std::runtime_error on a bad record. Writing allocates replacement arrays
 * before it frees old ones, so running out of memory during allocation leaves the record intact.
 * The count of a record must match its arrays, as it is trusted when they are read.
 */
#include "tunecore/RecordConversion.h"

#include "tunecore/RecordArrays.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace jov::Simulation::RecordConversion {

namespace {

constexpr const char* invalidTransferFunction = "Invalid AutoTuneDLL_TransferFunction object.";
constexpr const char* invalidFrequencyResponse = "Invalid AutoTuneDLL_FrequencyRespData object.";
constexpr const char* invalidOpenLoopData = "Invalid AutoTuneDLL_OpenLoopData object.";

// Below 2^63, so that the conversion to a 64-bit integer is defined.
constexpr double int64Limit = 9.2e18;

std::int64_t sampleTimeNs(double seconds, SampleTimeRule rule)
{
    const double scaled = rule == SampleTimeRule::WholeMicroseconds ? seconds * 1e6 : seconds * 1e9;
    // The whole-microsecond value is multiplied by 1000 below, so its limit is 1000 times smaller
    // to keep that product in range.
    const double limit = rule == SampleTimeRule::WholeMicroseconds ? int64Limit / 1000.0 : int64Limit;
    // The negated comparison also rejects NaN, which would pass a plain >= test.
    if (!(std::abs(scaled) < limit))
        throw std::runtime_error(invalidTransferFunction);
    if (rule == SampleTimeRule::WholeMicroseconds)
        return static_cast<std::int64_t>(scaled) * 1000;
    return std::llround(scaled);
}

Sequence copyOf(const double* values, std::uint32_t count)
{
    return Sequence(values, values + count);
}

// The target must hold at least as many values as the polynomial has, since count limits the zero
// fill but not the copy. {1, 2} with a count of 3 is written as 1, 2, 0.
void copyPadded(const Polynomial& polynomial, double* target, std::uint32_t count)
{
    std::fill(target, target + count, 0.0);
    std::copy(polynomial.coefficients().begin(), polynomial.coefficients().end(), target);
}

}  // namespace

TF::TransferFunction transferFunctionFromRecord(const AutoTuneDLL_TransferFunction* record, SampleTimeRule rule)
{
    if (record == nullptr || record->num == nullptr || record->den == nullptr)
        throw std::runtime_error(invalidTransferFunction);
    // One count serves both arrays, so the shorter polynomial has to be padded with zeros at its
    // high end.
    return TF::TransferFunction(copyOf(record->num, record->count), copyOf(record->den, record->count),
                                sampleTimeNs(record->sampleTime, rule));
}

void writeTransferFunction(const TF::TransferFunction& transferFunction, AutoTuneDLL_TransferFunction* record)
{
    if (record == nullptr)
        throw std::runtime_error(invalidTransferFunction);
    // The longer polynomial sets the common length of both arrays.
    const auto length = static_cast<std::uint32_t>(
        std::max(transferFunction.numerator().size(), transferFunction.denominator().size()));
    // Arrays of the right length are reused, so pointers to them stay valid; otherwise both are
    // replaced.
    if (record->count != length || record->num == nullptr || record->den == nullptr) {
        // Both allocations come before the first replace. If the second one throws, the unique_ptr
        // frees the first and the record keeps its old arrays and count.
        auto num = RecordArrays::allocate<double>(length);
        auto den = RecordArrays::allocate<double>(length);
        RecordArrays::replace(record->num, std::move(num));
        RecordArrays::replace(record->den, std::move(den));
        record->count = length;
    }
    copyPadded(transferFunction.numerator(), record->num, length);
    copyPadded(transferFunction.denominator(), record->den, length);
    record->sampleTime = static_cast<double>(transferFunction.sampleTimeNs()) / 1e9;
}

SystemID::FreqData freqDataFromRecord(const AutoTuneDLL_FrequencyRespData& record)
{
    // Null arrays are valid for an empty record, which gives empty data.
    if (record.count != 0 && (record.freq == nullptr || record.resp == nullptr))
        throw std::runtime_error(invalidFrequencyResponse);
    SystemID::FreqData data;
    data.frequencies = copyOf(record.freq, record.count);
    data.magnitudes.reserve(record.count);
    data.phases.reserve(record.count);
    for (std::uint32_t i = 0; i < record.count; ++i) {
        const Complex value(record.resp[i].re, record.resp[i].im);
        data.magnitudes.push_back(magnitude(value));
        data.phases.push_back(phase(value));
    }
    return data;
}

void writeFreqData(const SystemID::FreqData& data, AutoTuneDLL_FrequencyRespData* record)
{
    if (record == nullptr)
        throw std::runtime_error(invalidFrequencyResponse);
    // The response is rebuilt from the stored data, so values read from a record and written back
    // may differ in the last digits.
    const ComplexSequence response = data.response();
    const auto length = static_cast<std::uint32_t>(response.size());
    auto freq = RecordArrays::allocate<double>(length);
    auto resp = RecordArrays::allocate<AutoTuneDLL_Complex>(length);
    for (std::uint32_t i = 0; i < length; ++i) {
        freq[i] = data.frequencies[i];
        resp[i] = {response[i].real(), response[i].imag()};
    }
    // Unlike the transfer function writer, this replaces the arrays even when the length is
    // unchanged. With no data both pointers become null and the count 0.
    RecordArrays::replace(record->freq, std::move(freq));
    RecordArrays::replace(record->resp, std::move(resp));
    record->count = length;
}

void writeSequence(const Sequence& values, AutoTuneDLL_DoubleArray& record)
{
    const auto length = static_cast<std::uint32_t>(values.size());
    // Empty values with a null array also come through here; the array stays null and the copy
    // below does nothing.
    if (record.count != length || record.data == nullptr) {
        RecordArrays::replace(record.data, RecordArrays::allocate<double>(length));
        record.count = length;
    }
    std::copy(values.begin(), values.end(), record.data);
}

OpenLoopSeries openLoopSeriesFromRecord(const AutoTuneDLL_OpenLoopData& record)
{
    if (record.count != 0 && (record.time == nullptr || record.input == nullptr || record.output == nullptr))
        throw std::runtime_error(invalidOpenLoopData);
    return {SequenceView(record.time, record.count), SequenceView(record.input, record.count),
            SequenceView(record.output, record.count)};
}

SteppedSineTable steppedSineTable(const AutoTuneDLL_OpenLoopData* const* records, std::uint32_t count)
{
    SteppedSineTable table;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Null entries are skipped rather than refused, so the table can have fewer entries than
        // count.
        if (records[i] == nullptr)
            continue;
        // A NaN key would break the table's ordering.
        if (std::isnan(records[i]->frequency))
            throw std::runtime_error(invalidOpenLoopData);
        // The first record of a frequency wins, by exact comparison. Frequencies 10, 20, 10 give
        // two entries, and the arrays of the third record are not even checked.
        if (!table.contains(records[i]->frequency))
            table.emplace(records[i]->frequency, openLoopSeriesFromRecord(*records[i]));
    }
    return table;
}

}  // namespace jov::Simulation::RecordConversion
