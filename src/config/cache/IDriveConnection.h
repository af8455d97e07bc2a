#pragma once

namespace jov::motion::drive::config {

class CacheEditor;

/// What a drive's configuration version needs of the drive it describes. The drive's controller
/// side (host resources and its links) implements it; a configuration version built for a project
/// file has none.
class IDriveConnection {
public:
    virtual ~IDriveConnection() = default;

    /// True when a link to the drive is open.
    virtual bool IsConnected() const = 0;

    /// Reads one parameter from the drive into the cache that `target` edits, through the drive's
    /// second link, and waits for the answer; true on success. The target may be a configuration
    /// version that is still being installed, not the one currently in force.
    virtual bool ReadParameter(CacheEditor& target, int objectId, int parameterId) = 0;
};

}  // namespace jov::motion::drive::config
