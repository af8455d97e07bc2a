#pragma once

#include "comm/ObjectRequester.h"
#include "config/cache/CacheEditor.h"
#include "config/values/FixedPointFormat.h"
#include "transfer/ClassTransfer.h"

#include <algorithm>

namespace jov::motion::drive::transfer::control {

// The store and load steps the control groups share. A group keeps its member in model copy 0
// (the reference) and copy 1 (the working copy); a value is named by its accessor pair.
//
// Store-if-changed: a value equal in both copies is left alone. Otherwise the working value,
// divided by the scale and quantised with the parameter's format, goes into the cache, to the
// drive when the current ToCache asks for each parameter, and is read back into both copies, so
// that both hold exactly what the cache holds. The result is false only when a drive write
// failed.
class ControlTransfer : public ClassTransfer {
public:
    using ClassTransfer::ClassTransfer;

protected:
    // A value is named by its field in the group's member (the model records are plain structs).
    template <class Member, class Value>
    using Field = Value Member::*;

    template <class Member, class Value>
    bool StoreIfChanged(Member& reference, Member& working, Field<Member, Value> field, int objectId, int parameterId,
                        bool quantize = true)
    {
        if (working.*field == reference.*field)
            return true;
        const double scale = GetScale(objectId, parameterId);
        double raw = static_cast<double>(working.*field) / scale;
        if (const config::FixedPointFormat* format = GetFormat(objectId, parameterId); format != nullptr && quantize)
            raw = format->Quantize(raw);
        return WriteAndReadBack<double>(reference, working, field, objectId, parameterId, raw, scale);
    }

    template <class Member, class Value>
    bool StoreIfChanged16(Member& reference, Member& working, Field<Member, Value> field, int objectId, int parameterId)
    {
        const auto value = static_cast<unsigned short>(working.*field);
        if (value == static_cast<unsigned short>(reference.*field))
            return true;
        return WriteAndReadBack<unsigned short>(reference, working, field, objectId, parameterId, value, 1.0);
    }

    template <class Member, class Value>
    bool StoreIfChanged32(Member& reference, Member& working, Field<Member, Value> field, int objectId, int parameterId)
    {
        if (working.*field == reference.*field)
            return true;
        const double scale = GetScale(objectId, parameterId);
        double raw = static_cast<double>(working.*field) / scale;
        if (const config::FixedPointFormat* format = GetFormat(objectId, parameterId))
            raw = format->Quantize(raw);
        // Truncated towards zero; a negative quotient has no unsigned form and is stored as 0.
        const auto word = raw > 0.0 ? static_cast<unsigned int>(std::min(raw, 4294967295.0)) : 0u;
        return WriteAndReadBack<unsigned int>(reference, working, field, objectId, parameterId, word, scale);
    }

    // Writes a model value that feeds several drive parameters: no quantisation, no read-back,
    // neither copy changes. Sent at once when the current ToCache asks for each parameter.
    bool WriteScaled(int objectId, int parameterId, double value)
    {
        config::CacheEditor* editor = GetCacheEditor();
        if (editor == nullptr ||
            !editor->setValue<double>(objectId, parameterId, value / GetScale(objectId, parameterId)))
            return false;
        if (!WriteEachParameter() || GetRequester() == nullptr)
            return true;
        return GetRequester()->TransferParameter(objectId, parameterId, false, true);
    }

    // The load step: the cached value of type T times the scale; a read that fails leaves the
    // model value as it was.
    template <class T, class Member, class Value>
    void Load(Member& member, Field<Member, Value> field, int objectId, int parameterId)
    {
        config::CacheEditor* editor = GetCacheEditor();
        T cached{};
        if (editor != nullptr && editor->getValue<T>(objectId, parameterId, cached))
            member.*field = static_cast<Value>(static_cast<double>(cached) * GetScale(objectId, parameterId));
    }

private:
    template <class T, class Member, class Value>
    bool WriteAndReadBack(Member& reference, Member& working, Field<Member, Value> field, int objectId, int parameterId,
                          T raw, double scale)
    {
        config::CacheEditor* editor = GetCacheEditor();
        if (editor == nullptr)
            return true;
        editor->setValue<T>(objectId, parameterId, raw);
        const bool ok =
            !WriteEachParameter() || TransferParameter(objectId, parameterId, kDirectionWrite, WaitForDrive());
        T stored{};
        if (editor->getValue<T>(objectId, parameterId, stored)) {
            const auto value = static_cast<Value>(static_cast<double>(stored) * scale);
            reference.*field = value;
            working.*field = value;
        }
        return ok;
    }
};

}  // namespace jov::motion::drive::transfer::control
