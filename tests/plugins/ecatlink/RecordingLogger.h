/*
 * This logger keeps blocks and errors in two lists, each in call order, for a test to fetch and
 * compare afterwards. One mutex covers both lists, so channel threads may log while the test
 * reads. The order between a block and an error is not kept.
 */
#pragma once

#include "channel/ICommLogger.h"

#include <mutex>
#include <string>
#include <vector>

namespace jov::motion::fieldbus::ecatlink::testing {

// A logger that keeps every call a channel object makes on it.
class RecordingLogger : public ICommLogger {
public:
    struct Block {
        bool sent;
        std::int32_t node;
        std::int32_t kind;
        std::vector<std::uint8_t> bytes;
    };
    struct Error {
        std::int32_t node;
        std::int32_t kind;
        std::int32_t code;
        std::int32_t detail;
        // Compares all four fields, so a test can match a whole entry at once.
        bool operator==(const Error&) const = default;
    };

    bool Open(const std::string&) override { return true; }
    bool LogBlock(bool sent, std::int32_t node, std::int32_t kind, const std::uint8_t* bytes, std::uint32_t length,
                  bool) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        // The bytes are copied, so the caller may reuse its buffer after the call; a length of 0
        // stores an empty block.
        blocks_.push_back({sent, node, kind, std::vector<std::uint8_t>(bytes, bytes + length)});
        return true;
    }
    void LogError(std::int32_t node, std::int32_t kind, std::int32_t code, std::int32_t detail) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        errors_.push_back({node, kind, code, detail});
    }
    void SetVerbose(bool) override {}
    void SetErrorDetail(bool errorDetail) override { errorDetail_ = errorDetail; }
    bool GetErrorDetail() override { return errorDetail_; }

    std::vector<Block> Blocks()
    {
        // The copy is made under the lock and does not grow with later calls.
        std::lock_guard<std::mutex> guard(lock_);
        return blocks_;
    }
    std::vector<Error> Errors()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return errors_;
    }

private:
    std::mutex lock_;
    std::vector<Block> blocks_;
    std::vector<Error> errors_;
    bool errorDetail_ = false;
};

}  // namespace jov::motion::fieldbus::ecatlink::testing
