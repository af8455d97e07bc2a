#pragma once

#include "transfer/ITransferHost.h"
#include "transfer/ITransferStoredData.h"
#include "transfer/LiveRead.h"
#include "transfer/TransferGroups.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace jov::motion::drive::config {
class ConfigVersion;
class FixedPointFormat;
}  // namespace jov::motion::drive::config

namespace jov::motion::drive::model {
class DriveModel;
}

namespace jov::motion::drive::transfer {

// Reads go from the drive into the cache, writes from the cache to the drive.
inline constexpr int kDirectionWrite = 0;
inline constexpr int kDirectionRead = 1;

// One parameter group of a drive, moved between three places: the raw words of the drive's value
// cache (through its cache editor), the drive's objects (through a request handle of its link)
// and the typed values of the drive model. Every drive has two models: copy 0 holds what was last
// loaded from or stored into the cache, copy 1 is the working copy that forms edit.
//
// A model value is the cached value times GetScale of its object and parameter; a store divides
// by the scale and quantises with the parameter's fixed-point format.
//
// Transfers hold no lock: the drive's transfer set serialises the calls of one drive.
class ClassTransfer {
public:
    // Binds the drive's cache editor, a request handle of its link and both model copies.
    // Without host resources or an open link the transfer works on the models alone.
    ClassTransfer(DriveController* drive, int groupId, ITransferHost* host);
    virtual ~ClassTransfer();

    ClassTransfer(const ClassTransfer&) = delete;
    ClassTransfer& operator=(const ClassTransfer&) = delete;

    int GetGroupId() const { return groupId_; }
    DriveController* GetDrive() const { return drive_; }
    void SetCacheEditor(config::CacheEditor* editor);
    void SetRequester(std::unique_ptr<host::comm::ObjectRequester> requester);
    config::CacheEditor* GetCacheEditor() const { return cacheEditor_.get(); }
    const config::ConfigVersion* GetConfigVersion() const;
    bool HasRequester() const { return requester_ != nullptr; }
    // Whether the drive's link is connected now (false without host resources).
    bool IsDriveConnected() const;

    // The protocol-version index of the drive's configuration as it stands now; -1 without one.
    int GetVersionIndex() const;

    int SelectModel(int model);
    int GetSelectedModelIndex() const { return selectedModel_; }
    model::DriveModel& GetSelectedModel() const;
    model::DriveModel& GetModel(int copy) const;

    // Move one parameter or a whole object between the cache and the drive. While the drive is
    // not connected, or without a request handle, they succeed without sending anything.
    bool TransferParameter(int objectId, int parameterId, int direction, bool wait);
    bool TransferObject(int objectId, int direction, bool wait);

    // A group's values kept in a record of the drive's storage area, named by the group, the key
    // and the index. Load hands the record to ApplyStoredData, or calls NoStoredData when there
    // is none; Save stores what CollectStoredData gives (an empty record when nothing); Reset
    // leaves an empty record of version 0. None of them fails visibly.
    void LoadStoredData(int key, int index);
    void SaveStoredData(int key, int index, int version);
    void ResetStoredData(int key, int index);
    // The record id of a key: group × 256 + key, in 16 bits.
    std::uint16_t StoredDataId(int key) const { return static_cast<std::uint16_t>(groupId_ * 256 + key); }

    double GetScaleRatio(int objectId, int parameterId)
    {
        return GetScale(objectId, parameterId) / GetScale2(objectId, parameterId);
    }

    // The transfers this one needs; the transfer set creates them right after this one.
    virtual std::span<const int> GetDependencies() const { return {}; }
    // Stores the group from the working copy into the cache; with writeEachParameter each changed
    // parameter also goes to the drive at once, otherwise the group's objects as a whole.
    virtual bool ToCache(bool writeEachParameter, bool wait) = 0;
    // Loads the group from the cache into the given copy; true when the copies now differ.
    virtual bool FromCache(int model) = 0;
    // Reads the group's objects from the drive into the cache.
    virtual bool Exchange(bool wait) = 0;
    // Copies the group of copy 0 into copy 1, discarding the working copy's edits.
    virtual void Sync() = 0;
    // A group kept in the counts of a loop's feedback brings both copies to the counts the
    // feedback has now (it may have been read before the feedback had its calibration, or the
    // feedback may have changed since); the others have nothing to do.
    virtual void FollowCountSize() {}

    // The read of the group's live values for a reader on a thread of its own (a request handle of
    // its own, the accesses the group reads now); empty for a group without them or while the drive
    // is not connected. Made on the thread that uses the transfer.
    LiveRead PrepareLiveRead() const;
    // After that read: the live values from the cache into the model, on the thread that owns it.
    virtual void TakeLiveValues() {}

    virtual bool QueryFlag() { return false; }
    virtual bool GetIntRange(int valueId, int parameter, short& min, short& max);
    virtual bool GetRange(int valueId, int parameter, double& step, double& min, double& max);
    virtual void GetFieldRange(int objectId, int parameter, int field, unsigned short& min, unsigned short& max);
    virtual void GetParameterRange(int objectId, int parameter, unsigned short& min, unsigned short& max);
    // The parameter's format range in model terms: step, minimum and maximum times the scale,
    // step kept positive and min <= max; all zero when the parameter has no format.
    virtual void GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max);
    virtual double GetModelValue(int valueId, int parameter, double factor);
    virtual double GetDisplayValue(int objectId, int parameter, double factor);
    virtual double GetScale(int objectId, int parameter);
    // The fixed-point format of the parameter (of the element for arrays) in the drive's version;
    // null when the version lacks it or the value is not fixed point.
    virtual const config::FixedPointFormat* GetFormat(int objectId, int parameter);
    virtual double GetScale2(int objectId, int parameter);
    // The hooks of the stored records: append the blocks to store, take the stored blocks with
    // the record's version, or set the defaults when the drive holds no record.
    virtual void CollectStoredData(int /*key*/, int /*index*/, int /*version*/, StoredBlocks& /*blocks*/) {}
    virtual void ApplyStoredData(int /*key*/, int /*index*/, int /*version*/, StoredBlocks& /*blocks*/) {}
    virtual void NoStoredData(int /*key*/, int /*index*/) {}

protected:
    bool WriteEachParameter() const { return writeEachParameter_; }
    bool WaitForDrive() const { return waitForDrive_; }
    // Every ToCache records its flags first, for the group's own store steps.
    void RecordWriteFlags(bool writeEachParameter, bool wait)
    {
        writeEachParameter_ = writeEachParameter;
        waitForDrive_ = wait;
    }
    host::comm::ObjectRequester* GetRequester() const { return requester_.get(); }
    // What PrepareLiveRead reads now.
    virtual std::vector<LiveRead::Access> LiveAccesses() const { return {}; }
    ITransferHost* GetHost() const { return host_; }
    // Tells the drive's reporter (level 0) that a decoding or encoding step refused a value: the
    // title names the transfer, the text is the prefix and the exception's text ("Unknown
    // exception" when it has none).
    void ReportCaught(const std::string& title, const std::string& prefix, const char* what) const;

private:
    DriveController* drive_;
    int groupId_;
    ITransferHost* host_;
    // The editor of the configuration the transfer was made on, held: a reconnection may install
    // another while a read of this transfer runs.
    std::shared_ptr<config::CacheEditor> cacheEditor_;
    std::unique_ptr<host::comm::ObjectRequester> requester_;
    std::shared_ptr<model::DriveModel> models_[2];
    int selectedModel_ = 0;
    bool writeEachParameter_ = false;
    bool waitForDrive_ = false;
};

}  // namespace jov::motion::drive::transfer
