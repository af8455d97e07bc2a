#pragma once

#include "config/cache/ConfigObject.h"
#include "config/objects/BiquadCoefficients.h"
#include "config/objects/IBiquadStageList.h"

#include <memory>

namespace jov::motion::drive::config {
class CacheEditor;
}

namespace jov::motion::drive::config::config {

/// The coefficients of the drive's cascade of biquad filter stages, fixed point with 30 fraction
/// bits. Up to protocol index 9: six stages of six separately addressed coefficients (ids 0 to
/// 35). From index 10 on: eight stages (ids 36 to 83), each stage's coefficients one group.
///
/// Within a stage the ids run gain, B0, B1, B2, A1, A2; from index 10 on the parameters are listed
/// (and laid out) in the order gain, A1, A2, B0, B1, B2.
class BiquadConfig : public ConfigObject {
public:
    static constexpr int kObjectId = 93;
    static constexpr int kCoefficientsPerStage = 6;

    /// The parameter ids of a protocol version's stages: stage s (from 0), coefficient j (0 gain,
    /// 1 B0, 2 B1, 3 B2, 4 A1, 5 A2) has the id firstId + count * s + j.
    struct CoefficientRange {
        int firstId = 0;
        int count = kCoefficientsPerStage;

        int IdOf(int stage, int place) const { return firstId + count * stage + place; }
    };

    BiquadConfig();

    /// 6 below protocol index 10, else 8.
    static int GetStageCount(int versionIndex);
    static CoefficientRange GetCoefficientRange(int versionIndex);

    /// The check of the coefficient at place j of a stage (see CoefficientRange): an A2 keeps within
    /// (-1, 1), the others within (-2, 2), each bound one step of the coefficient format inside.
    static std::unique_ptr<ParamValidator<double>> MakeCoefficientCheck(int place);
};

/// Fills the coefficients of the list's stages from the cache, as many stages as the object has
/// at that protocol version (and the list holds). A stage whose filter type is 0 is skipped and
/// keeps its coefficients. Answers false at the first failed read: the stages before keep their
/// new coefficients, the one that failed its old ones.
bool ReadBiquadStages(const CacheEditor& editor, int versionIndex, IBiquadStageList& stages);

/// Writes one stage's coefficients into the cache (gain, B0, B1, B2, A1, A2 in id order). A stage
/// number outside the object's stages changes nothing and answers false; otherwise it stops at
/// the first failed write (those before stay written) and answers true when all six succeed.
bool WriteBiquadStage(CacheEditor& editor, int versionIndex, int stage, const BiquadCoefficients& coefficients);

}  // namespace jov::motion::drive::config::config
