#pragma once

#include "drivesim/CatalogueDrive.h"
#include "drivesim/FirmwareSession.h"
#include "drivesim/IObjectStore.h"
#include "drivesim/motion/MotorParameters.h"
#include "drivesim/motion/SimulationClock.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace jov::motion::drivesim {

class MovingDrive;
class SimulatorLog;

// An address a drive keeps in its memory. The address of its first start stays the simulator's
// own setting; once a restart finds another address stored, that one acts from then on.
template <class Address>
class StoredAddress {
public:
    // Takes note of the address stored at a start (none: the drive keeps none); true when the
    // address that acts changed to one.
    bool Started(std::optional<Address> stored)
    {
        if (!first_) {
            first_ = stored;
            return false;
        }
        if (!acting_ && stored == *first_)
            return false;
        const bool changed = stored && stored != acting_;
        acting_ = stored;
        return changed;
    }
    // Another firmware starts from its first address again.
    void Forget()
    {
        first_.reset();
        acting_.reset();
    }
    std::optional<Address> Acting() const { return acting_; }

private:
    std::optional<std::optional<Address>> first_;
    std::optional<Address> acting_;
};

// A drive that can restart: a host's mode-change command (0x2088/2) makes it
// restart into its boot loader, its updater or its main firmware, and the
// host's reset word written there restarts it as a power cycle does. For the
// restart time it answers nothing; then it comes back as a fresh drive of the
// new mode: its dictionary rebuilt (the boot loader's objects in boot-loader
// mode), the values of its non-volatile memory loaded again, its motor at
// rest with the bridge off. It serves the daemon version record (0x2088/4) in
// either mode. In boot-loader mode it takes firmware images through its
// firmware session (0x2210).
//
// Its non-volatile memory and its storage files (0x2200) outlive every
// restart: without a memory file of its settings the drive keeps the memory
// in a file of its own. A main-firmware image
// (sub-index 6) whose header names a protocol version (FirmwareModes.h) makes
// the next main firmware speak that version; a firmware of another version
// starts from its defaults, as its stored values no longer fit (a file given
// in the settings is kept beside, with ".<old protocol index>" appended).
// While a main image is being written the main firmware is invalid: the drive
// then refuses to restart into it and comes back in its boot loader from a
// power cycle, until a whole image was received; a drive set up to start in
// its boot loader starts so, as an interrupted download leaves a drive. The
// updater runs only after an updater image (sub-index 5) was received in the
// same boot-loader stay.
class RestartingDrive : public IObjectStore {
public:
    // motion: the motor of the main firmware (none: a drive without one).
    // started: called with every new catalogue drive (to add extra objects).
    // Throws as CatalogueDrive and MovingDrive do.
    RestartingDrive(const CatalogueDriveSettings& settings, std::optional<SimulationSettings> motion,
                    const ISimulationClock& clock, SimulatorLog& log,
                    std::optional<std::chrono::nanoseconds> lagLimit = std::nullopt,
                    std::function<void(CatalogueDrive&)> started = {});
    ~RestartingDrive() override;

    bool InBootLoader() const;
    // The protocol-version index the main firmware speaks.
    int MainProtocolIndex() const;
    // Power off and on again: an open firmware session is lost, and the drive
    // is away for the restart time, then runs its main firmware, or its boot
    // loader when the main firmware is invalid.
    void PowerCycle();
    // The images the boot loader received in closed sessions, by sub-index.
    std::map<std::uint8_t, std::vector<std::uint8_t>> ReceivedImages() const;
    // Runs use(CatalogueDrive&, MovingDrive*) on the present drive, under the lock.
    template <class Use>
    decltype(auto) With(Use&& use)
    {
        std::lock_guard lock(lock_);
        Update();
        return use(*catalogue_, moving_.get());
    }

    bool Answering() const override;
    // The serial address the main firmware stored (object 71 parameter 15, where its protocol
    // version has one) once a restart took up an address other than the one the drive first
    // started with: on its serial line a real drive answers only its own address, but one that
    // keeps its first address answers every address, so that any host setting reaches it. A
    // change of protocol version starts from the first address again.
    std::optional<int> StationAddress() const override;
    // The IPv4 address the main firmware stored (object 70 parameter 2) on a drive of an Ethernet
    // network, under the same rule: none until a restart took up another address.
    std::optional<std::uint32_t> StationIpAddress() const override;
    void ServedOn(std::uint32_t address) override;
    ObjectLookup Lookup(ObjectAddress address) const override;
    StoreResult Read(ObjectAddress address, std::vector<std::uint8_t>& value) override;
    StoreResult Write(ObjectAddress address, std::span<const std::uint8_t> data) override;

private:
    void Start(bool bootLoader) const;
    // Takes note of what a firmware-session write did to the drive's flash.
    void NoteSessionWrite(ObjectAddress address, std::optional<std::uint8_t> receivingBefore, bool accepted);
    void RestartIn(bool bootLoader);
    // Comes back once the restart time is over.
    void Update() const;
    IObjectStore& Front() const;

    CatalogueDriveSettings settings_;
    std::optional<SimulationSettings> motion_;
    const ISimulationClock& clock_;
    SimulatorLog& log_;
    std::optional<std::chrono::nanoseconds> lagLimit_;
    std::function<void(CatalogueDrive&)> started_;

    mutable std::recursive_mutex lock_;
    // Rebuilt at the end of a restart, which a const look-up may see first.
    mutable std::unique_ptr<CatalogueDrive> catalogue_;
    mutable std::unique_ptr<MovingDrive> moving_;
    mutable std::optional<std::chrono::nanoseconds> backAt_;
    mutable bool restartIntoBootLoader_ = false;
    FirmwareSession session_;
    // The memory file of the main firmware; ownMemoryFile_ when the drive made it.
    std::filesystem::path memoryFile_;
    bool ownMemoryFile_ = false;
    // The protocol version the memory file was written by.
    mutable int memoryProtocolIndex_;
    // The storage files of the file-transfer service, kept while the boot loader runs.
    mutable std::map<int, std::vector<std::uint8_t>> storageFiles_;
    // The serial address and the IP address of the main firmware.
    mutable StoredAddress<int> serialAddress_;
    mutable StoredAddress<std::uint32_t> ipAddress_;
    std::optional<std::uint32_t> servedIpAddress_;
    bool mainFirmwareValid_ = true;
    bool updaterReceived_ = false;
};

}  // namespace jov::motion::drivesim
