#pragma once

#include "model/DriveModel.h"
#include "transfer/control/ControlTransfer.h"

#include <cmath>
#include <limits>

namespace jov::motion::drive::transfer::status {

// The store steps the status groups share beyond the control groups' ones: scaled 16-bit words,
// signed 32-bit positions, and paired bounds written in an order that keeps the drive's pair
// valid after each write.
class IndicationTransfer : public control::ControlTransfer {
public:
    using ControlTransfer::ControlTransfer;

protected:
    // The size of one count of a drive-level source in the selected copy: the scale of its
    // calibration, or 0 while it has none.
    double CountSize(int source) const
    {
        const model::DriveModel& drive = GetSelectedModel();
        return drive.GetSourceCalibration(source, model::DriveModel::kDriveLevel) != nullptr
                   ? drive.GetSourceScale(source, model::DriveModel::kDriveLevel)
                   : 0.0;
    }

    // The factor that brings values read with counts of size `from` to counts of size `to`
    // (sizes as CountSize gives them). Between two calibrated feedbacks the values are speeds and
    // distances and stay what they are, the drive's counts following them; where either feedback
    // has no calibration there is no speed or distance to keep, and the drive's counts stay.
    static double CountRatio(double from, double to)
    {
        if (from == to || (from > 0.0 && to > 0.0))
            return 1.0;
        return (to > 0.0 ? to : 1.0) / (from > 0.0 ? from : 1.0);
    }

    // Rounds half away from zero, or quantises with the format and truncates, then saturates into T.
    template <class T>
    T RawOf(double value, int objectId, int parameterId)
    {
        double raw = value / GetScale(objectId, parameterId);
        if (const config::FixedPointFormat* format = GetFormat(objectId, parameterId))
            raw = std::trunc(format->Quantize(raw));
        else
            raw = std::round(raw);
        if (!std::isfinite(raw))
            return T{};
        constexpr double low = static_cast<double>(std::numeric_limits<T>::min());
        constexpr double high = static_cast<double>(std::numeric_limits<T>::max());
        return static_cast<T>(std::clamp(raw, low, high));
    }

    // Store-if-changed of a value kept as a raw word of type T (unsigned short, int): the value
    // over the scale as a whole number, to the drive when each parameter is asked for, read back
    // times the scale into both copies.
    template <class T, class Member, class Value>
    bool StoreIfChangedWord(Member& reference, Member& working, Field<Member, Value> field, int objectId,
                            int parameterId)
    {
        if (working.*field == reference.*field)
            return true;
        config::CacheEditor* editor = GetCacheEditor();
        if (editor == nullptr)
            return true;
        editor->setValue<T>(objectId, parameterId,
                            RawOf<T>(static_cast<double>(working.*field), objectId, parameterId));
        const bool ok =
            !WriteEachParameter() || TransferParameter(objectId, parameterId, kDirectionWrite, WaitForDrive());
        T stored{};
        if (editor->getValue<T>(objectId, parameterId, stored)) {
            const auto value = static_cast<Value>(static_cast<double>(stored) * GetScale(objectId, parameterId));
            reference.*field = value;
            working.*field = value;
        }
        return ok;
    }

    // Two stores in the order asked for; both always run.
    template <class First, class Second>
    static bool InOrder(bool firstFirst, First&& first, Second&& second)
    {
        if (firstFirst) {
            const bool a = first();
            return second() && a;
        }
        const bool b = second();
        return first() && b;
    }
};

}  // namespace jov::motion::drive::transfer::status
