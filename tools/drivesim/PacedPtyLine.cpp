/*
 * Gives each byte the time at which its last bit has crossed and keeps it queued until then, one
 * queue a direction. Wait drives everything: it sleeps until the next such time or until the
 * terminal has something, then queues what the host wrote and writes what is due. Send only
 * queues, so its bytes leave in a later Wait, and TakeReceived only takes what an earlier Wait has
 * read.
 */
#include "drivesim/PacedPtyLine.h"

#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace jov::motion::drivesim {

namespace {

// Bits a character takes on the line: start bit, 8 data bits, stop bit.
constexpr std::int64_t kBitsPerCharacter = 10;

// How long count bytes take on the line.
std::chrono::nanoseconds ByteTimes(std::size_t count, int baudRate)
{
    // Multiplies before dividing to keep the precision: one byte at 9600 baud gives 1041666 ns.
    // The baud rate must not be 0, which Put sees to.
    return std::chrono::nanoseconds(static_cast<std::int64_t>(count) * kBitsPerCharacter * 1'000'000'000 / baudRate);
}

timespec TimeUntil(PacedPtyLine::Clock::time_point when)
{
    // A time already past becomes 0, because ppoll rejects a negative timeout.
    const auto left = std::max<std::chrono::nanoseconds>(when - PacedPtyLine::Clock::now(), {});
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    return {static_cast<time_t>(seconds.count()), static_cast<long>((left - seconds).count())};
}

}  // namespace

std::size_t PacedPtyLine::Direction::Crossed(Clock::time_point now) const
{
    // Stopping at the first byte still under way is enough: Put never queues a byte with an
    // earlier time than the one before it.
    std::size_t count = 0;
    while (count < bytes.size() && bytes[count].crossed <= now)
        ++count;
    return count;
}

PacedPtyLine::PacedPtyLine(int master, int baudRate) : master_(master), baudRate_(baudRate)
{}

void PacedPtyLine::Put(Direction& direction, std::span<const std::uint8_t> bytes, Clock::time_point at) const
{
    // Each time is counted from start, not from the previous byte, so rounding does not add up
    // over a long frame.
    const auto start = std::max(at, direction.freeAt);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        direction.bytes.push_back({bytes[i], baudRate_ > 0 ? start + ByteTimes(i + 1, baudRate_) : start});
    if (!bytes.empty())
        direction.freeAt = direction.bytes.back().crossed;
}

bool PacedPtyLine::Wait(Clock::time_point until)
{
    auto wake = until;
    if (!fromHost_.bytes.empty())
        wake = std::min(wake, fromHost_.bytes.front().crossed);
    // While the host is full its overdue bytes must not set the wake time, or the timeout would be
    // 0 and the loop would spin.
    if (!toHost_.bytes.empty() && !hostFull_)
        wake = std::min(wake, toHost_.bytes.front().crossed);
    // POLLOUT is asked for only while full; a terminal with room would end each wait at once.
    pollfd watch{master_, static_cast<short>(POLLIN | (hostFull_ ? POLLOUT : 0)), 0};
    const timespec timeout = TimeUntil(wake);
    const int ready = ::ppoll(&watch, 1, &timeout, nullptr);
    // A signal counts as an early wake-up, so Wait may return before anything is due.
    if (ready < 0 && errno != EINTR)
        throw std::runtime_error(std::string("waiting on the pseudo-terminal failed: ") + std::strerror(errno));
    if (ready > 0 && (watch.revents & POLLOUT) != 0)
        hostFull_ = false;
    if (ready > 0 && (watch.revents & POLLIN) != 0)
        ReadFromHost();
    return WriteToHost();
}

void PacedPtyLine::ReadFromHost()
{
    std::array<std::uint8_t, 4096> chunk{};
    const ssize_t length = ::read(master_, chunk.data(), chunk.size());
    // The bytes were on their way while nobody looked: they cross from now on.
    if (length > 0)
        Put(fromHost_, std::span(chunk.data(), static_cast<std::size_t>(length)), Clock::now());
}

bool PacedPtyLine::WriteToHost()
{
    const std::size_t due = toHost_.Crossed(Clock::now());
    if (due == 0 || hostFull_)
        return true;
    scratch_.clear();
    for (std::size_t i = 0; i < due; ++i)
        scratch_.push_back(toHost_.bytes[i].byte);
    const ssize_t written = ::write(master_, scratch_.data(), scratch_.size());
    if (written > 0) {
        // Only what the terminal took leaves the queue; the rest stays in front, in order, for
        // when there is room again.
        toHost_.bytes.erase(toHost_.bytes.begin(), toHost_.bytes.begin() + written);
        hostFull_ = static_cast<std::size_t>(written) < due;
        return true;
    }
    if (written < 0 && errno == EAGAIN) {
        hostFull_ = true;
        return true;
    }
    if (written < 0 && errno == EINTR)
        return true;
    toHost_.bytes.clear();
    return false;
}

std::optional<PacedPtyLine::Clock::time_point> PacedPtyLine::TakeReceived(std::vector<std::uint8_t>& bytes)
{
    const std::size_t crossed = fromHost_.Crossed(Clock::now());
    bytes.clear();
    if (crossed == 0)
        return std::nullopt;
    for (std::size_t i = 0; i < crossed; ++i)
        bytes.push_back(fromHost_.bytes[i].byte);
    // Read before the erase, which removes this element.
    const auto last = fromHost_.bytes[crossed - 1].crossed;
    fromHost_.bytes.erase(fromHost_.bytes.begin(), fromHost_.bytes.begin() + static_cast<std::ptrdiff_t>(crossed));
    return last;
}

void PacedPtyLine::Send(std::span<const std::uint8_t> bytes, Clock::time_point at)
{
    Put(toHost_, bytes, at);
}

}  // namespace jov::motion::drivesim
