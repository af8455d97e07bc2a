#pragma once

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

// What the UDP and the serial servers share.
namespace jov::motion::drivesim {

// How often a waiting server looks whether it should stop.
inline constexpr std::chrono::milliseconds kStopPoll{50};

// A failed system call's text: what was tried, then errno's explanation.
inline std::string SystemErrorText(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

}  // namespace jov::motion::drivesim
