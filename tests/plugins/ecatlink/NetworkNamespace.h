#pragma once

#include <functional>
#include <string>

namespace jov::motion::fieldbus::ecatlink::testing {

// Runs body on a thread of its own inside a new network namespace that holds a
// veth pair (masterEnd <-> slaveEnd) with both ends up, so that raw sockets on
// the two ends reach each other and nothing else. Sockets made by body stay in
// that namespace. Answers false with the reason when the namespace or the pair
// cannot be made; body has not run then.
bool RunWithVethPair(const std::string& masterEnd, const std::string& slaveEnd, const std::function<void()>& body,
                     std::string& whyNot);

// Runs body on a thread of its own whose effective capabilities lack
// CAP_NET_RAW; false with the reason when they cannot be dropped.
bool RunWithoutNetRaw(const std::function<void()>& body, std::string& whyNot);

}  // namespace jov::motion::fieldbus::ecatlink::testing
