#pragma once

namespace jov::motion::fieldbus {

// Answers whether a reply with a wrong sequence number may be followed by
// further reads of the same reply.
class IRetrySequenceValidator {
public:
    virtual ~IRetrySequenceValidator() = default;
    virtual bool AllowSequenceRetry() = 0;
};

}  // namespace jov::motion::fieldbus
