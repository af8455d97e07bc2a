#pragma once

#include "control/blockstore/BlockStore.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace jov::motion::drive::config {
class CacheEditor;
class ValueCache;
}  // namespace jov::motion::drive::config

namespace jov::motion::host {
class DriveController;
class HostResources;
}  // namespace jov::motion::host

namespace jov::motion::host::comm {

// Moves one storage area of a drive between the drive and a host copy (a
// BlockStore). The drive gives the area one block at a time: the host
// writes the block's byte offset to an offset parameter and moves the
// block's bytes through a data parameter, whose words in the value cache are
// the block window. Blocks are fetched on demand and written back when known
// or modified. Requests go through the writer of the drive's link (link 1
// preferred) and wait.
class BlockStoreExchange {
public:
    enum Kind : int { kUserArea = 0, kSequenceArea = 1, kFileTransferArea = 2 };

    virtual ~BlockStoreExchange();

    Kind GetKind() const { return kind_; }

    // Binds to the drive's current cache and editor and sets up the store
    // (once); false without them.
    virtual bool Initialize();
    // The area's size as the cache holds it; 0 without an editor.
    virtual int GetAreaSize(const drive::config::CacheEditor* editor);
    virtual int GetSize();
    virtual bool Write(std::size_t offset, std::size_t length, const void* source);
    virtual bool Read(std::size_t offset, std::size_t length, void* destination);
    // Every block from the drive; the host's changes are overwritten.
    virtual bool Sync();
    // The blocks the host holds and has not changed, from the drive again; its changes stay.
    bool Refresh();
    virtual bool ExchangeKnown();
    virtual bool ExchangeModified();

    const BlockStore* GetStore() const { return store_.get(); }

protected:
    struct Parameters {
        int areaSizeParameter;  // of ControlBoardConfig; -1: a fixed size
        int offsetObject;
        int offsetReadParameter;
        int offsetWriteParameter;
        int dataObject;
        int dataParameter;
    };

    BlockStoreExchange(DriveController* controller, Kind kind, Parameters parameters);

    DriveController* GetController() const { return controller_; }

private:
    bool IsConnected() const;
    bool FetchBlock(std::size_t index);
    bool WriteBlocks(const std::function<bool(std::size_t)>& select);
    void WindowToBytes(std::uint8_t* bytes) const;
    void BytesToWindow(const std::uint8_t* bytes);

    DriveController* controller_;
    Kind kind_;
    Parameters parameters_;
    drive::config::ValueCache* cache_ = nullptr;
    drive::config::CacheEditor* editor_ = nullptr;
    std::unique_ptr<BlockStore> store_;
    std::span<std::uint16_t> window_;
};

// Storage area 0 of drives up to protocol index 16.
class UserStoreExchange : public BlockStoreExchange {
public:
    explicit UserStoreExchange(DriveController* controller);
};

// Storage area 2, the motion-script area.
class SequenceStoreExchange : public BlockStoreExchange {
public:
    explicit SequenceStoreExchange(DriveController* controller);
};

// Storage area 0 of drives from protocol index 17 on: a 2048-byte block of
// the drive-storage record that the drive keeps in its file storage (the
// user record up to protocol index 25, the private record from 26 on),
// moved with the record. Read and Write work on the record in the cache, also
// while no link is open; they throw std::runtime_error when the drive has no
// resources or cache editor. Sync and the exchanges need an open link.
class FT_BlockStoreExchange : public BlockStoreExchange {
public:
    static constexpr std::size_t kAreaSize = 2048;

    explicit FT_BlockStoreExchange(DriveController* controller);

    bool Initialize() override { return true; }
    int GetAreaSize(const drive::config::CacheEditor*) override { return GetSize(); }
    int GetSize() override { return static_cast<int>(kAreaSize); }
    bool Write(std::size_t offset, std::size_t length, const void* source) override;
    bool Read(std::size_t offset, std::size_t length, void* destination) override;
    bool Sync() override;
    bool ExchangeKnown() override;
    bool ExchangeModified() override { return ExchangeKnown(); }

private:
    bool TransferRecords(bool isRead);
    drive::config::CacheEditor& Editor() const;
};

}  // namespace jov::motion::host::comm
