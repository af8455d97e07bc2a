/*
 * Runs a simulated drive behind a pseudo-terminal from a single loop. The constructor opens both
 * ends and sets raw mode; Run then takes bytes from the paced line, cuts them into requests, hands
 * each to the drive and holds the replies until they are due. Due times count from when the
 * request's bytes crossed the line, so the drive's delay does not grow with the loop's own
 * lateness. Stop only sets a flag, which the loop checks once per round.
 */
#include "drivesim/PtyDriveServer.h"

#include "drivesim/PacedPtyLine.h"
#include "drivesim/ServerSupport.h"
#include "drivesim/SimulatedDrive.h"
#include "drivesim/SimulatorLog.h"
#include "drivesim/StreamFrameAssembler.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace jov::motion::drivesim {

namespace {

using Clock = std::chrono::steady_clock;

struct PendingReply {
    std::vector<std::uint8_t> frame;
    Clock::time_point due;
};

}  // namespace

PtyDriveServer::PtyDriveServer(SimulatedDrive& drive, SimulatorLog& log, int baudRate,
                               std::chrono::milliseconds idleTimeout)
    : drive_(drive), log_(log), baudRate_(baudRate), idleTimeout_(idleTimeout)
{
    drive_.Server().SetSerialLine(true);
    if (baudRate < 0)
        throw std::runtime_error("the baud rate must not be negative");
    // Non-blocking: a host that stops reading must not stall the drive.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (master_ < 0)
        throw std::runtime_error(SystemErrorText("cannot open a pseudo-terminal"));
    std::array<char, 128> name{};
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 || ::ptsname_r(master_, name.data(), name.size()) != 0) {
        // The error text is taken before close, which may overwrite errno. The descriptor is
        // closed by hand because the destructor does not run when a constructor throws.
        const std::string error = SystemErrorText("cannot prepare the pseudo-terminal");
        ::close(master_);
        throw std::runtime_error(error);
    }
    devicePath_ = name.data();
    slave_ = ::open(devicePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings{};
    if (slave_ < 0 || ::tcgetattr(slave_, &settings) != 0) {
        const std::string error = SystemErrorText("cannot open " + devicePath_);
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
    PacedPtyLine line(master_, baudRate_);
    StreamFrameAssembler assembler(
        [this](ObjectAddress address, int words) { return drive_.Server().WriteDataLength(address, words); }, log_,
        idleTimeout_);
    std::vector<PendingReply> pending;
    std::vector<std::uint8_t> received;

    while (!stop_.load()) {
        // The wait is set to end at the earliest due reply, and at the latest after kStopPoll, so
        // that Stop is noticed on an idle line.
        auto until = Clock::now() + kStopPoll;
        for (const PendingReply& reply : pending)
            until = std::min(until, reply.due);
        if (!line.Wait(until))
            log_.Write(SystemErrorText("pty: a reply could not be sent"));

        const auto now = Clock::now();
        if (const auto crossed = line.TakeReceived(received)) {
            assembler.Feed(received, *crossed);
            // The drive answers once the request's last byte is in.
            while (auto request = assembler.Next()) {
                auto reply = drive_.Receive(std::move(*request));
                if (reply)
                    pending.push_back({std::move(reply->frame), *crossed + reply->delay});
            }
        } else {
            // With no bytes, the assembler still learns the time, which its idle timeout needs.
            assembler.Feed({}, now);
        }

        // Replies whose time has come go on the line in the order they are due.
        std::stable_sort(pending.begin(), pending.end(), [](const auto& a, const auto& b) { return a.due < b.due; });
        // now dates from before the requests were handled, so a reply due later than that waits
        // for another round. With now at 10 ms, replies due at 8 and 10 ms go out and one due at
        // 12 ms stays.
        while (!pending.empty() && pending.front().due <= now) {
            line.Send(pending.front().frame, pending.front().due);
            pending.erase(pending.begin());
        }
    }
}

}  // namespace jov::motion::drivesim
