#pragma once

#include "config/workers/IPubSubMessage.h"

#include <functional>
#include <utility>

namespace JOV_SHARED::PUB_SUB {

// A message that calls one callable without arguments; an empty std::function throws
// std::bad_function_call when executed.
template <typename Callable = std::function<void()>>
class PubSubMessage : public IPubSubMessage {
public:
    explicit PubSubMessage(Callable callable) : callable_(std::move(callable)) {}
    void Execute() override { callable_(); }

private:
    Callable callable_;
};

}  // namespace JOV_SHARED::PUB_SUB
