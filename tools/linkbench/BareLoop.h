#pragma once

#include <span>

namespace jov::motion::linkbench {

// The bytes of one request and of its reply, as the line carries them.
struct ExchangeSize {
    int request = 0;
    int reply = 0;
};

// A bare request/reply loop over a transport: a responder that answers every
// request with a reply of the size the request names and does nothing else,
// and a host that sends each request and waits for the whole reply. What a
// link does beyond that (its protocol, the drive's work) is what it costs
// over the bare loop.
class BareLoop {
public:
    virtual ~BareLoop() = default;
    // Runs the exchanges once, one after the other; returns the seconds they took.
    virtual double Run(std::span<const ExchangeSize> exchanges) = 0;
};

}  // namespace jov::motion::linkbench
