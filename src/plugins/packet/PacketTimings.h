#pragma once

#include <chrono>

namespace jov::motion::fieldbus {

// The waits of the packet interface. The defaults are what a drive needs;
// tests shorten them.
struct PacketTimings {
    using Milliseconds = std::chrono::milliseconds;

    // Handed to the transport at Open: the longest wait for a reply or for a send.
    Milliseconds readTimeout{300};
    Milliseconds writeTimeout{300};
    // Pause before a write is sent again after a failed acknowledgement.
    Milliseconds retryPause{200};
    // The encoder memory needs longer between attempts.
    Milliseconds encoderMemoryRetryPause{300};
    // A commutation-commander write while error detail is logged.
    Milliseconds commutationRetryPause{2000};
    // How long a slow write (a store to non-volatile memory, a firmware block)
    // is waited for without sending it again, and the pause between looks.
    Milliseconds longWriteWindow{4000};
    Milliseconds longWritePollPause{100};
};

}  // namespace jov::motion::fieldbus
