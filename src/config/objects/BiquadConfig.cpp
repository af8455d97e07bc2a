#include "config/objects/BiquadConfig.h"

#include "config/cache/CacheEditor.h"
#include "config/objects/ParameterForms.h"

#include <algorithm>

namespace jov::motion::drive::config::config {

using namespace forms;

namespace {

/// The first protocol version with eight stages, each stage one group, and the first id of
/// that layout (the six-stage layout starts at 0).
constexpr int kEightStageVersion = 10;
constexpr int kEightStageFirstId = 36;
constexpr int kA2Place = 5;

const FixedPointFormat& CoefficientFormat()
{
    return Signed(32, 30);
}

}  // namespace

BiquadConfig::BiquadConfig()
    : ConfigObject({.objectId = kObjectId,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {0, 43},
                    .canOpenIndex = 0x203B,
                    .stored = true})
{
    // Up to protocol index 9: six stages, every coefficient its own group, in id order.
    for (int id = 0; id < kEightStageFirstId; ++id) {
        Add<FixedPoint>(id, {0, kEightStageVersion}, CoefficientFormat(), 0,
                        MakeCoefficientCheck(id % kCoefficientsPerStage));
    }
    // From index 10 on: eight stages, stage k the group k + 1, listed in record order.
    const CoefficientRange eightStages = GetCoefficientRange(kEightStageVersion);
    for (int stage = 0; stage < GetStageCount(kEightStageVersion); ++stage) {
        for (int place : kBiquadCoefficientPlacesInRecordOrder) {
            Add<FixedPoint>(eightStages.IdOf(stage, place), {kEightStageVersion, 43}, CoefficientFormat(), stage + 1,
                            MakeCoefficientCheck(place));
        }
    }
}

int BiquadConfig::GetStageCount(int versionIndex)
{
    return versionIndex < kEightStageVersion ? 6 : 8;
}

BiquadConfig::CoefficientRange BiquadConfig::GetCoefficientRange(int versionIndex)
{
    return {.firstId = versionIndex < kEightStageVersion ? 0 : kEightStageFirstId, .count = kCoefficientsPerStage};
}

std::unique_ptr<ParamValidator<double>> BiquadConfig::MakeCoefficientCheck(int place)
{
    const FixedPointFormat& format = CoefficientFormat();
    const double bound = place == kA2Place ? 1.0 : 2.0;
    return MakeFxPtRange(format.GetResolution() - bound, bound - format.GetResolution(), format);
}

bool ReadBiquadStages(const CacheEditor& editor, int versionIndex, IBiquadStageList& stages)
{
    const auto range = BiquadConfig::GetCoefficientRange(versionIndex);
    const int stageCount = std::min(BiquadConfig::GetStageCount(versionIndex), stages.GetStageCount());
    for (int stage = 0; stage < stageCount; ++stage) {
        if (stages.GetFilterType(stage) == 0) {
            continue;
        }
        BiquadCoefficients read;
        for (int place = 0; place < range.count; ++place) {
            if (!editor.getValue(BiquadConfig::kObjectId, range.IdOf(stage, place),
                                 read.*kBiquadCoefficientsById[place])) {
                return false;
            }
        }
        stages.SetCoefficients(stage, read);
    }
    return true;
}

bool WriteBiquadStage(CacheEditor& editor, int versionIndex, int stage, const BiquadCoefficients& coefficients)
{
    if (stage < 0 || stage >= BiquadConfig::GetStageCount(versionIndex)) {
        return false;
    }
    const auto range = BiquadConfig::GetCoefficientRange(versionIndex);
    for (int place = 0; place < range.count; ++place) {
        if (!editor.setValue(BiquadConfig::kObjectId, range.IdOf(stage, place),
                             coefficients.*kBiquadCoefficientsById[place])) {
            return false;
        }
    }
    return true;
}

}  // namespace jov::motion::drive::config::config
