#pragma once

#include "comm/ErrorMessage.h"
#include "comm/IMessageExecutor.h"
#include "comm/ParseException.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace jov::motion::host::Messages::testing {

using Bytes = std::vector<std::uint8_t>;

// The bytes a write message sends.
inline Bytes Written(IMessage& message)
{
    const std::unique_ptr<MessageBuffer> buffer = message.Serialize();
    return Bytes(buffer->GetData(), buffer->GetData() + buffer->GetSize());
}

// Hands a message a reply as the requester does.
inline void Reply(IMessage& message, const Bytes& bytes)
{
    auto buffer = std::make_unique<MessageBuffer>(static_cast<std::uint32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), buffer->GetData());
    message.Deserialize(std::move(buffer));
}

// The text of the ParseException that calling throws; empty when none.
template <typename Call>
std::string ParseFailure(Call&& call)
{
    try {
        call();
    } catch (const ParseException& failure) {
        return failure.what();
    }
    return {};
}

// A drive link for message tests: executes messages as the request handle
// does, records what is written, answers reads from a queue of replies and
// refuses the requests whose numbers (counted from 0) are marked.
class FakeRequester : public comm::IMessageExecutor {
public:
    struct Write {
        std::uint16_t index;
        std::uint8_t subIndex;
        Bytes bytes;
    };

    std::unique_ptr<ErrorMessage> Execute(IMessage* message) override
    {
        const int request = requests_++;
        const std::uint16_t index = message->GetIndex();
        const std::uint16_t size = message->GetPayloadSize();
        const std::uint8_t subIndex = message->GetSubIndex();
        if (refused_.count(request) != 0) {
            char text[96];
            std::snprintf(text, sizeof text, "SDO Failed with Return Status: %d, Command: 0x%04x/%u\n", 7, index,
                          static_cast<unsigned int>(subIndex));
            return std::make_unique<ErrorMessage>(text, 1, message->IsRead(), index, subIndex, size);
        }
        try {
            if (message->IsRead()) {
                Bytes reply = replies_.empty() ? Bytes(size, 0) : replies_.front();
                if (!replies_.empty())
                    replies_.pop_front();
                Reply(*message, reply);
            } else {
                writes_.push_back({index, subIndex, Written(*message)});
            }
        } catch (const ParseException& failure) {
            return std::make_unique<ErrorMessage>(failure.what(), 0, message->IsRead(), index, subIndex, size);
        }
        return nullptr;
    }

    void QueueReply(Bytes reply) { replies_.push_back(std::move(reply)); }
    void Refuse(int request) { refused_.insert(request); }
    const std::vector<Write>& GetWrites() const { return writes_; }

private:
    int requests_ = 0;
    std::set<int> refused_;
    std::deque<Bytes> replies_;
    std::vector<Write> writes_;
};

}  // namespace jov::motion::host::Messages::testing
