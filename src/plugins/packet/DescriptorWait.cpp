#include "plugins/packet/DescriptorWait.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

namespace jov::motion::fieldbus {

int WaitUntilReady(int fd, short events, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd watch{fd, events, 0};
        const int ready = ::poll(&watch, 1, static_cast<int>(std::clamp<long long>(left, 0, 60000)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return -1;
        if (ready == 0)
            return 0;
        return (watch.revents & events) != 0 ? 1 : -1;
    }
}

}  // namespace jov::motion::fieldbus
