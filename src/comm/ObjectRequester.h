#pragma once

#include "channel/StatusClass.h"
#include "comm/IMessageExecutor.h"
#include "comm/IRequesterResources.h"
#include "comm/ISDOErrorPolicy.h"
#include "comm/SDORequest.h"

#include <chrono>
#include <memory>

namespace jov::motion::host::comm {

// The request handle of one drive link: every read or write of a drive object
// by the host goes through one. Typed messages are executed as single SDOs;
// each access becomes an SDORequest that the link's request worker executes
// on its own thread while the caller waits.
//
// Failed requests of an operation go to an error policy: the one passed with
// the call (taken over and deleted before the call returns) or, without one,
// the handle's own. Message execution reports through its ErrorMessage only.
//
// A handle is used from one thread at a time; it is cheap to copy and every
// holder keeps its own (a copy gets a clone of the policy).
class ObjectRequester : public IMessageExecutor {
public:
    ObjectRequester(IRequesterResources* resources, DriveController* driveKey, int linkIndex,
                    std::unique_ptr<ISDOErrorPolicy> errorPolicy);
    ObjectRequester(const ObjectRequester& other);
    ObjectRequester& operator=(const ObjectRequester& other);
    ObjectRequester(ObjectRequester&&) noexcept = default;
    ObjectRequester& operator=(ObjectRequester&&) noexcept = default;
    ~ObjectRequester() override;

    // Null on success. A refused request gives kind 1 with the text
    // "SDO Failed with Return Status: <status>, Command: 0x<index>/<sub-index>"
    // and a line end; the message's own encoding or decoding failures kind 0;
    // a message without a request (null, or a sub-index it cannot name) kind 2.
    std::unique_ptr<Messages::ErrorMessage> Execute(Messages::IMessage* message) override;

    DriveController* GetDriveKey() const { return driveKey_; }
    int GetLinkIndex() const { return linkIndex_; }
    ISDOErrorPolicy& GetErrorPolicy() const { return *errorPolicy_; }

private:
    // Looks the drive's link up again; every operation starts with it.
    void RefreshBindings();
    // Hands a request to the worker and waits for it. Without a worker the
    // request fails at once with a line failure.
    void ExecuteAndWait(const std::shared_ptr<fieldbus::SDORequest>& request, bool priority);

    IRequesterResources* resources_;
    DriveController* driveKey_;
    int linkIndex_;
    IRequesterResources::LinkBindings link_;
    std::unique_ptr<ISDOErrorPolicy> errorPolicy_;
};

}  // namespace jov::motion::host::comm
