#pragma once

#include <chrono>

namespace jov::motion::fieldbus {

// Waits until a file descriptor (a serial port, a socket) is ready for the
// poll events asked for, or the deadline passes. 1: ready; 0: the time ran
// out; -1: the descriptor failed or hung up.
int WaitUntilReady(int fd, short events, std::chrono::steady_clock::time_point deadline);

}  // namespace jov::motion::fieldbus
