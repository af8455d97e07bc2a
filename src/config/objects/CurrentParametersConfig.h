#pragma once

#include "config/cache/ConfigObject.h"
#include "config/objects/BiquadCoefficients.h"

namespace jov::motion::drive::config {
class CacheEditor;
class ConfigVersion;
}  // namespace jov::motion::drive::config

namespace jov::motion::drive::config::config {

/// One biquad filter stage of the drive's measured current: the six coefficients (ids 0 to 5 in
/// the order gain, B0, B1, B2, A1, A2; listed in record order gain, A1, A2, B0, B1, B2) and a
/// seventh value (6) that every stage write sets to 1.0.
///
/// Four objects carry it, and a drive has one of each pair: the primary current's (176 general,
/// 181 for one customer's hardware) and the redundant current's (190 general, 188 for that
/// customer's hardware). The lookups below find the one a drive has.
class CurrentParametersConfig : public ConfigObject {
public:
    /// The id of the gain; coefficient place j of the stage has the id kFirstCoefficientId + j.
    static constexpr int kFirstCoefficientId = 0;
    /// Written as 1.0 whenever a stage is written.
    static constexpr int kStageWrittenId = 6;

protected:
    CurrentParametersConfig(int objectId, VersionRange versions, int canOpenIndex);

    /// Adds the rule to the object and to each of its parameters.
    void AddTargetVariantEverywhere(int target, int variant);
};

/// The primary current's stage, general hardware, from protocol index 12 on.
class CurrentParametersConfig_ActualMotor : public CurrentParametersConfig {
public:
    static constexpr int kObjectId = 176;

    CurrentParametersConfig_ActualMotor();
};

/// The primary current's stage on the customer's hardware, from protocol index 2 on. Its seven
/// parameters travel separately.
class CurrentParametersConfig_Orvane_0x2030 : public CurrentParametersConfig {
public:
    static constexpr int kObjectId = 181;

    CurrentParametersConfig_Orvane_0x2030();
};

/// The redundant current's stage: only on drives with the optional redundant current sensing.
class CurrentParametersConfig_RedundantCurrent : public CurrentParametersConfig {
protected:
    CurrentParametersConfig_RedundantCurrent(int objectId, VersionRange versions);
};

/// The redundant current's stage, general hardware, from protocol index 29 on.
class CurrentParametersConfig_RedundantCurrent_General : public CurrentParametersConfig_RedundantCurrent {
public:
    static constexpr int kObjectId = 190;

    CurrentParametersConfig_RedundantCurrent_General();
};

/// The redundant current's stage on the customer's hardware, from protocol index 3 on.
class CurrentParametersConfig_RedundantCurrent_Orvane : public CurrentParametersConfig_RedundantCurrent {
public:
    static constexpr int kObjectId = 188;

    CurrentParametersConfig_RedundantCurrent_Orvane();
};

/// The prototype of the version's primary-current stage object: 176 when the version has it,
/// else 181; null when it has neither.
const CurrentParametersConfig* GetCurrentParametersOf(const ConfigVersion& version);
/// The same for the redundant current: 190, else 188.
const CurrentParametersConfig* GetRedundantCurrentParametersOf(const ConfigVersion& version);

/// Reads the object's stage from the cache into `stage`, in record order, stopping at the first
/// failed read (the values read before it stay in `stage`). False when the editor's configuration
/// version does not support the object or a read fails.
bool ReadFilterStage(const CurrentParametersConfig& object, const CacheEditor& editor, BiquadCoefficients& stage);
/// Writes the stage into the object's cache words in record order, then 1.0 into parameter 6,
/// stopping at the first failed write (those before stay written). False when the editor's
/// configuration version does not support the object or a write fails.
bool WriteFilterStage(const CurrentParametersConfig& object, CacheEditor& editor, const BiquadCoefficients& stage);

/// The stage of the drive's primary-current object; false when the drive has none.
bool ReadCurrentFilterStage(const CacheEditor& editor, BiquadCoefficients& stage);
bool WriteCurrentFilterStage(CacheEditor& editor, const BiquadCoefficients& stage);
/// The stage of the drive's redundant-current object; false when the drive has none.
bool ReadRedundantCurrentFilterStage(const CacheEditor& editor, BiquadCoefficients& stage);
bool WriteRedundantCurrentFilterStage(CacheEditor& editor, const BiquadCoefficients& stage);

}  // namespace jov::motion::drive::config::config
