#pragma once

namespace jov::motion::host {
class DriveController;
}

namespace jov::motion::drive {
class IDataRequester;
}

namespace jov::motion::drive::programs {

/// What the packers of the drives need of the drive-control layer, which implements it: the face
/// of a drive controller through which its storage areas are reached. (The programs layer holds
/// the controller only as a key and never includes it.)
class IProgramDrives {
public:
    virtual ~IProgramDrives() = default;
    virtual IDataRequester* RequesterOf(host::DriveController* drive) = 0;
};

}  // namespace jov::motion::drive::programs
