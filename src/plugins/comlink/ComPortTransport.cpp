#include "plugins/comlink/ComPortTransport.h"

#include "channel/SerialChannel.h"
#include "channel/StatusClass.h"
#include "plugins/comlink/ComPortRegistry.h"
#include "plugins/comlink/CustomBaudRate.h"
#include "plugins/packet/Crc16.h"
#include "plugins/packet/DescriptorWait.h"
#include "plugins/packet/PacketFrame.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <thread>

namespace jov::motion::fieldbus::comlink {

namespace {

using Clock = std::chrono::steady_clock;
namespace frame = packet_frame;

// The baud rates a Linux serial port is set to by name.
speed_t SpeedFor(int baud)
{
    switch (baud) {
        case 1200: return B1200;
        case 2400: return B2400;
        case 4800: return B4800;
        case 9600: return B9600;
        case 19200: return B19200;
        case 38400: return B38400;
        case 57600: return B57600;
        case 115200: return B115200;
        case 230400: return B230400;
        case 460800: return B460800;
        case 500000: return B500000;
        case 576000: return B576000;
        case 921600: return B921600;
        case 1000000: return B1000000;
        case 1152000: return B1152000;
        case 1500000: return B1500000;
        case 2000000: return B2000000;
        default: return B0;
    }
}

// 8 data bits, no parity, one stop bit, no flow control, no translation of
// any byte: the frame goes out as it is. The rate is one with a name (B...)
// or one of the drive's rates that only a custom rate reaches.
bool ApplyLineSettings(int fd, int baud)
{
    const speed_t speed = SpeedFor(baud);
    if (speed == B0 && !IsCustomDriveRate(baud))
        return false;
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0)
        return false;
    ::cfmakeraw(&settings);
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK);
    // Reads never block in the driver: each transfer waits with poll and a deadline of its own.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    // A custom rate is set after the other settings, which keep the port's rate meanwhile.
    if (speed != B0 && (::cfsetispeed(&settings, speed) != 0 || ::cfsetospeed(&settings, speed) != 0))
        return false;
    if (::tcsetattr(fd, TCSANOW, &settings) != 0)
        return false;
    if (speed == B0 && !SetCustomBaudRate(fd, baud))
        return false;
    // Adapters that power their line drivers from DTR and RTS need both; a
    // port without modem lines (a pseudo-terminal) simply has none to set.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIS, &lines);
    return true;
}

// A whole reply header that refuses the request: nothing follows it.
bool IsRefusalHeader(const std::uint8_t* bytes, int held)
{
    return held >= frame::kSerialHeaderSize && bytes[frame::kNodeOffset] == frame::kReplyMarker &&
           (bytes[frame::kCommandErrorOffset] != 0 || bytes[frame::kApplicationErrorOffset] != 0) &&
           Crc16Xmodem(bytes, frame::kSerialHeaderSize) == 0;
}

}  // namespace

ComPortTransport::ComPortTransport() : lineMargin_(DefaultLineMargin())
{}

ComPortTransport::~ComPortTransport()
{
    CloseTransport();
}

const Channel* ComPortTransport::CastChannel(const Channel* channel)
{
    if (channel == nullptr || (channel->GetType() != channel_type::RS232 && channel->GetType() != channel_type::RS485))
        return nullptr;
    return dynamic_cast<const SerialChannel*>(channel);
}

int ComPortTransport::Bind(const Channel* channel)
{
    std::string name;
    channel->GetAddressText(name);
    if (name.empty())
        return open_result::NotReached;
    const int code = ComPortRegistry::Instance().Acquire(name, channel->GetType(), port_);
    open_ = code == open_result::Opened;
    return code;
}

int ComPortTransport::Configure(const Channel* channel)
{
    const auto* serial = static_cast<const SerialChannel*>(CastChannel(channel));
    if (serial == nullptr)
        return open_result::WrongChannel;
    std::string name;
    serial->GetAddressText(name);
    if (!port_ || port_->name != name)
        return open_result::PortNotRegistered;
    const int baud = serial->GetBaudRate();
    std::lock_guard line(port_->line);
    if (baud <= 0 || !ApplyLineSettings(port_->fd, baud))
        return open_result::ConfigureFailed;
    port_->baud = baud;
    port_->gap = GapForBaud(baud);
    return open_result::Opened;
}

bool ComPortTransport::InitTransport(const Channel*)
{
    if (!port_)
        return false;
    ::tcflush(port_->fd, TCIOFLUSH);
    return true;
}

bool ComPortTransport::IsOpen()
{
    return open_.load();
}

bool ComPortTransport::SetTimeouts(bool, int, bool, int)
{
    // Every transfer sets its own time-out from its length and the baud rate.
    return static_cast<bool>(port_);
}

void ComPortTransport::WaitForQuietLine()
{
    if (port_->quietUntil) {
        std::this_thread::sleep_until(*port_->quietUntil);
        port_->quietUntil.reset();
    }
}

bool ComPortTransport::WriteBuffer(const std::uint8_t* frame, int length)
{
    if (!port_ || port_->baud <= 0 || length <= 0)
        return false;
    lastFrameLength_ = length;
    WaitForQuietLine();
    const auto start = Clock::now();
    const auto deadline = start + TransferTimeout(length, port_->baud, lineMargin_.load());
    int sent = 0;
    while (sent < length) {
        const ssize_t written = ::write(port_->fd, frame + sent, static_cast<std::size_t>(length - sent));
        if (written > 0) {
            sent += static_cast<int>(written);
            continue;
        }
        if (written < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        if (WaitUntilReady(port_->fd, POLLOUT, deadline) <= 0)
            return false;
    }
    return WaitUntilSent(start + LineTime(length, port_->baud), deadline);
}

bool ComPortTransport::WaitUntilSent(Clock::time_point carried, Clock::time_point deadline)
{
    for (;;) {
        std::this_thread::sleep_until(std::min(carried, deadline));
        int queued = 0;
        // A port that cannot tell what it still holds has had its bytes' time on the line.
        if (::ioctl(port_->fd, TIOCOUTQ, &queued) != 0 || queued <= 0)
            return true;
        const auto now = Clock::now();
        if (now >= deadline)
            return false;
        carried = now + LineTime(queued, port_->baud);
    }
}

bool ComPortTransport::ReadInto(std::uint8_t* bytes, int& held, int capacity, Clock::time_point deadline,
                                bool stopAtRefusal)
{
    while (held < capacity) {
        if (stopAtRefusal && IsRefusalHeader(bytes, held))
            return true;
        if (!readAhead_.empty()) {
            // Up to the end of a header at most, which may be a refusal that ends the frame.
            int count = std::min(static_cast<int>(readAhead_.size()), capacity - held);
            if (stopAtRefusal && held < frame::kSerialHeaderSize)
                count = std::min(count, frame::kSerialHeaderSize - held);
            std::copy_n(readAhead_.begin(), count, bytes + held);
            readAhead_.erase(readAhead_.begin(), readAhead_.begin() + count);
            held += count;
            continue;
        }
        const ssize_t length = ::read(port_->fd, bytes + held, static_cast<std::size_t>(capacity - held));
        if (length > 0) {
            held += static_cast<int>(length);
            continue;
        }
        if (length < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        const int ready = WaitUntilReady(port_->fd, POLLIN, deadline);
        if (ready < 0)
            return false;
        if (ready == 0)
            return true;  // the time ran out: what came is all there is
    }
    return true;
}

bool ComPortTransport::DropBytes(int count, Clock::time_point deadline)
{
    std::array<std::uint8_t, 256> scrap{};
    while (count > 0) {
        const int chunk = std::min(count, static_cast<int>(scrap.size()));
        int held = 0;
        if (!ReadInto(scrap.data(), held, chunk, deadline, false) || held < chunk)
            return false;
        count -= chunk;
    }
    return true;
}

bool ComPortTransport::ReadBuffer(std::uint8_t* buffer, int capacity, int* received)
{
    *received = 0;
    if (!port_ || port_->baud <= 0 || capacity < 2)
        return false;
    // Every read waits anew: the echo of a long request may take all of one
    // time-out before the reply starts.
    const auto timeout = TransferTimeout(capacity, port_->baud, lineMargin_.load());

    // A reply's second byte is its marker; a request's is a node address. Two
    // bytes tell a reply from the echo of the request just sent.
    std::uint8_t start[2] = {};
    int held = 0;
    if (!ReadInto(start, held, 2, Clock::now() + timeout, false) || held < 2) {
        *received = held;
        return false;
    }
    bool lastReadOk = true;
    if (start[1] == frame::kReplyMarker) {
        buffer[0] = start[0];
        buffer[1] = start[1];
        lastReadOk = ReadInto(buffer, held, capacity, Clock::now() + timeout, true);
    } else {
        const int echoRest = std::max(lastFrameLength_ - 2, 0);
        const auto echoTimeout = TransferTimeout(std::max(echoRest, capacity), port_->baud, lineMargin_.load());
        if (!DropBytes(echoRest, Clock::now() + echoTimeout))
            return false;
        held = 0;
        lastReadOk = ReadInto(buffer, held, capacity, Clock::now() + timeout, true);
    }
    // The drive has spoken: the line stays silent for a while before the next frame.
    port_->quietUntil = Clock::now() + port_->gap.Wait();
    *received = held;
    return lastReadOk;
}

bool ComPortTransport::PassOver(const std::uint8_t* bytes, int held, int frameLength)
{
    if (!port_ || port_->baud <= 0 || frameLength <= 0 || held < 0)
        return false;
    if (held > frameLength) {
        readAhead_.insert(readAhead_.begin(), bytes + frameLength, bytes + held);
        return true;
    }
    const int rest = frameLength - held;
    return rest == 0 || DropBytes(rest, Clock::now() + TransferTimeout(rest, port_->baud, lineMargin_.load()));
}

void ComPortTransport::PurgeTransport()
{
    readAhead_.clear();
    if (port_)
        ::tcflush(port_->fd, TCIOFLUSH);
}

bool ComPortTransport::CloseTransport()
{
    if (!port_)
        return false;
    open_ = false;
    readAhead_.clear();
    const bool released = ComPortRegistry::Instance().Release(port_);
    port_.reset();
    return released;
}

std::unique_lock<std::mutex> ComPortTransport::LockLine()
{
    return port_ ? std::unique_lock<std::mutex>(port_->line) : std::unique_lock<std::mutex>();
}

}  // namespace jov::motion::fieldbus::comlink
