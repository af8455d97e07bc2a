/*
 * Maps each record type to the arrays it owns, through one release overload and one allocate
 * overload per type. Both hand the same pointer fields to a shared variadic helper, so a new array
 * field has to be added to both overloads or it would be left unallocated or never freed.
 */
#include "tunecore/RecordLifecycle.h"

namespace jov::Simulation::RecordLifecycle {

namespace {

// Tries every array even after one has failed, so each pointer is overwritten with a result and
// can go to releaseAll. Earlier pointers are not freed here; the record must not own arrays yet.
template <typename... T>
bool allocateAll(std::uint32_t count, T*&... arrays)
{
    ((arrays = RecordArrays::tryAllocate<T>(count)), ...);
    // With a count of zero, null pointers do not mean failure.
    return count == 0 || ((arrays != nullptr) && ...);
}

template <typename... T>
void releaseAll(T*&... arrays)
{
    (RecordArrays::release(arrays), ...);
}

}  // namespace

void releaseArrays(AutoTuneDLL_TransferFunction& record)
{
    releaseAll(record.num, record.den);
}
void releaseArrays(AutoTuneDLL_FrequencyRespData& record)
{
    releaseAll(record.freq, record.resp);
}
void releaseArrays(AutoTuneDLL_OpenLoopData& record)
{
    releaseAll(record.time, record.input, record.output);
}
void releaseArrays(AutoTuneDLL_ComplexArray& record)
{
    releaseAll(record.data);
}
void releaseArrays(AutoTuneDLL_MagPhaseArray& record)
{
    releaseAll(record.data);
}
void releaseArrays(AutoTuneDLL_DoubleArray& record)
{
    releaseAll(record.data);
}

bool allocateArrays(AutoTuneDLL_TransferFunction& record, std::uint32_t count)
{
    return allocateAll(count, record.num, record.den);
}

bool allocateArrays(AutoTuneDLL_FrequencyRespData& record, std::uint32_t count)
{
    return allocateAll(count, record.freq, record.resp);
}

bool allocateArrays(AutoTuneDLL_OpenLoopData& record, std::uint32_t count)
{
    return allocateAll(count, record.time, record.input, record.output);
}

bool allocateArrays(AutoTuneDLL_ComplexArray& record, std::uint32_t count)
{
    return allocateAll(count, record.data);
}

bool allocateArrays(AutoTuneDLL_MagPhaseArray& record, std::uint32_t count)
{
    return allocateAll(count, record.data);
}

bool allocateArrays(AutoTuneDLL_DoubleArray& record, std::uint32_t count)
{
    return allocateAll(count, record.data);
}

}  // namespace jov::Simulation::RecordLifecycle
