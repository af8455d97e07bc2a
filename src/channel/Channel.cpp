#include "channel/Channel.h"

namespace jov::motion::fieldbus {

// Defined here so that the vtable and type information live in one place of
// each binary that links the library.
Channel::~Channel() = default;

}  // namespace jov::motion::fieldbus
