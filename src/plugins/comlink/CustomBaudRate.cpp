#include "plugins/comlink/CustomBaudRate.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace jov::motion::fieldbus::comlink {

namespace {

// The drive's serial rates above 1 Mbit/s that have no B... constant.
constexpr int kCustomDriveRates[] = {1250000, 1470000, 1923000};

// A UART receiver samples in the middle of each bit, so the two ends of a
// line may differ by a few percent; beyond 2 % characters start to break.
constexpr int kRateTolerancePercent = 2;

}  // namespace

bool IsCustomDriveRate(int rate)
{
    return std::find(std::begin(kCustomDriveRates), std::end(kCustomDriveRates), rate) != std::end(kCustomDriveRates);
}

bool SetCustomBaudRate(int fd, int rate)
{
    if (rate <= 0)
        return false;
    termios2 settings{};
    if (::ioctl(fd, TCGETS2, &settings) != 0)
        return false;
    settings.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
    settings.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    settings.c_ispeed = static_cast<speed_t>(rate);
    settings.c_ospeed = static_cast<speed_t>(rate);
    if (::ioctl(fd, TCSETS2, &settings) != 0)
        return false;
    // A driver that cannot divide its clock down to the rate reports the rate it did set.
    const int reported = ReportedBaudRate(fd);
    return std::abs(reported - rate) <= rate / 100 * kRateTolerancePercent;
}

int ReportedBaudRate(int fd)
{
    termios2 settings{};
    if (::ioctl(fd, TCGETS2, &settings) != 0)
        return 0;
    return static_cast<int>(settings.c_ospeed);
}

}  // namespace jov::motion::fieldbus::comlink
