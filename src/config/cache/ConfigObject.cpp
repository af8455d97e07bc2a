#include "config/cache/ConfigObject.h"

#include <algorithm>

namespace jov::motion::drive::config {

bool ConfigObject::isSupported(int versionIndex, const TargetVariantList& driveVariants) const
{
    if (!Version::isSupported(versionIndex, driveVariants)) {
        return false;
    }
    return std::any_of(parameters_.begin(), parameters_.end(),
                       [&](const auto& p) { return p->isSupported(versionIndex, driveVariants); });
}

int ConfigObject::FirstExchangeParameter(bool /*read*/) const
{
    return 1;
}

bool ConfigObject::IsParameterActive(int /*parameterId*/, const CacheEditor& /*editor*/) const
{
    return true;
}

void ConfigObject::AddParameterTargetVariant(std::initializer_list<int> parameterIds, int target, int variant)
{
    for (const auto& parameter : parameters_) {
        if (std::find(parameterIds.begin(), parameterIds.end(), parameter->GetParameterId()) != parameterIds.end()) {
            parameter->AddTargetVariant(target, variant);
        }
    }
}

void ConfigObject::AddTargetVariantToEachParameter(int target, int variant)
{
    for (const auto& parameter : parameters_) {
        parameter->AddTargetVariant(target, variant);
    }
}

}  // namespace jov::motion::drive::config
