#pragma once

#include "transfer/ITransferHost.h"

namespace jov::motion::host {

// The drive-control layer's side of the parameter-group transfers: each drive's cache editor,
// request handles of the link it is reached through, and whether it is connected, all found
// through its host resources. The program installs one for every transfer set
// (TransferSet::SetEnvironment).
class DriveTransferHost : public drive::transfer::ITransferHost {
public:
    drive::config::CacheEditor* GetCacheEditor(DriveController* drive) override;
    std::unique_ptr<comm::ObjectRequester> CreateRequester(DriveController* drive) override;
    bool IsConnected(DriveController* drive) override;
};

}  // namespace jov::motion::host
