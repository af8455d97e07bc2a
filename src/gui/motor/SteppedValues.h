#pragma once

#include <QString>

#include <optional>

namespace jov::motion::drive::transfer {
class TransferSet;
}

namespace jov::setup::qor {

// The step in which the drive keeps a parameter of an object, in the units its transfer gives
// (0 for a value kept as it is given).
double KeptStep(motion::drive::transfer::TransferSet* transfers, int transferIndex, int object, int field);

// A value the drive keeps in steps (a resistance of 0.9 Ohm as 0.8999023) in the fewest significant
// digits, below `digits`, that stay within half a step of it: typed again it gives the same step.
// Empty when there is no step, the value is 0 or every shorter text is further off.
std::optional<QString> SteppedText(double value, double step, int digits, const char* format);

}  // namespace jov::setup::qor
