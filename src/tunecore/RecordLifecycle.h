#pragma once

#include "tunecore/AutoTuneDLL.h"
#include "tunecore/RecordArrays.h"

// Allocation and release of the exported records and the arrays they own.
namespace jov::Simulation::RecordLifecycle {

// Frees every array the record points at, whatever its count says.
void releaseArrays(AutoTuneDLL_TransferFunction& record);
void releaseArrays(AutoTuneDLL_FrequencyRespData& record);
void releaseArrays(AutoTuneDLL_OpenLoopData& record);
void releaseArrays(AutoTuneDLL_ComplexArray& record);
void releaseArrays(AutoTuneDLL_MagPhaseArray& record);
void releaseArrays(AutoTuneDLL_DoubleArray& record);

// Gives the record zeroed arrays of `count` elements; false when memory is
// short (the arrays obtained so far stay in the record for releaseArrays).
bool allocateArrays(AutoTuneDLL_TransferFunction& record, std::uint32_t count);
bool allocateArrays(AutoTuneDLL_FrequencyRespData& record, std::uint32_t count);
bool allocateArrays(AutoTuneDLL_OpenLoopData& record, std::uint32_t count);
bool allocateArrays(AutoTuneDLL_ComplexArray& record, std::uint32_t count);
bool allocateArrays(AutoTuneDLL_MagPhaseArray& record, std::uint32_t count);
bool allocateArrays(AutoTuneDLL_DoubleArray& record, std::uint32_t count);

// A zeroed record with zeroed arrays of `count` elements, or null when memory is short.
template <typename Record>
Record* createWithArrays(std::uint32_t count)
{
    auto* record = new (std::nothrow) Record{};
    if (record == nullptr)
        return nullptr;
    if (!allocateArrays(*record, count)) {
        releaseArrays(*record);
        delete record;
        return nullptr;
    }
    record->count = count;
    return record;
}

template <typename Record>
void destroyWithArrays(Record* record)
{
    if (record == nullptr)
        return;
    releaseArrays(*record);
    delete record;
}

}  // namespace jov::Simulation::RecordLifecycle
