#pragma once

#include "transfer/ITransferFactory.h"

namespace jov::motion::drive::transfer {

// The program's transfer factory: makes the transfer class of each group index that has one, and
// null for the rest (those groups are not transferred yet).
class DriveTransferFactory : public ITransferFactory {
public:
    std::unique_ptr<ClassTransfer> Create(int index, DriveController* drive, ITransferHost* host) const override;
};

}  // namespace jov::motion::drive::transfer
