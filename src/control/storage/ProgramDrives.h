#pragma once

#include "programs/IProgramDrives.h"

namespace jov::motion::host {

// The motion-program packers' face of the drive controllers: a controller's storage face is the
// controller itself. The application hands one to ProgramPacker::CreateRegistry.
class ProgramDrives final : public drive::programs::IProgramDrives {
public:
    drive::IDataRequester* RequesterOf(DriveController* drive) override;
};

}  // namespace jov::motion::host
