#include "NetworkNamespace.h"

#include "comm/ChannelPlugin.h"

#include <linux/capability.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace jov::motion::fieldbus::ecatlink::testing {

bool RunWithVethPair(const std::string& masterEnd, const std::string& slaveEnd, const std::function<void()>& body,
                     std::string& whyNot)
{
    bool ran = false;
    std::thread([&] {
        // Namespaces belong to the thread: the rest of the test process stays where it is.
        if (unshare(CLONE_NEWNET) != 0) {
            whyNot = std::string("cannot make a network namespace (needs CAP_SYS_ADMIN): ") + std::strerror(errno);
            return;
        }
        const std::string command = "{ ip link add " + masterEnd + " type veth peer name " + slaveEnd +
                                    " && ip link set " + masterEnd + " up && ip link set " + slaveEnd +
                                    " up; } >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) {
            whyNot = "cannot make a veth pair with the ip command";
            return;
        }
        ran = true;
        body();
    }).join();
    return ran;
}

SlowLineSettings::SlowLineSettings(int frameTimeoutUs) : previous_(host::comm::CurrentPluginSettings())
{
    PluginSettings slow = previous_;
    slow.ethercatFrameTimeoutUs = frameTimeoutUs;
    host::comm::SetPluginSettings(slow);
}

SlowLineSettings::~SlowLineSettings()
{
    host::comm::SetPluginSettings(previous_);
}

bool RunWithoutNetRaw(const std::function<void()>& body, std::string& whyNot)
{
    bool ran = false;
    std::thread([&] {
        // Capabilities are per thread too: pid 0 is the calling thread.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
        if (syscall(SYS_capget, &header, data) != 0) {
            whyNot = std::string("cannot read the thread's capabilities: ") + std::strerror(errno);
            return;
        }
        data[CAP_TO_INDEX(CAP_NET_RAW)].effective &= ~CAP_TO_MASK(CAP_NET_RAW);
        if (syscall(SYS_capset, &header, data) != 0) {
            whyNot = std::string("cannot drop CAP_NET_RAW: ") + std::strerror(errno);
            return;
        }
        ran = true;
        body();
    }).join();
    return ran;
}

}  // namespace jov::motion::fieldbus::ecatlink::testing
