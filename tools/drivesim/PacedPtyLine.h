#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace jov::motion::drivesim {

// The device's end of a pseudo-terminal, made to behave as a serial line at a
// baud rate in both directions. A byte takes 10 bit times on the line (start
// bit, 8 data bits, stop bit) and is there for the far end only once its last
// bit has crossed; bytes follow each other on the line, so each direction is
// free again only after what it carries has crossed. A pseudo-terminal itself
// moves any number of bytes at once: the host's bytes are read as soon as
// they come and held until their time, and the bytes to the host are written
// when theirs comes.
class PacedPtyLine {
public:
    using Clock = std::chrono::steady_clock;

    // master: the pseudo-terminal's non-blocking master side, which stays the
    // caller's. baudRate 0: bytes cross at once. Made on the thread that will
    // wait: it asks the kernel to wake that thread on time, since the usual
    // slack of 50 us is longer than a byte takes at 230400 baud and above.
    PacedPtyLine(int master, int baudRate);

    // Waits until a byte from the host has crossed, a byte to the host is
    // due, or until comes, whichever is first, and moves what is due: reads
    // what the host wrote, writes what has crossed to the host. False when
    // the terminal refused the bytes to the host (errno tells why); they are
    // dropped. Throws std::runtime_error when waiting fails.
    bool Wait(Clock::time_point until);
    // Takes the bytes from the host that have crossed, in order, into bytes
    // (which it replaces); returns when the last of them crossed, or none when
    // none has.
    std::optional<Clock::time_point> TakeReceived(std::vector<std::uint8_t>& bytes);
    // Puts bytes on the line to the host from at on, behind what it still carries.
    void Send(std::span<const std::uint8_t> bytes, Clock::time_point at);

private:
    struct Crossing {
        std::uint8_t byte;
        Clock::time_point crossed;
    };
    // One direction: the bytes on it and when each will have crossed.
    struct Direction {
        std::deque<Crossing> bytes;
        Clock::time_point freeAt{};
        std::size_t Crossed(Clock::time_point now) const;
    };

    void Put(Direction& direction, std::span<const std::uint8_t> bytes, Clock::time_point at) const;
    void ReadFromHost();
    bool WriteToHost();

    int master_;
    int baudRate_;
    Direction fromHost_;
    Direction toHost_;
    // The host does not read: write again only once the terminal takes bytes.
    bool hostFull_ = false;
    std::vector<std::uint8_t> scratch_;
};

}  // namespace jov::motion::drivesim
