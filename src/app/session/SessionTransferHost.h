#pragma once

#include "transfer/ITransferHost.h"

namespace jov::setup::qor::drive {

// What the parameter-group transfers reach of a drive, found through the drive's host resources:
// its cache editor, a request handle of the link it is reached through now, and whether it is
// connected. One serves every drive of the process.
class SessionTransferHost : public motion::drive::transfer::ITransferHost {
public:
    motion::drive::config::CacheEditor* GetCacheEditor(motion::host::DriveController* drive) override;
    std::unique_ptr<motion::host::comm::ObjectRequester> CreateRequester(motion::host::DriveController* drive) override;
    bool IsConnected(motion::host::DriveController* drive) override;

    // Builds every drive's transfer set with this host and the program's transfer factory; done
    // once at start-up, before a session asks for its transfer set.
    static void InstallTransferEnvironment();
};

}  // namespace jov::setup::qor::drive
