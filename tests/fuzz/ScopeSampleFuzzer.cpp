// Scope samples as the drive's buffer holds them: every signal decodes any
// bytes, and the bits, copies and computed values of a record hold up.
#include "daq/DataAcquisitionException.h"
#include "daq/signals/SignalCatalogue.h"
#include "daq/signals/SignalFactory.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

using namespace jov::motion::host::DataAcquisition;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Each record entry: a signal id (2 bytes) and a 4-byte sample.
    constexpr std::size_t kEntry = 6;
    SignalScaling scaling;
    std::vector<SignalPtr> record;
    for (std::size_t at = 0; at + kEntry <= size && record.size() < 16; at += kEntry) {
        const int id = (data[at] | (data[at + 1] << 8)) % 1200;
        if (!IsSupportedSignal(id, false))
            continue;
        try {
            SignalPtr signal = CreateSignalFromData(id, data + at + 2, scaling);
            if (!signal)
                continue;
            (void)signal->GetValue();
            (void)signal->GetRawBytes();
            signal->SetRawValue(signal->GetRaw());
            record.push_back(std::move(signal));
        } catch (const DataAcquisitionException&) {
        } catch (const std::out_of_range&) {}
    }
    std::vector<const ISignal*> refs;
    for (const SignalPtr& signal : record)
        refs.push_back(signal.get());
    for (const int id : {1027, 1091, 1106, 1057, 1058, 58}) {
        try {
            (void)DeriveSignal(id, refs, scaling)->GetValue();
        } catch (const DataAcquisitionException&) {}
    }
    return 0;
}
