#pragma once

namespace jov::motion::drive {

class IDriveConnector;
class IDriveReporter;
class IStorageTransfer;

// The host-side controller of one drive as the rest of the program reaches
// it: its connectors, its reporter, its storage areas and the whole-drive
// operations. Its identity is the key of every per-drive registry.
class IDataRequester {
public:
    virtual ~IDataRequester() = default;

    // The connector of the link through which the drive is reached now, the
    // preferred one when both are open; null while the drive is not connected.
    virtual IDriveConnector* GetActiveConnector(int preferredLink) = 0;
    virtual IDriveConnector* GetConnector(int linkIndex) = 0;
    virtual IDriveConnector* GetDefaultConnector() = 0;
    virtual IDriveReporter* GetReporter() = 0;
    virtual IStorageTransfer* GetStorageTransfer() = 0;
    // The drive has a configuration and an open link.
    virtual bool IsConnected() = 0;

    // The drive's whole configuration into the cache; 1 on success, else 0.
    virtual int UploadAll() = 0;
    // The cache into the drive; with ignoreFailures refused objects do not
    // end the download. 1 on success, else 0.
    virtual int Restore(bool ignoreFailures) = 0;
    // The drive's configuration into its non-volatile memory, and back.
    virtual bool StoreConfiguration() = 0;
    virtual bool RestoreConfiguration() = 0;
    virtual bool ResetDrive() = 0;
};

}  // namespace jov::motion::drive
