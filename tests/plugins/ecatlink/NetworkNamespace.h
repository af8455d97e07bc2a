#pragma once

#include "channel/PluginSettings.h"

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

// While it lives, the EtherCAT plug-in loaded from then on waits this long for
// a frame: frames that travel through the machine's network stack and a
// simulated slave's thread may take longer on a loaded machine than the few
// milliseconds a real line is given: by default the longest the plug-in accepts, as a lost frame is
// rare there and only a loaded machine (busy cores, a sanitizer) makes one late. The settings
// before are restored after.
class SlowLineSettings {
public:
    explicit SlowLineSettings(int frameTimeoutUs = kMaxEtherCatFrameTimeoutUs);
    ~SlowLineSettings();

    SlowLineSettings(const SlowLineSettings&) = delete;
    SlowLineSettings& operator=(const SlowLineSettings&) = delete;

private:
    PluginSettings previous_;
};

// Runs body on a thread of its own whose effective capabilities lack
// CAP_NET_RAW; false with the reason when they cannot be dropped.
bool RunWithoutNetRaw(const std::function<void()>& body, std::string& whyNot);

}  // namespace jov::motion::fieldbus::ecatlink::testing
