#pragma once

#include "storage/StorageArea.h"

#include <memory>

namespace jov::motion::drive {
class IDataRequester;
}

namespace jov::persist::storagearea {

/// Moves a drive's storage area 0 between the drive and its StorageArea: the area holds a 32-bit
/// length, little-endian, followed by that many bytes of serialised records.
class StorageAreaReader {
public:
    explicit StorageAreaReader(motion::drive::IDataRequester* drive) : drive_(drive) {}

    void Bind(StorageArea* area) { area_ = area; }
    /// Reads the area from the drive into the records; false when the drive has no storage, the
    /// area is empty, the read fails or the image does not load (the records then stay).
    bool Read();
    /// Packs the records and writes them to the drive; false when they do not fit the area, and
    /// when the drive's area holds records this reader has never read (writing would lose them).
    bool Write();
    /// Whether a Read has succeeded since the reader was made.
    bool HasRead() const { return hasRead_; }
    bool HasWritten() const { return hasWritten_; }

private:
    motion::drive::IDataRequester* drive_;
    StorageArea* area_ = nullptr;
    bool hasRead_ = false;
    bool hasWritten_ = false;
};

/// The storage areas 0 of the drives and their readers, one of each per drive, made on first use
/// and kept until the drive is removed. Safe to use from any thread; an area itself is not.
class StorageAreaRegistry {
public:
    static StorageArea& GetArea(motion::drive::IDataRequester* drive);
    /// The drive's reader, bound to its area; reads the area from the drive until a read succeeds.
    static StorageAreaReader& GetReader(motion::drive::IDataRequester* drive);
    /// The drive's reader when it has one; makes and reads nothing.
    static StorageAreaReader* FindReader(motion::drive::IDataRequester* drive);
    /// Forgets the drive's area and reader; null forgets every drive.
    static void Remove(motion::drive::IDataRequester* drive);
};

}  // namespace jov::persist::storagearea
