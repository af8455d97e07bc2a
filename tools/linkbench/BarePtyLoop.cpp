#include "linkbench/BarePtyLoop.h"

#include "drivesim/PacedPtyLine.h"
#include "linkbench/BareRequest.h"
#include "plugins/comlink/ComLineTiming.h"
#include "plugins/packet/DescriptorWait.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>

namespace jov::motion::linkbench {

namespace {

using Clock = std::chrono::steady_clock;

// How long the host waits for a reply before the loop counts as broken.
constexpr std::chrono::seconds kReplyTimeout{2};
// How often the responder looks whether it should stop.
constexpr std::chrono::milliseconds kStopPoll{50};

std::runtime_error SerialFailure(const std::string& what)
{
    return std::runtime_error("bare serial loop: " + what + ": " + std::strerror(errno));
}

}  // namespace

BarePtyLoop::BarePtyLoop(int baudRate) : baudRate_(baudRate)
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    std::array<char, 128> name{};
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
        ::ptsname_r(master_, name.data(), name.size()) != 0) {
        const auto failure = SerialFailure("no pseudo-terminal");
        if (master_ >= 0)
            ::close(master_);
        throw failure;
    }
    // The host's end as the COM-port link opens and sets a port: raw, non-blocking.
    host_ = ::open(name.data(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    termios settings{};
    if (host_ < 0 || ::tcgetattr(host_, &settings) != 0) {
        const auto failure = SerialFailure("cannot open the pseudo-terminal");
        if (host_ >= 0)
            ::close(host_);
        ::close(master_);
        throw failure;
    }
    ::cfmakeraw(&settings);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    ::tcsetattr(host_, TCSANOW, &settings);
    thread_ = std::thread([this] { Respond(); });
}

BarePtyLoop::~BarePtyLoop()
{
    stop_ = true;
    thread_.join();
    ::close(host_);
    ::close(master_);
}

void BarePtyLoop::Respond()
{
    drivesim::PacedPtyLine line(master_, baudRate_);
    std::vector<std::uint8_t> received;
    std::vector<std::uint8_t> held;
    const std::vector<std::uint8_t> reply(65536);
    try {
        while (!stop_.load()) {
            line.Wait(Clock::now() + kStopPoll);
            const auto crossed = line.TakeReceived(received);
            if (!crossed)
                continue;
            held.insert(held.end(), received.begin(), received.end());
            while (held.size() >= static_cast<std::size_t>(kShortestBareRequest) &&
                   held.size() >= static_cast<std::size_t>(RequestSizeNamed(held.data()))) {
                const int requestSize = std::max(RequestSizeNamed(held.data()), kShortestBareRequest);
                line.Send(std::span(reply.data(), static_cast<std::size_t>(ReplySizeNamed(held.data()))), *crossed);
                held.erase(held.begin(), held.begin() + requestSize);
            }
        }
    } catch (const std::exception&) {
        // The host's next read runs out of time and names the failure.
    }
}

void BarePtyLoop::Write(const std::vector<std::uint8_t>& bytes)
{
    const auto deadline = Clock::now() + kReplyTimeout;
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t written = ::write(host_, bytes.data() + sent, bytes.size() - sent);
        if (written > 0) {
            sent += static_cast<std::size_t>(written);
            continue;
        }
        if ((written < 0 && errno != EAGAIN && errno != EINTR) ||
            fieldbus::WaitUntilReady(host_, POLLOUT, deadline) <= 0)
            throw SerialFailure("a request could not be sent");
    }
}

void BarePtyLoop::Read(int count)
{
    std::array<std::uint8_t, 4096> chunk{};
    const auto deadline = Clock::now() + kReplyTimeout;
    int held = 0;
    while (held < count) {
        const ssize_t length =
            ::read(host_, chunk.data(), std::min(chunk.size(), static_cast<std::size_t>(count - held)));
        if (length > 0) {
            held += static_cast<int>(length);
            continue;
        }
        if ((length < 0 && errno != EAGAIN && errno != EINTR) || fieldbus::WaitUntilReady(host_, POLLIN, deadline) <= 0)
            throw SerialFailure("no whole reply");
    }
}

double BarePtyLoop::Run(std::span<const ExchangeSize> exchanges)
{
    const auto gap = fieldbus::comlink::GapForBaud(baudRate_).Wait();
    std::vector<std::uint8_t> request;
    auto quietUntil = Clock::now();
    const auto start = Clock::now();
    for (const ExchangeSize& exchange : exchanges) {
        request.assign(static_cast<std::size_t>(std::max(exchange.request, kShortestBareRequest)), 0);
        NameSizes(request, static_cast<int>(request.size()), exchange.reply);
        std::this_thread::sleep_until(quietUntil);
        Write(request);
        Read(exchange.reply);
        quietUntil = Clock::now() + gap;
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace jov::motion::linkbench
