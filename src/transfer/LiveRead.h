#pragma once

#include <memory>
#include <vector>

namespace jov::motion::host::comm {
class ObjectRequester;
}

namespace jov::motion::drive::transfer {

// A read of a group's live values (states and measurements the drive reports) from the drive into
// the value cache, for a reader that waits for the drive on a thread of its own: it is made on the
// thread that uses the group's transfer, with a request handle of its own (a handle is used from
// one thread at a time), and touches no model. The transfer takes the values into its model
// afterwards (`ClassTransfer::TakeLiveValues`), back on the thread that owns the models.
class LiveRead {
public:
    // One parameter of an object, or the whole object.
    struct Access {
        static constexpr int kWholeObject = -1;
        int objectId = 0;
        int parameterId = kWholeObject;
    };

    // Reads nothing.
    LiveRead();
    LiveRead(std::unique_ptr<host::comm::ObjectRequester> requester, std::vector<Access> accesses);
    LiveRead(LiveRead&&) noexcept;
    LiveRead& operator=(LiveRead&&) noexcept;
    ~LiveRead();

    bool IsEmpty() const { return requester_ == nullptr || accesses_.empty(); }
    // Any thread: each access from the drive into the cache, waiting for the drive's answer; false
    // when one failed (the handle's error policy has reported it).
    bool Run();

private:
    std::unique_ptr<host::comm::ObjectRequester> requester_;
    std::vector<Access> accesses_;
};

}  // namespace jov::motion::drive::transfer
