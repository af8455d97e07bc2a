#pragma once

#include "comm/ErrorMessage.h"
#include "comm/IMessage.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <span>

namespace jov::motion::host::comm {

// One message of a batch (IMessageExecutor::ExecuteBatch).
struct BatchMessage {
    Messages::IMessage* message = nullptr;
    // Asked right before the message would be sent, with the batch's message
    // before it executed and decoded: false leaves this message and the rest
    // of the batch unsent. Empty: sent whenever everything before it
    // succeeded. Not asked for the first message. A handle may ask it on its
    // link's thread, so it must only look at the message it is given and at
    // what no other thread changes meanwhile.
    std::function<bool(const Messages::IMessage& previous)> sendIf;
};

// What became of a batch.
struct BatchOutcome {
    // Messages executed and decoded, counted from the first.
    std::size_t executed = 0;
    // The failure that ended the batch early; null when it ran to its end or
    // a sendIf stopped it.
    std::unique_ptr<Messages::ErrorMessage> error;
};

// Executes typed drive messages on a drive link (the link's request handle).
class IMessageExecutor {
public:
    virtual ~IMessageExecutor() = default;

    // Executes one message as one SDO and waits for it; null on success,
    // otherwise what failed. Failures of the message's own encoding or decoding
    // come back as an ErrorMessage too.
    virtual std::unique_ptr<Messages::ErrorMessage> Execute(Messages::IMessage* message) = 0;

    // Executes the messages in order, each as one SDO, and waits for all of
    // them; the batch ends at the first failure or at a sendIf that answers
    // false. A handle of a link hands the whole batch to the link at once, so
    // that the messages follow one another on the line without waiting for the
    // caller; this default executes them one by one.
    virtual BatchOutcome ExecuteBatch(std::span<const BatchMessage> batch)
    {
        BatchOutcome outcome;
        for (std::size_t i = 0; i < batch.size(); ++i) {
            if (i > 0 && batch[i].sendIf && !batch[i].sendIf(*batch[i - 1].message))
                break;
            outcome.error = Execute(batch[i].message);
            if (outcome.error != nullptr)
                break;
            ++outcome.executed;
        }
        return outcome;
    }
};

}  // namespace jov::motion::host::comm
