/*
 * Hands the controller back unchanged as its own requester; the implicit conversion needs
 * DriveController's full definition.
 */
#include "control/storage/ProgramDrives.h"

#include "control/controller/DriveController.h"

namespace jov::motion::host {

drive::IDataRequester* ProgramDrives::RequesterOf(DriveController* drive)
{
    return drive;
}

}  // namespace jov::motion::host
