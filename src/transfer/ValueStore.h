#pragma once

#include "config/cache/CacheEditor.h"
#include "config/values/FixedPointFormat.h"
#include "transfer/ClassTransfer.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace jov::motion::drive::transfer {

// The cached form of a model value already divided by its scale. With a format the value is
// quantised (when asked) and an integer then truncated towards zero; an integer without a format
// is rounded half away from zero. Integers are clamped to their type, so that an out-of-range
// value never wraps round.
template <class T>
T ToCachedValue(double raw, const config::FixedPointFormat* format, bool quantize = true)
{
    if (format != nullptr && quantize)
        raw = format->Quantize(raw);
    if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(raw);
    } else {
        raw = format != nullptr ? std::trunc(raw) : std::round(raw);
        if (std::isnan(raw))
            return T{};
        constexpr auto low = static_cast<double>(std::numeric_limits<T>::lowest());
        constexpr auto high = static_cast<double>(std::numeric_limits<T>::max());
        return static_cast<T>(raw <= low ? low : raw >= high ? high : raw);
    }
}

// The store-if-changed step of one scaled parameter: nothing happens when the working value
// equals the reference value. Otherwise the working value ÷ scale goes into the cache as T, to the
// drive at once when writeEachParameter is set, and the value read back from the cache × scale is
// handed to `assign`, which sets it in both model copies. False when the cache refused the value
// or the drive write failed.
template <class T, class Assign>
bool StoreScaledValue(ClassTransfer& transfer, double working, double reference, int objectId, int parameterId,
                      bool writeEachParameter, bool wait, Assign&& assign, bool quantize = true)
{
    if (working == reference)
        return true;
    config::CacheEditor* editor = transfer.GetCacheEditor();
    if (editor == nullptr)
        return false;
    const double scale = transfer.GetScale(objectId, parameterId);
    const T raw = ToCachedValue<T>(working / scale, transfer.GetFormat(objectId, parameterId), quantize);
    bool ok = editor->setValue<T>(objectId, parameterId, raw);
    if (writeEachParameter)
        ok = transfer.TransferParameter(objectId, parameterId, kDirectionWrite, wait) && ok;
    T stored{};
    if (editor->getValue<T>(objectId, parameterId, stored))
        assign(static_cast<double>(stored) * scale);
    return ok;
}

// The load step of one scaled parameter: the cached T × scale handed to `assign`; a value that
// does not read is left alone.
template <class T, class Assign>
bool LoadScaledValue(ClassTransfer& transfer, int objectId, int parameterId, Assign&& assign)
{
    const config::CacheEditor* editor = transfer.GetCacheEditor();
    T cached{};
    if (editor == nullptr || !editor->getValue<T>(objectId, parameterId, cached))
        return false;
    assign(static_cast<double>(cached) * transfer.GetScale(objectId, parameterId));
    return true;
}

}  // namespace jov::motion::drive::transfer
