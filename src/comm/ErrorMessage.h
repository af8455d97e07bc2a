#pragma once

#include "comm/IMessage.h"

#include <cstdint>
#include <string>

namespace jov::motion::host::Messages {

// The result of a failed message execution: what failed and where. It answers
// the IMessage queries with the failed message's own index, sub-index, size and
// direction, so that its holder can tell which object failed.
class ErrorMessage : public IMessage {
public:
    // What failed.
    enum Kind : std::int32_t {
        EncodingFailed = 0,  // the message's own encoding or decoding
        RequestFailed = 1,   // the drive or the link refused the SDO
        NoRequest = 2,       // the message yielded no request
    };

    ErrorMessage(std::string text, std::int32_t kind, bool isRead, std::uint16_t index, std::uint16_t subIndex,
                 std::uint16_t payloadSize);

    std::uint16_t GetPayloadSize() const override { return payloadSize_; }
    std::uint16_t GetIndex() const override { return index_; }
    // The failed message's sub-index; 0xFF when it named none (the full value
    // 0xFFFF is GetFailedSubIndex).
    std::uint8_t GetSubIndex() const override { return static_cast<std::uint8_t>(subIndex_); }
    bool IsError() const override { return true; }
    bool IsRead() const override { return isRead_; }
    std::unique_ptr<MessageBuffer> Serialize() override;
    void Deserialize(std::unique_ptr<MessageBuffer> buffer) override;

    std::string GetText() const { return text_; }
    std::int32_t GetKind() const { return kind_; }
    // 0xFFFF when the failed message named no sub-index.
    std::uint16_t GetFailedSubIndex() const { return subIndex_; }

private:
    std::string text_;
    std::int32_t kind_;
    bool isRead_;
    std::uint16_t index_;
    std::uint16_t subIndex_;
    std::uint16_t payloadSize_;
};

}  // namespace jov::motion::host::Messages
