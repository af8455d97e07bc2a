#pragma once

namespace JOV_SHARED::PUB_SUB {

// A callback raised on one thread and executed later on a subscriber worker's thread.
class IPubSubMessage {
public:
    virtual ~IPubSubMessage() = default;
    virtual void Execute() = 0;
};

}  // namespace JOV_SHARED::PUB_SUB
