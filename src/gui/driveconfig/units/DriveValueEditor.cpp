/*
 * Answers range and resolution questions for drive parameters in model units, converting to
 * display units just for the range it reports.
 */
#include "gui/driveconfig/units/DriveValueEditor.h"

#include "transfer/TransferSet.h"

#include <cmath>
#include <utility>

namespace jov::setup::qor {

// The transfer's own description is asked once the model's answer is zero in all three values. If
// that is zero too, the parameter counts as undefined.
bool DriveValueEditor::ValueInfo(int id, double& step, double& min, double& max)
{
    step = min = max = 0.0;
    auto* transfers = GetTransferSet();
    const int classId = GetParamClassId(id);
    if (transfers == nullptr || classId == kNoClass)
        return false;
    const int index = GetTransferIndex(id);
    transfers->GetModelValueInfo(index, classId, GetParamFieldId(id), step, min, max);
    if (step == 0.0 && min == 0.0 && max == 0.0)
        transfers->GetValueInfo(index, classId, GetParamFieldId(id), step, min, max);
    return step != 0.0 || min != 0.0 || max != 0.0;
}

// With a step of 0.1, 0.26 becomes round(2.6) * 0.1 = 0.3.
double DriveValueEditor::ToResolution(int id, double value)
{
    double step = 0.0;
    double min = 0.0;
    double max = 0.0;
    if (!ValueInfo(id, step, min, max) || step == 0.0 || !std::isfinite(value))
        return value;
    return std::round(value / step) * step;
}

bool DriveValueEditor::getParamRange(int id, double& min, double& max)
{
    double step = 0.0;
    if (!ValueInfo(id, step, min, max))
        return false;
    min = toDisplayUnits(id, min);
    max = toDisplayUnits(id, max);
    // A conversion with a negative factor turns the limits round: -10 and 20 become 10 and -20,
    // returned as -20 to 10.
    if (min > max)
        std::swap(min, max);
    return true;
}

bool DriveValueEditor::validateDoubleRange(int id, double value)
{
    if (GetParamClassId(id) == kNoClass)
        return TransferEditor::validateDoubleRange(id, value);
    double step = 0.0;
    double min = 0.0;
    double max = 0.0;
    ValueInfo(id, step, min, max);
    return checkRangeDouble(id, value, min, max, step);
}

}  // namespace jov::setup::qor
