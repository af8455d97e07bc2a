#pragma once

#include <cstdint>
#include <memory>

namespace jov::motion::drive::config {
class CacheEditor;
}

namespace jov::motion::drive::model {
class CommandConfiguration;
class DriveModel;
namespace electrical {
class Calibration_Gearing;
}
}  // namespace jov::motion::drive::model

namespace jov::motion::drive::transfer {
class ClassTransfer;
}

namespace jov::motion::drive::transfer::digital {

// The gearing of following a command input: input counts to output counts, kept per command
// configuration (0 and 1) as a Calibration_Gearing whose numerator is the input and whose
// denominator is the output, both in counts.
inline constexpr int kAuxCommandObject = 61;
inline constexpr int kCounterModuleObject = 130;

// Whether a configuration is one of the two command configurations that keep a gearing.
inline bool IsCommandConfiguration(int configuration)
{
    return configuration == 0 || configuration == 1;
}

// The auxiliary-encoder counts of a configuration in object 61: input, then output.
inline int AuxInputParameter(int configuration)
{
    return 2 * configuration;
}
inline int AuxOutputParameter(int configuration)
{
    return 2 * configuration + 1;
}

// Both terms rounded to whole counts, then divided by every common prime factor up to 251 as
// often as it divides both: 4000:1000 becomes 4:1.
void ReduceGearing(model::electrical::Calibration_Gearing& gearing);

// A gearing of the two counts, "ct" to "ct".
std::unique_ptr<model::electrical::Calibration_Gearing> MakeCountGearing(double input, double output);

// Reads the configuration's input and output counts of object 61; null when either does not read.
std::unique_ptr<model::electrical::Calibration_Gearing> ReadAuxGearing(const config::CacheEditor& editor,
                                                                       int configuration);

// Replaces the configuration's gearing when it differs from the given one; true when it did.
bool ReplaceGearing(model::CommandConfiguration& configuration, const model::electrical::Calibration_Gearing& gearing);

// Both gearings absent, or both present and equal.
bool SameGearing(const model::electrical::Calibration_Gearing* a, const model::electrical::Calibration_Gearing* b);

// Writes the terms of the working gearing that differ from the reference one (absent: both) to the
// configuration's counts in object 61, each quantised, read back into the working gearing and,
// with `send`, sent to the drive at once. False when a write, a read-back or a send fails, or a
// term has no place in its parameter.
bool StoreAuxGearing(ClassTransfer& transfer, int configuration, model::electrical::Calibration_Gearing& working,
                     const model::electrical::Calibration_Gearing* reference, bool send, bool wait);

// Configuration 0 and 1 of the working copy get the reference copy's gearings (none where it has
// none).
void CopyGearings(const model::DriveModel& from, model::DriveModel& to);

}  // namespace jov::motion::drive::transfer::digital
