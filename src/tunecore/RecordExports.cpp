// The exported create and destroy functions of the records.
#include "tunecore/AutoTuneDLL.h"
#include "tunecore/LastError.h"
#include "tunecore/RecordLifecycle.h"

namespace {

using namespace jov::Simulation;

// Reports a failed allocation without throwing: the bad_alloc is built only to borrow its message
// for LastError. The returned 1 is passed on unchanged by both create overloads.
int32_t outOfMemory()
{
    LastError::set(std::bad_alloc().what());
    return 1;
}

// Creates a record together with its arrays. The result is 0 on success, 1 when memory is short
// and 2 when the arguments are refused. The caller's pointer must be null on entry, because a
// non-null one is taken for a record still in use, and overwriting it would lose that record.
template <typename Record>
int32_t create(Record** out, std::uint32_t count)
{
    if (out == nullptr || *out != nullptr)
        return 2;
    // Null covers a failure of the record as well as of its arrays; createWithArrays has then
    // already freed whatever it obtained. The caller's pointer is written only after success, so
    // it stays null on failure.
    Record* record = RecordLifecycle::createWithArrays<Record>(count);
    if (record == nullptr)
        return outOfMemory();
    *out = record;
    return 0;
}

// The overload for records without arrays, with the same result codes and the same demand for a
// null pointer on entry.
template <typename Record>
int32_t create(Record** out)
{
    if (out == nullptr || *out != nullptr)
        return 2;
    // The nothrow form turns a shortage of memory into a null pointer, so that no bad_alloc leaves
    // through the exported C functions. The empty braces value-initialize the record.
    auto* record = new (std::nothrow) Record{};
    if (record == nullptr)
        return outOfMemory();
    *out = record;
    return 0;
}

}  // namespace

// Each record gets its create and destroy pair; records with arrays take the
// element count of their arrays.
#define TUNECORE_RECORD_WITH_ARRAYS(Name, Record)                                                                      \
    int32_t AutoTuneDLL_Create##Name(Record** record, uint32_t count)                                                  \
    {                                                                                                                  \
        return create(record, count);                                                                                  \
    }                                                                                                                  \
    void AutoTuneDLL_Destroy##Name(Record* record)                                                                     \
    {                                                                                                                  \
        RecordLifecycle::destroyWithArrays(record);                                                                    \
    }

// Only for records that own no arrays, since a plain delete would leave those arrays allocated.
// Deleting null does nothing. The pointer comes in by value, so the caller's variable keeps its
// old value and must be set to null before it is passed to a create function again.
#define TUNECORE_PLAIN_RECORD(Name, Record)                                                                            \
    int32_t AutoTuneDLL_Create##Name(Record** record)                                                                  \
    {                                                                                                                  \
        return create(record);                                                                                         \
    }                                                                                                                  \
    void AutoTuneDLL_Destroy##Name(Record* record)                                                                     \
    {                                                                                                                  \
        delete record;                                                                                                 \
    }

extern "C" {

// Expands to AutoTuneDLL_CreateTransferFunction and AutoTuneDLL_DestroyTransferFunction. A record
// type listed with this macro needs its own allocateArrays and releaseArrays overloads and a count
// field.
TUNECORE_RECORD_WITH_ARRAYS(TransferFunction, AutoTuneDLL_TransferFunction)
TUNECORE_RECORD_WITH_ARRAYS(FrequencyRespData, AutoTuneDLL_FrequencyRespData)
TUNECORE_RECORD_WITH_ARRAYS(OpenLoopData, AutoTuneDLL_OpenLoopData)
TUNECORE_RECORD_WITH_ARRAYS(ComplexArray, AutoTuneDLL_ComplexArray)
TUNECORE_RECORD_WITH_ARRAYS(MagPhaseArray, AutoTuneDLL_MagPhaseArray)
TUNECORE_RECORD_WITH_ARRAYS(DoubleArray, AutoTuneDLL_DoubleArray)
TUNECORE_PLAIN_RECORD(CurrentLoopGains, AutoTuneDLL_CurrentLoopGains)
TUNECORE_PLAIN_RECORD(VelocityLoopGains, AutoTuneDLL_VelocityLoopGains)
TUNECORE_PLAIN_RECORD(PositionLoopGains, AutoTuneDLL_PositionLoopGains)
TUNECORE_PLAIN_RECORD(CurrentLoopID, AutoTuneDLL_CurrentLoopID)
TUNECORE_PLAIN_RECORD(VelocityLoopID, AutoTuneDLL_VelocityLoopID)
TUNECORE_PLAIN_RECORD(PositionLoopID, AutoTuneDLL_PositionLoopID)

}  // extern "C"
