/*
 * Keeps one motion program source per drive and moves that drive's programs between the drive, the
 * motion cache and the move subscribers. A lookup makes the source on first use; its Initialize
 * ties the cache to the drive's storage area and broadcasts the source. Reload reads the programs
 * again and carries the sequence program's breakpoints across, while Store packs the programs and
 * sends them to a connected drive. The registry has to exist before the first lookup, as a lookup
 * without it gives null.
 */
#include "gui/motion/MotionProgramSource.h"

#include "control/blockstore/BlockStoreExchange.h"
#include "control/controller/DriveController.h"
#include "control/storage/ProgramDrives.h"
#include "programs/MotionCache.h"
#include "programs/ProgramPacker.h"
#include "storage/StorageAreaRegistry.h"

#include <array>
#include <map>
#include <memory>
#include <optional>

namespace jov::setup::qor::drive {

namespace {

using motion::drive::programs::MotionCache;
using motion::drive::programs::MotionSequence;
using motion::drive::programs::ProgramPacker;

// The packers' registry is given the address of drives, so this struct is kept on the heap, where
// that address stays the same until the reset.
struct SourceRegistry {
    motion::host::ProgramDrives drives;
    std::map<motion::host::DriveController*, std::unique_ptr<MotionProgramSource>> sources;
};

std::unique_ptr<SourceRegistry>& TheSourceRegistry()
{
    static std::unique_ptr<SourceRegistry> registry;
    return registry;
}

constexpr unsigned kProgramSequence = 1;

// A breakpoint of the sequence program remembered across a read: its step and the position of its
// item in that step.
struct RememberedBreakpoint {
    int step = 0;
    int position = 0;
};

}  // namespace

MotionProgramSource::~MotionProgramSource()
{
    indexing::UnregisterMoveSource(this);
}

bool MotionProgramSource::Initialize()
{
    // Without a packer for the drive nothing is registered or broadcast, and the lookup that made
    // the source drops it.
    if (ProgramPacker::ForDrive(drive_) == nullptr)
        return false;
    MotionCache& cache = MotionCache::ForDrive(drive_);
    motion::drive::IDataRequester* requester = drive_;
    jov::persist::storagearea::StorageAreaRegistry::GetArea(requester).AddConsumer(&cache);
    indexing::BroadcastMove(this);
    return true;
}

// Returns whether the read succeeded; the breakpoints, the owner and the broadcast are dealt with
// either way.
bool MotionProgramSource::Reload()
{
    MotionCache& cache = MotionCache::ForDrive(drive_);
    std::array<std::optional<RememberedBreakpoint>, 2> remembered;
    if (MotionSequence* program = cache.GetSequence(kProgramSequence); program != nullptr)
        for (unsigned slot = 0; slot < remembered.size(); ++slot) {
            // Kept as numbers, not as an item pointer, since the read may replace the step's
            // items.
            RememberedBreakpoint kept;
            if (program->ResolveBreakpoint(slot, kept.step, kept.position))
                remembered[slot] = kept;
        }

    const bool read = ProgramPacker::Reload(drive_);

    if (MotionSequence* program = cache.GetSequence(kProgramSequence); program != nullptr) {
        program->ClearBreakpoints();
        for (const auto& kept : remembered) {
            if (!kept)
                continue;
            // A breakpoint whose place is gone is dropped: one at position 2 needs a step with at
            // least three items.
            auto* step = program->GetStep(static_cast<unsigned>(kept->step));
            if (step != nullptr && static_cast<int>(step->Items().size()) > kept->position)
                program->SetBreakpoint(kept->step, step->Items()[static_cast<std::size_t>(kept->position)].get(), 1);
        }
    }
    owner_ = nullptr;
    indexing::BroadcastMove(this);
    return read;
}

bool MotionProgramSource::Store(std::string& error, bool* programsStored)
{
    if (programsStored != nullptr)
        *programsStored = false;
    ProgramPacker* packer = ProgramPacker::ForDrive(drive_);
    if (packer == nullptr) {
        error = "The drive's motion programs could not be read.";
        return false;
    }
    bool packed = false;
    if (!packer->PackAndStore(error, &packed))
        return false;
    // Without a link the programs stay with the project (its storage areas): nothing runs them
    // until a download gives them to the drive.
    if (!drive_->IsConnected())
        return true;
    // The areas' blocks reach the drive now, the programs first: a run must find what was applied.
    if (auto* programs = drive_->GetStoreExchange(2);
        programs != nullptr && !(programs->Initialize() && programs->ExchangeModified())) {
        error = "The drive did not take the program.";
        return false;
    }
    // Set before the texts are sent: if the drive refuses those, Store returns false while this
    // still tells that packed programs reached it, and the cache's modified mark is not cleared.
    if (programsStored != nullptr)
        *programsStored = packed;
    if (auto* texts = drive_->GetStoreExchange(0);
        texts != nullptr && !(texts->Initialize() && texts->ExchangeModified())) {
        error = "The drive did not take the program's texts.";
        return false;
    }
    MotionCache::ForDrive(drive_).SetModified(false);  // the drive holds what the cache holds
    return true;
}

void CreateMotionProgramSourceRegistry()
{
    auto& registry = TheSourceRegistry();
    if (registry != nullptr)
        return;
    registry = std::make_unique<SourceRegistry>();
    ProgramPacker::CreateRegistry(&registry->drives);
}

void DestroyMotionProgramSourceRegistry()
{
    auto& registry = TheSourceRegistry();
    if (registry == nullptr)
        return;
    // The sources go first, then the packers, and last the registry holding the drives the packers
    // were given.
    registry->sources.clear();
    ProgramPacker::ReleaseAll();
    registry.reset();
}

MotionProgramSource* GetMotionProgramSource(motion::host::DriveController* drive)
{
    auto& registry = TheSourceRegistry();
    if (registry == nullptr || drive == nullptr)
        return nullptr;
    if (const auto found = registry->sources.find(drive); found != registry->sources.end())
        return found->second.get();
    auto made = std::make_unique<MotionProgramSource>(drive);
    MotionProgramSource* source = made.get();
    // Entered before Initialize, so that a lookup for the same drive during its broadcast finds
    // this source instead of making a second.
    registry->sources[drive] = std::move(made);
    if (source->Initialize())
        return source;
    // A source that failed is not kept, so the next lookup tries again.
    registry->sources.erase(drive);
    return nullptr;
}

void ReleaseMotionProgramSource(motion::host::DriveController* drive)
{
    // Erasing destroys the source, so pointers from earlier lookups end here; a drive without a
    // source changes nothing.
    if (auto& registry = TheSourceRegistry(); registry != nullptr)
        registry->sources.erase(drive);
}

}  // namespace jov::setup::qor::drive
