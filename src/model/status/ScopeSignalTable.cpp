/*
 * Defines which fields of a signal entry take part in copying and comparison, counts the views
 * using it, and numbers the table's entries by index.
 */
#include "model/status/ScopeSignalTable.h"

namespace jov::motion::drive::model {

SignalsSettings::SignalsSettings(const SignalsSettings& other)
    : value_(other.value_), signalNumber_(other.signalNumber_), sizeCode_(other.sizeCode_),
      definitionWord_(other.definitionWord_), available_(other.available_), attribute_(other.attribute_)
{}

// The target keeps its own use count, so refreshing a table from another model copy does not
// disturb its open views. A new field must be added here, in the copy constructor and in the
// comparison.
SignalsSettings& SignalsSettings::operator=(const SignalsSettings& other)
{
    value_ = other.value_;
    signalNumber_ = other.signalNumber_;
    sizeCode_ = other.sizeCode_;
    definitionWord_ = other.definitionWord_;
    available_ = other.available_;
    attribute_ = other.attribute_;
    return *this;
}

bool SignalsSettings::operator==(const SignalsSettings& other) const
{
    return value_ == other.value_ && signalNumber_ == other.signalNumber_ && sizeCode_ == other.sizeCode_ &&
           definitionWord_ == other.definitionWord_ && available_ == other.available_ && attribute_ == other.attribute_;
}

std::int32_t SignalsSettings::ChangeUseCount(bool up)
{
    // A surplus decrement at 0 is ignored, so the count cannot go negative.
    if (up) {
        ++useCount_;
    } else if (useCount_ != 0) {
        --useCount_;
    }
    return useCount_;
}

ScopeSignalTable::ScopeSignalTable()
{
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        entries_[i].SetSignalNumber(static_cast<std::int32_t>(i));
    }
}

}  // namespace jov::motion::drive::model
