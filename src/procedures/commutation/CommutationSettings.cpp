/*
 * Works out a measured ratio: means 8200 and 2000 with deviations 82 and 20 give 4.1, rounded to 4
 * unless fractional, with a relative deviation of about 0.0141.
 */
#include "procedures/commutation/CommutationSettings.h"

#include <cmath>

namespace jov::motion::host::AutoComm {

MeasuredValue MeasuredRatio::evaluate() const
{
    if (numeratorMean == 0 || denominatorMean == 0)
        return {};
    const double ratio = numeratorMean / denominatorMean;
    const double relative = std::sqrt(std::pow(numeratorDeviation / numeratorMean, 2) +
                                      std::pow(denominatorDeviation / denominatorMean, 2));
    return {fractional ? ratio : std::round(ratio), relative};
}

}  // namespace jov::motion::host::AutoComm
