#include "drivesim/PtyDriveServer.h"

#include "drivesim/SimulatedDrive.h"
#include "drivesim/SimulatorLog.h"
#include "drivesim/StreamFrameAssembler.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <vector>

namespace jov::motion::drivesim {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStopPollMs = 50;
// Bits a character takes on the line: start bit, 8 data bits, stop bit.
constexpr double kBitsPerCharacter = 10.0;
// At most this many bytes go out at once when paced.
constexpr double kPacingBurst = 64.0;

struct PendingReply {
    std::vector<std::uint8_t> frame;
    Clock::time_point due;
};

std::string ErrorText(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

}  // namespace

PtyDriveServer::PtyDriveServer(SimulatedDrive& drive, SimulatorLog& log, int baudRate,
                               std::chrono::milliseconds idleTimeout)
    : drive_(drive), log_(log), baudRate_(baudRate), idleTimeout_(idleTimeout)
{
    if (baudRate < 0)
        throw std::runtime_error("the baud rate must not be negative");
    // Non-blocking: a host that stops reading must not stall the drive.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (master_ < 0)
        throw std::runtime_error(ErrorText("cannot open a pseudo-terminal"));
    std::array<char, 128> name{};
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 || ::ptsname_r(master_, name.data(), name.size()) != 0) {
        const std::string error = ErrorText("cannot prepare the pseudo-terminal");
        ::close(master_);
        throw std::runtime_error(error);
    }
    devicePath_ = name.data();
    slave_ = ::open(devicePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings{};
    if (slave_ < 0 || ::tcgetattr(slave_, &settings) != 0) {
        const std::string error = ErrorText("cannot open " + devicePath_);
        if (slave_ >= 0)
            ::close(slave_);
        ::close(master_);
        throw std::runtime_error(error);
    }
    // A drive's line carries bytes, not text: no echo, no line editing.
    ::cfmakeraw(&settings);
    ::tcsetattr(slave_, TCSANOW, &settings);
}

PtyDriveServer::~PtyDriveServer()
{
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
}

void PtyDriveServer::Run()
{
    StreamFrameAssembler assembler(
        [this](ObjectAddress address, int words) { return drive_.Server().WriteDataLength(address, words); }, log_,
        idleTimeout_);
    std::vector<PendingReply> pending;
    std::deque<std::uint8_t> output;
    double sendCredit = 0.0;
    auto lastCredit = Clock::now();
    std::array<std::uint8_t, 4096> chunk{};

    while (!stop_.load()) {
        int waitMs = kStopPollMs;
        if (!output.empty())
            waitMs = 1;
        else if (!pending.empty())
            waitMs = 1;
        pollfd watch{master_, POLLIN, 0};
        const int ready = ::poll(&watch, 1, waitMs);
        if (ready < 0 && errno != EINTR)
            throw std::runtime_error(ErrorText("waiting on the pseudo-terminal failed"));

        auto now = Clock::now();
        if (ready > 0 && (watch.revents & POLLIN) != 0) {
            const ssize_t length = ::read(master_, chunk.data(), chunk.size());
            if (length > 0)
                assembler.Feed(std::span(chunk.data(), static_cast<std::size_t>(length)), now);
        } else {
            assembler.Feed({}, now);
        }
        while (auto request = assembler.Next()) {
            auto reply = drive_.Receive(std::move(*request));
            if (reply)
                pending.push_back({std::move(reply->frame), now + reply->delay});
        }

        // Replies whose time has come join the line in the order they are due.
        std::stable_sort(pending.begin(), pending.end(), [](const auto& a, const auto& b) { return a.due < b.due; });
        while (!pending.empty() && pending.front().due <= now) {
            // A line that was quiet starts sending now, not at some earlier time.
            if (output.empty()) {
                lastCredit = now;
                sendCredit = 0.0;
            }
            output.insert(output.end(), pending.front().frame.begin(), pending.front().frame.end());
            pending.erase(pending.begin());
        }
        if (output.empty())
            continue;
        std::size_t allowed = output.size();
        if (baudRate_ > 0) {
            const double seconds = std::chrono::duration<double>(now - lastCredit).count();
            lastCredit = now;
            sendCredit = std::min(sendCredit + seconds * baudRate_ / kBitsPerCharacter, kPacingBurst);
            allowed = std::min(allowed, static_cast<std::size_t>(sendCredit));
        }
        if (allowed == 0)
            continue;
        const std::vector<std::uint8_t> bytes(output.begin(), output.begin() + static_cast<std::ptrdiff_t>(allowed));
        const ssize_t written = ::write(master_, bytes.data(), bytes.size());
        if (written > 0) {
            output.erase(output.begin(), output.begin() + written);
            sendCredit -= static_cast<double>(written);
        } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
            log_.Write(ErrorText("pty: a reply could not be sent"));
            output.clear();
        }
    }
}

}  // namespace jov::motion::drivesim
