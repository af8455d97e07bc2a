#pragma once

#include "comm/ErrorMessage.h"
#include "comm/IMessage.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <thread>
#include <utility>
#include <vector>

namespace jov::motion::host::comm {

// One message of a batch (IMessageExecutor::ExecuteBatch).
struct BatchMessage {
    BatchMessage() = default;
    BatchMessage(Messages::IMessage* message, std::function<bool(const Messages::IMessage& previous)> sendIf = {})
        : message(message), sendIf(std::move(sendIf))
    {}

    Messages::IMessage* message = nullptr;
    // Asked right before the message would be sent, with the batch's message
    // before it executed and decoded: false leaves this message and the rest
    // of the batch unsent. Empty: sent whenever everything before it
    // succeeded. Not asked for the first message. A handle may ask it on its
    // link's thread, so it must only look at the message it is given and at
    // what no other thread changes meanwhile.
    std::function<bool(const Messages::IMessage& previous)> sendIf;
    // Only for the first message, a read: makes the batch a poll. Asked with
    // every reply decoded into the message: a time sends the message again
    // then; none ends the polling and goes on with the rest of the batch. A
    // handle asks it on its link's thread, which meanwhile serves the link's
    // other requests; the same care as for sendIf applies.
    std::function<std::optional<std::chrono::steady_clock::time_point>(const Messages::IMessage& reply)> pollAgainAt;
};

// What became of a batch.
struct BatchOutcome {
    // Messages executed and decoded, counted from the first.
    std::size_t executed = 0;
    // The failure that ended the batch early; null when it ran to its end or
    // a sendIf stopped it.
    std::unique_ptr<Messages::ErrorMessage> error;
};

// A batch handed to a link and not yet waited for (IMessageExecutor::StartBatch).
class PendingBatch {
public:
    virtual ~PendingBatch() = default;
    // Waits until the batch has run; once only.
    virtual BatchOutcome Wait() = 0;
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
    // caller; this default executes them one by one, and polls on the
    // calling thread.
    virtual BatchOutcome ExecuteBatch(std::span<const BatchMessage> batch)
    {
        BatchOutcome outcome;
        for (std::size_t i = 0; i < batch.size(); ++i) {
            if (i > 0 && batch[i].sendIf && !batch[i].sendIf(*batch[i - 1].message))
                break;
            outcome.error = Execute(batch[i].message);
            while (i == 0 && outcome.error == nullptr && batch[0].pollAgainAt) {
                const auto again = batch[0].pollAgainAt(*batch[0].message);
                if (!again)
                    break;
                std::this_thread::sleep_until(*again);
                outcome.error = Execute(batch[0].message);
            }
            if (outcome.error != nullptr)
                break;
            ++outcome.executed;
        }
        return outcome;
    }

    // ExecuteBatch in two halves: the link may run the batch while the caller
    // does something else, and Wait gives its outcome. The messages and the
    // functions of the batch must stay until then; the batch steps themselves
    // are copied. Destroying the pending batch waits for it. This default runs
    // the batch in Wait.
    virtual std::unique_ptr<PendingBatch> StartBatch(std::span<const BatchMessage> batch)
    {
        class Deferred : public PendingBatch {
        public:
            Deferred(IMessageExecutor& executor, std::span<const BatchMessage> batch)
                : executor_(executor), batch_(batch.begin(), batch.end())
            {}
            BatchOutcome Wait() override { return executor_.ExecuteBatch(batch_); }

        private:
            IMessageExecutor& executor_;
            std::vector<BatchMessage> batch_;
        };
        return std::make_unique<Deferred>(*this, batch);
    }
};

}  // namespace jov::motion::host::comm
