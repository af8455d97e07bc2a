#pragma once

#include <stdexcept>

namespace jov::motion::drive::model {

// What the model's per-index accessors throw for an index the record does not hold; callers and
// tests read this text.
[[noreturn]] inline void ThrowInvalidKey()
{
    throw std::out_of_range("invalid map<K, T> key");
}

}  // namespace jov::motion::drive::model
