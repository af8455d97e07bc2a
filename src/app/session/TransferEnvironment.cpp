/*
 * Hands TransferSet one process-wide host and factory.
 */
#include "app/session/TransferEnvironment.h"

#include "control/resources/DriveTransferHost.h"
#include "transfer/DriveTransferFactory.h"
#include "transfer/TransferSet.h"

namespace jov::setup::qor::drive {

void InstallTransferEnvironment()
{
    // Both are static so that the addresses passed on stay valid after the return.
    static motion::host::DriveTransferHost host;
    static const motion::drive::transfer::DriveTransferFactory factory;
    motion::drive::transfer::TransferSet::SetEnvironment(&host, &factory);
}

}  // namespace jov::setup::qor::drive
