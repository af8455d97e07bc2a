#include "plugins/comlink/ComLineTiming.h"

#include <algorithm>
#include <atomic>

namespace jov::motion::fieldbus::comlink {

namespace {

constexpr double kGapBitTimes = 35000.0;  // 3.5 characters of 10 bits, in milliseconds x baud
constexpr std::int64_t kBitsPerCharacterTimesMs = 10000;

std::atomic<std::int64_t> defaultLineMarginMs{kDefaultLineMargin.count()};

}  // namespace

std::chrono::milliseconds DefaultLineMargin()
{
    return std::chrono::milliseconds(defaultLineMarginMs.load());
}

void SetDefaultLineMargin(std::chrono::milliseconds margin)
{
    defaultLineMarginMs.store(margin.count());
}

std::chrono::nanoseconds InterFrameGap::Wait() const
{
    return std::min<std::chrono::nanoseconds>(std::chrono::nanoseconds(ticks100ns * 100),
                                              std::chrono::milliseconds(waitLimitMs));
}

InterFrameGap GapForBaud(int baud)
{
    const double gapMs = kGapBitTimes / baud;
    // One tick more than the gap, so that rounding never makes it shorter.
    return {static_cast<std::int64_t>(gapMs * 10000.0 + 1.0), static_cast<int>(gapMs + 1.0)};
}

std::chrono::nanoseconds LineTime(int bytes, int baud)
{
    constexpr std::int64_t kBitsPerCharacter = 10;
    return std::chrono::nanoseconds(static_cast<std::int64_t>(bytes) * kBitsPerCharacter * 1'000'000'000 / baud);
}

std::chrono::milliseconds TransferTimeout(int bytes, int baud, std::chrono::milliseconds margin)
{
    return std::chrono::milliseconds(static_cast<std::int64_t>(bytes) * kBitsPerCharacterTimesMs / baud) + margin;
}

}  // namespace jov::motion::fieldbus::comlink
