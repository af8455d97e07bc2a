/*
 * Copies and compares the digital part of a drive model by handing each operation to its four
 * members in turn; a new member must be added to both operators.
 */
#include "model/digital/Digital.h"

namespace jov::motion::drive::model {

Digital& Digital::operator=(const Digital& other)
{
    if (this != &other) {
        signalSet_ = other.signalSet_;
        functionality_ = other.functionality_;
        limitSwitches_ = other.limitSwitches_;
        registers_ = other.registers_;
    }
    return *this;
}

bool Digital::operator==(const Digital& other) const
{
    return signalSet_ == other.signalSet_ && functionality_ == other.functionality_ &&
           limitSwitches_ == other.limitSwitches_ && registers_ == other.registers_;
}

}  // namespace jov::motion::drive::model
