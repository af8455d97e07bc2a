#pragma once

#include "drivesim/CatalogueDictionary.h"
#include "drivesim/ObjectStoreDecorator.h"
#include "drivesim/StartupValues.h"

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

namespace jov::motion::drivesim {

class SimulatorLog;

// The drive's non-volatile memory, in front of its dictionary. It holds the
// stored configuration: the words of every object the catalogue marks as
// stored and that a host may write (read-only stored objects describe the
// firmware and the board, which no store changes). A write of the
// configuration-store object stores the configuration, and the drive takes
// its time over it (the host waits for the acknowledgement); a write of the
// configuration-restore object puts the stored configuration back. The word
// written must name a storage area of the host's sequence (any other word is
// refused); every area is kept here, so each area stores or restores the
// whole configuration. Newer drives take the store and restore guard words
// through the file-transfer command word instead, and a drive reset word
// restarts the drive from what it stored (see NonVolatileCommands.h); other
// words written there start nothing. A drive that starts, or restarts here,
// takes up the values that act only from a start (StartupValues). A drive
// that restarts as a whole (RestartingDrive) starts a new memory instead.
//
// With a file the memory survives a restart of the simulated drive: it is
// kept in the file (a value image, see ValueImageFile) after every store,
// and a drive that starts with the file starts from what it stored.
class NonVolatileMemory : public ObjectStoreDecorator {
public:
    struct Settings {
        // Empty: the memory lives as long as the object.
        std::filesystem::path file;
        // How long a store takes the drive.
        std::chrono::milliseconds storeTime{500};
    };

    // `next` leads to `dictionary`. The dictionary's present values are the
    // drive's defaults and the memory's first content; a file that exists
    // replaces that content and is restored at once. Throws
    // std::runtime_error for a file that cannot be read or is no image of this
    // dictionary.
    NonVolatileMemory(IObjectStore& next, CatalogueDictionary& dictionary, SimulatorLog& log, Settings settings);

    // False, with the memory and its file as they were, when the file cannot
    // be written.
    bool Store();
    void Restore();
    // The defaults into the configuration and into the memory (and its file).
    bool ResetToDefaults();

    // A copy of the memory: an image of the whole value cache, of which the
    // stored configuration's words count.
    std::vector<std::uint16_t> Image() const;
    const std::vector<WordRange>& StoredRanges() const { return ranges_; }

    StoreResult Write(ObjectAddress address, std::span<const std::uint8_t> data) override;

private:
    // Puts the configuration of `image` into the memory and its file.
    bool Keep(const std::vector<std::uint16_t>& image, const char* what);

    CatalogueDictionary& dictionary_;
    SimulatorLog& log_;
    Settings settings_;
    std::vector<WordRange> ranges_;
    std::vector<std::uint16_t> defaults_;
    enum class Command { None, Store, Restore, Restart, Refused };
    // What a write asks of the memory.
    Command CommandOf(ObjectAddress address, std::span<const std::uint8_t> data) const;

    std::optional<ObjectAddress> storeAddress_;
    std::optional<ObjectAddress> restoreAddress_;
    std::optional<ObjectAddress> fileTransferCommandAddress_;
    std::optional<ObjectAddress> resetAddress_;
    mutable std::mutex lock_;
    std::vector<std::uint16_t> image_;
    StartupValues startup_;
};

}  // namespace jov::motion::drivesim
