#include "transfer/LiveRead.h"

#include "comm/ObjectRequester.h"

namespace jov::motion::drive::transfer {

LiveRead::LiveRead() = default;

LiveRead::LiveRead(std::unique_ptr<host::comm::ObjectRequester> requester, std::vector<Access> accesses)
    : requester_(std::move(requester)), accesses_(std::move(accesses))
{}

LiveRead::LiveRead(LiveRead&&) noexcept = default;
LiveRead& LiveRead::operator=(LiveRead&&) noexcept = default;
LiveRead::~LiveRead() = default;

bool LiveRead::Run()
{
    if (requester_ == nullptr)
        return true;
    // After a failure the drive is not asked again: a drive that stopped answering would keep the
    // reader waiting once per access.
    for (const Access& access : accesses_) {
        const bool read = access.parameterId == Access::kWholeObject
                              ? requester_->TransferObject(access.objectId, true, true)
                              : requester_->TransferParameter(access.objectId, access.parameterId, true, true);
        if (!read)
            return false;
    }
    return true;
}

}  // namespace jov::motion::drive::transfer
