/*
 * Finds the shortest text that still stands for a value kept in steps, trying one significant
 * digit first and then more.
 */
#include "gui/motor/SteppedValues.h"

#include "framework/NumberFormatter.h"
#include "transfer/TransferSet.h"

#include <cmath>

namespace jov::setup::qor {

double KeptStep(motion::drive::transfer::TransferSet* transfers, int transferIndex, int object, int field)
{
    if (transfers == nullptr)
        return 0.0;
    double step = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    transfers->GetValueInfo(transferIndex, object, field, step, minimum, maximum);
    return std::fabs(step);
}

std::optional<QString> SteppedText(double value, double step, int digits, const char* format)
{
    // Negating the comparison also turns away a NaN step.
    if (!(step > 0.0) || value == 0.0)
        return std::nullopt;
    // With 0.8999023 and a step of 0.001, one digit gives 0.9, off by 0.0000977 and so under the
    // 0.0005 limit.
    for (int shown = 1; shown < digits; ++shown) {
        const double shorter = mfcext::mvc::RoundToSignificant(value, shown);
        if (std::fabs(shorter - value) < step / 2) {
            QString text = QString::asprintf(format, shorter).trimmed();
            mfcext::mvc::FormatTrimZeros(text);
            return text;
        }
    }
    return std::nullopt;
}

}  // namespace jov::setup::qor
