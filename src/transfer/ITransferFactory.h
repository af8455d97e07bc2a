#pragma once

#include "transfer/ITransferHost.h"

#include <memory>

namespace jov::motion::drive::transfer {

class ClassTransfer;

// Makes the transfer of a group index for a drive; null for an index without a transfer class.
// The transfer set calls it once per index and drive.
class ITransferFactory {
public:
    virtual ~ITransferFactory() = default;
    virtual std::unique_ptr<ClassTransfer> Create(int index, DriveController* drive, ITransferHost* host) const = 0;
};

}  // namespace jov::motion::drive::transfer
