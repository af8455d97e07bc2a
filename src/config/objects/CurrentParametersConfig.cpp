#include "config/objects/CurrentParametersConfig.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigVersion.h"
#include "config/objects/BiquadConfig.h"
#include "config/objects/ParameterForms.h"

namespace jov::motion::drive::config::config {

using namespace forms;

namespace {

constexpr int kCustomerHardware = 1;
constexpr int kGeneralHardware = 0;
constexpr int kRedundantCurrentSensing = 0;

/// The prototype of the first of the two objects that the version has.
const CurrentParametersConfig* FindEither(const ConfigVersion& version, int preferredId, int otherId)
{
    for (int objectId : {preferredId, otherId}) {
        if (const ObjectVersion* object = version.FindObjectVersion(objectId)) {
            return dynamic_cast<const CurrentParametersConfig*>(&object->GetObject());
        }
    }
    return nullptr;
}

bool IsSupportedBy(const CurrentParametersConfig& object, const CacheEditor& editor)
{
    const ConfigVersion& version = editor.GetConfigVersion();
    return object.isSupported(version.GetProtocolIndex(), version.GetTargetVariants());
}

}  // namespace

CurrentParametersConfig::CurrentParametersConfig(int objectId, VersionRange versions, int canOpenIndex)
    : ConfigObject({.objectId = objectId,
                    .access = ObjectAccess::ReadWrite,
                    .versions = versions,
                    .canOpenIndex = canOpenIndex,
                    .stored = true})
{
    const FixedPointFormat& coefficient = Signed(32, 30);
    // The customer's primary-current object has its values travel one by one.
    const int groupKey = objectId == CurrentParametersConfig_Orvane_0x2030::kObjectId ? 0 : 1;
    for (int place : kBiquadCoefficientPlacesInRecordOrder) {
        Add<FixedPoint>(kFirstCoefficientId + place, versions, coefficient, groupKey,
                        BiquadConfig::MakeCoefficientCheck(place));
    }
    Add<FixedPoint>(kStageWrittenId, versions, coefficient, groupKey);
}

void CurrentParametersConfig::AddTargetVariantEverywhere(int target, int variant)
{
    AddTargetVariant(target, variant);
    AddTargetVariantToEachParameter(target, variant);
}

CurrentParametersConfig_ActualMotor::CurrentParametersConfig_ActualMotor()
    : CurrentParametersConfig(kObjectId, {12, 43}, 0x2110)
{
    AddTargetVariantEverywhere(kTargetHardware, kGeneralHardware);
}

CurrentParametersConfig_Orvane_0x2030::CurrentParametersConfig_Orvane_0x2030()
    : CurrentParametersConfig(kObjectId, {2, 43}, 0x2030)
{
    AddTargetVariantEverywhere(kTargetHardware, kCustomerHardware);
}

CurrentParametersConfig_RedundantCurrent::CurrentParametersConfig_RedundantCurrent(int objectId, VersionRange versions)
    : CurrentParametersConfig(objectId, versions, 0x20B2)
{
    AddTargetVariantEverywhere(kTargetFeature, kRedundantCurrentSensing);
}

CurrentParametersConfig_RedundantCurrent_General::CurrentParametersConfig_RedundantCurrent_General()
    : CurrentParametersConfig_RedundantCurrent(kObjectId, {29, 43})
{
    AddTargetVariantEverywhere(kTargetHardware, kGeneralHardware);
}

CurrentParametersConfig_RedundantCurrent_Orvane::CurrentParametersConfig_RedundantCurrent_Orvane()
    : CurrentParametersConfig_RedundantCurrent(kObjectId, {3, 43})
{
    AddTargetVariantEverywhere(kTargetHardware, kCustomerHardware);
}

const CurrentParametersConfig* GetCurrentParametersOf(const ConfigVersion& version)
{
    return FindEither(version, CurrentParametersConfig_ActualMotor::kObjectId,
                      CurrentParametersConfig_Orvane_0x2030::kObjectId);
}

const CurrentParametersConfig* GetRedundantCurrentParametersOf(const ConfigVersion& version)
{
    return FindEither(version, CurrentParametersConfig_RedundantCurrent_General::kObjectId,
                      CurrentParametersConfig_RedundantCurrent_Orvane::kObjectId);
}

bool ReadFilterStage(const CurrentParametersConfig& object, const CacheEditor& editor, BiquadCoefficients& stage)
{
    if (!IsSupportedBy(object, editor)) {
        return false;
    }
    for (int place : kBiquadCoefficientPlacesInRecordOrder) {
        if (!editor.getValue(object.GetObjectId(), CurrentParametersConfig::kFirstCoefficientId + place,
                             stage.*kBiquadCoefficientsById[place])) {
            return false;
        }
    }
    return true;
}

bool WriteFilterStage(const CurrentParametersConfig& object, CacheEditor& editor, const BiquadCoefficients& stage)
{
    if (!IsSupportedBy(object, editor)) {
        return false;
    }
    for (int place : kBiquadCoefficientPlacesInRecordOrder) {
        if (!editor.setValue(object.GetObjectId(), CurrentParametersConfig::kFirstCoefficientId + place,
                             stage.*kBiquadCoefficientsById[place])) {
            return false;
        }
    }
    return editor.setValue(object.GetObjectId(), CurrentParametersConfig::kStageWrittenId, 1.0);
}

bool ReadCurrentFilterStage(const CacheEditor& editor, BiquadCoefficients& stage)
{
    const CurrentParametersConfig* object = GetCurrentParametersOf(editor.GetConfigVersion());
    return object != nullptr && ReadFilterStage(*object, editor, stage);
}

bool WriteCurrentFilterStage(CacheEditor& editor, const BiquadCoefficients& stage)
{
    const CurrentParametersConfig* object = GetCurrentParametersOf(editor.GetConfigVersion());
    return object != nullptr && WriteFilterStage(*object, editor, stage);
}

bool ReadRedundantCurrentFilterStage(const CacheEditor& editor, BiquadCoefficients& stage)
{
    const CurrentParametersConfig* object = GetRedundantCurrentParametersOf(editor.GetConfigVersion());
    return object != nullptr && ReadFilterStage(*object, editor, stage);
}

bool WriteRedundantCurrentFilterStage(CacheEditor& editor, const BiquadCoefficients& stage)
{
    const CurrentParametersConfig* object = GetRedundantCurrentParametersOf(editor.GetConfigVersion());
    return object != nullptr && WriteFilterStage(*object, editor, stage);
}

}  // namespace jov::motion::drive::config::config
