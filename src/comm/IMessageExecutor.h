#pragma once

#include "comm/ErrorMessage.h"

#include <memory>

namespace jov::motion::host::comm {

// Executes typed drive messages on a drive link (the link's request handle).
class IMessageExecutor {
public:
    virtual ~IMessageExecutor() = default;

    // Executes one message as one SDO and waits for it; null on success,
    // otherwise what failed. Failures of the message's own encoding or decoding
    // come back as an ErrorMessage too.
    virtual std::unique_ptr<Messages::ErrorMessage> Execute(Messages::IMessage* message) = 0;
};

}  // namespace jov::motion::host::comm
