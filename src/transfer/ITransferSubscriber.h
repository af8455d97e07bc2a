#pragma once

namespace jov::motion::drive::transfer {

// Hears about changes of the parameter groups it subscribed to in a drive's transfer set. A
// handler returns false to stop the notification (for instance after the user declined a
// change); the subscribers after it hear nothing of that event.
class ITransferSubscriber {
public:
    virtual ~ITransferSubscriber() = default;
    // A form changed the group in the working model (or asks whether it may).
    virtual bool OnTransferChanged(int groupId) = 0;
    // The group was stored from the working model into the value cache.
    virtual bool OnTransferredToCache(int groupId) = 0;
    // The group was loaded from the value cache and differs from the working model.
    virtual bool OnTransferredFromCache(int groupId) = 0;
};

}  // namespace jov::motion::drive::transfer
