#pragma once

#include "programs/MotionCache.h"
#include "programs/ProgramCodec.h"
#include "storage/RecordStore.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace jov::motion::host {
class DriveController;
}

namespace jov::motion::drive {
class IDataRequester;
class IStorageTransfer;
}  // namespace jov::motion::drive

namespace jov::motion::drive::programs {

class IProgramDrives;

/// Packs a drive's motion cache into its motion-script storage area (area 2) and reads it back.
///
/// Area image: a 150-byte header ("Packed I1S1", versions 1.1, page size, two sections, the
/// section table in words and a CRC-16 over the header and the sections, high byte first), then
/// section 0 (the index table) and section 1 (the program), each a step table followed by one
/// record per item. Texts the drive does not need go to the record store of storage area 0.
class ProgramPacker {
public:
    static constexpr const char* kHeaderName = "Packed I1S1";
    static constexpr std::size_t kHeaderBytes = 150;

    /// The page size a drive that does not tell its own has, in words.
    static constexpr std::uint16_t kDefaultPageSize = 1024;

    /// A packer of its own, not registered: `texts` is the record store of the drive's storage
    /// area 0 (classes 0 and 1 are ours), which the caller writes to the drive.
    ProgramPacker(IStorageTransfer& transfer, MotionCache& cache, jov::persist::storagearea::RecordStore& texts,
                  MotionScales scales, std::uint16_t pageSize);
    ~ProgramPacker();
    ProgramPacker(const ProgramPacker&) = delete;
    ProgramPacker& operator=(const ProgramPacker&) = delete;

    /// The process's packers, one per drive controller. `drives` (not owned) turns a controller
    /// into its storage face; a second call keeps the registry and takes the new `drives`.
    static void CreateRegistry(IProgramDrives* drives);
    /// The drive's packer, made on first use: it reads the drive's storage area 0 (the texts) and
    /// takes the script area's size, the page size and the motion scales from the drive model,
    /// then reads the program. Null without a registry, and when the first read of a new packer
    /// failed (then the next call makes and reads a new one).
    static ProgramPacker* ForDrive(host::DriveController* drive);
    /// Gets or makes the drive's packer as ForDrive does and reads the program again.
    static bool Reload(host::DriveController* drive);
    static void ReleaseDrive(host::DriveController* drive);
    /// Deletes every packer and the registry.
    static void ReleaseAll();

    /// The script area's size in bytes and the page size in words the packer works with.
    std::size_t ScriptAreaSize() const { return scriptAreaSize_; }
    std::uint16_t PageSize() const { return pageSize_; }

    /// What the records cannot hold; a program with any of these is not packed, so that a store
    /// never changes a program behind the user's back.
    std::vector<std::string> StoreProblems();

    /// Builds the area image and the texts. Checks every bound (storable items, page size per
    /// section, the area size) before anything is replaced; on failure `error` says why and the
    /// image and the record store are left as they were.
    bool Pack(std::size_t areaSize, std::vector<std::uint8_t>& image, std::string& error);
    /// Packs and writes storage area 2; false, with nothing changed, when the program is refused.
    /// A registered packer then writes the texts into storage area 0 as well. `programWritten`,
    /// when given, tells whether storage area 2 was written (a failure may be the texts' alone).
    bool PackAndStore(std::string& error, bool* programWritten = nullptr);

    /// Empties the program and stores the empty program.
    bool ClearAndStore(std::string& error);
    /// Writes one home or index move into storage area 1, the drive's immediate-move area; false
    /// for any other item, or when the area cannot hold the record or the write fails.
    bool PackImmediate(const Step& item);

    /// The words the records of sequence n take (0 when there is no such sequence). Programs of
    /// minor version 0 count only their index records.
    std::uint16_t SequenceWords(unsigned n);
    /// Where the item's record starts within step s of sequence n, in words; 0 when the
    /// sequence, the step or the item is missing.
    std::uint16_t ItemWordOffset(unsigned n, unsigned s, const Step* item);

    /// Reads storage area 2 into the cache; an empty area or an unusable header gives an empty
    /// program with a fresh header; false on a failing read or a CRC mismatch.
    bool Unpack();
    /// The same over an image already read; every offset and length is checked against it.
    bool UnpackImage(std::span<const std::uint8_t> image, std::size_t areaSize);

private:
    ProgramPacker(host::DriveController* drive, IDataRequester& requester);
    /// A registered packer's record store of storage area 0 and its drive's values, as the drive
    /// model and the registry hold them now.
    jov::persist::storagearea::RecordStore& Texts();
    void RefreshFromDrive();

    struct WorkItem {
        Step* item = nullptr;
        int itemIndex = 0;
        int wordOffset = 0;
        std::uint16_t reference = 0xFFFF;
    };

    bool PackSection(int sequence, std::vector<std::uint8_t>& out, ProgramCodec& codec);
    std::uint16_t ReferenceOf(const Step& item, const SequenceStep& step, const std::vector<WorkItem>& work,
                              int sequence);
    bool UnpackSection(int sequence, std::span<const std::uint8_t> section, ProgramCodec& codec);
    void ResolveReferences(int sequence, SequenceStep& step, std::vector<WorkItem>& work);
    void ResetHeader();

    host::DriveController* drive_ = nullptr;  // set for a registered packer
    IDataRequester* requester_ = nullptr;     // its storage face
    IStorageTransfer& transfer_;
    MotionCache& cache_;
    jov::persist::storagearea::RecordStore* texts_;  // of a packer of its own
    MotionScales scales_;
    std::uint16_t pageSize_;
    std::size_t scriptAreaSize_ = 0;  // 0: the size storage area 2 reports
};

}  // namespace jov::motion::drive::programs
