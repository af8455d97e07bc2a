#include "channel/EthernetChannel.h"
#include "comm/ConnectorTestSupport.h"
#include "comm/DriveConnector.h"
#include "config/cache/CacheEditor.h"
#include "config/objects/NonVolatileCommands.h"
#include "config/version/VersionDecoding.h"
#include "drivesim/FirmwareModes.h"
#include "drivesim/RestartingDrive.h"
#include "drivesim/SimulatedDrive.h"
#include "drivesim/SimulatorLog.h"
#include "plugins/packet/SimulatedLink.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace jov::motion::drivesim {
namespace {

namespace fm = firmware_mode;
using Bytes = std::vector<std::uint8_t>;

// A folder of the test's own, removed with what is in it.
struct ScratchFolder {
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "drivesim-restart-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a scratch folder");
        path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

CatalogueDriveSettings WithMemoryFile(const std::filesystem::path& file)
{
    CatalogueDriveSettings settings;
    settings.memory.file = file;
    return settings;
}

Bytes FileBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A drive with a motor that a host restarts through the packet protocol; its non-volatile memory
// is kept in a file of the test's own.
class Restarting : public testing::Test {
protected:
    Restarting()
    {
        // A serial line, where the drive's own address counts.
        simulated.Server().SetSerialLine(true);
        link.object->SetTimings(fieldbus::testing::FastTimings());
        connector.SetChannel(&channel);
        connector.SetNodeAddress(1);
        EXPECT_TRUE(connector.Connect());
    }

    // The bytes read, or none when the drive did not answer or refused.
    std::optional<Bytes> Read(std::uint16_t index, std::uint8_t subIndex, int size)
    {
        Bytes value(static_cast<std::size_t>(size));
        int received = 0;
        if (link.object->ReadObject(index, subIndex, value.data(), size, &received) != 0)
            return std::nullopt;
        return value;
    }
    int ChangeMode(std::uint32_t word)
    {
        Bytes value(4);
        std::memcpy(value.data(), &word, 4);
        return link.object->WriteObject(fm::kOperationModeIndex, fm::kModeChangeSubIndex, value.data(), 4);
    }
    int Mode() { return Read(fm::kOperationModeIndex, 1, 2).value_or(Bytes{0xFF})[0]; }
    // The drive is back once its restart time has passed. A link sends no read for one read
    // time-out after attempts the drive left unanswered (a drive that stopped answering is not
    // asked again at once), so a host waits that long before it asks the restarted drive.
    void AwaitRestart()
    {
        clock.Advance(fm::kRestartTime);
        std::this_thread::sleep_for(fieldbus::testing::FastTimings().readTimeout);
    }

    ScratchFolder scratch;
    const std::filesystem::path memoryFile = scratch.path / "memory";
    std::vector<std::string> logLines;
    SimulatorLog log{[this](const std::string& line) { logLines.push_back(line); }};
    ManualClock clock;
    RestartingDrive drive{WithMemoryFile(memoryFile), SimulationSettings{}, clock, log};
    SimulatedDrive simulated{drive, log};
    host::comm::testing::InProcessLink link{simulated};
    host::comm::testing::RecordingHost host{link};
    fieldbus::EthernetChannel channel;
    host::comm::DriveConnector connector{host, 0};
};

TEST_F(Restarting, ModeChangeRestartsIntoTheBootLoaderAndBack)
{
    EXPECT_EQ(Mode(), 4);
    ASSERT_TRUE(Read(0x6041, 0, 2));       // the motor's objects
    EXPECT_NE(ChangeMode(0x12345678), 0);  // no such command: nothing happens
    EXPECT_EQ(Mode(), 4);

    ASSERT_EQ(ChangeMode(fm::kEnterBootLoader), 0);
    EXPECT_FALSE(Read(fm::kOperationModeIndex, 1, 2));  // away while it restarts
    AwaitRestart();
    // Boot loaders of command set 0x0300 report the combined mode, 2; the mode-control object the
    // classic 1, which a host reads on connecting.
    EXPECT_EQ(Mode(), 2);
    EXPECT_EQ(Read(0x2081, 1, 6).value_or(Bytes{0xFF})[0], 1);
    EXPECT_TRUE(drive.InBootLoader());
    EXPECT_TRUE(Read(fm::kOperationModeIndex, 3, 160));  // the boot loader's record
    EXPECT_FALSE(Read(0x6041, 0, 2));                    // no motor in the boot loader

    ASSERT_EQ(ChangeMode(fm::kEnterMain), 0);
    AwaitRestart();
    EXPECT_EQ(Mode(), 4);
    EXPECT_FALSE(drive.InBootLoader());
    const auto status = Read(0x6041, 0, 2);
    ASSERT_TRUE(status);
    EXPECT_EQ((*status)[0] & 0x6F, 0x40);  // a fresh drive: switch on disabled
}

// The host's reset word: the drive answers, is away as after a power cycle and comes back from
// what it stored, running the switching frequency stored with it; what it did not store is gone.
TEST_F(Restarting, ResetWordRestartsFromWhatWasStored)
{
    const auto edit = [this](auto&& use) {
        return drive.With([&](CatalogueDrive& catalogue, MovingDrive*) {
            return catalogue.Dictionary().WithEditor(
                [&](drive::config::CacheEditor& editor) { return use(catalogue, editor); });
        });
    };
    const auto runningPeriod = [&] {
        std::uint16_t period = 0;
        EXPECT_TRUE(edit([&](CatalogueDrive&, auto& editor) { return editor.getValue(139, 0, period); }));
        return period;
    };
    const std::uint16_t factoryPeriod = runningPeriod();
    ASSERT_NE(factoryPeriod, 0) << "the motor's drive reports its servo timing";
    ASSERT_TRUE(edit([](CatalogueDrive&, auto& editor) { return editor.template setValue<std::uint32_t>(149, 0, 2); }));
    ASSERT_TRUE(drive.With([](CatalogueDrive& catalogue, MovingDrive*) { return catalogue.Memory().Store(); }));
    ASSERT_TRUE(edit([](CatalogueDrive&, auto& editor) { return editor.template setValue<std::uint32_t>(149, 0, 4); }));
    EXPECT_EQ(runningPeriod(), factoryPeriod) << "the frequency acts from the next start";

    ASSERT_EQ(ChangeMode(drive::config::nonvolatile::kResetGuardWord), 0) << "the drive answers before it restarts";
    EXPECT_FALSE(Read(fm::kOperationModeIndex, 1, 2)) << "away while it restarts";
    AwaitRestart();
    EXPECT_EQ(Mode(), 4);
    EXPECT_FALSE(drive.InBootLoader());
    EXPECT_EQ(runningPeriod(), 2500) << "40 kHz, as stored";
    std::uint32_t selection = 0;
    EXPECT_TRUE(edit([&](CatalogueDrive&, auto& editor) { return editor.getValue(149, 0, selection); }));
    EXPECT_EQ(selection, 2u) << "the selection not stored is gone";
}

// A serial address the drive stored acts from its restart: from then on it answers that address
// only, as a real drive does, and after every later restart the one it stored then. Until its
// address changes, the drive answers every address; off a serial line its address does not count.
TEST_F(Restarting, AStoredAddressActsFromTheRestart)
{
    constexpr int kLinkObject = 71;
    constexpr int kSerialAddress = 15;
    const auto store = [this](unsigned short address) {
        return drive.With([&](CatalogueDrive& catalogue, MovingDrive*) {
            return catalogue.Dictionary().WithEditor([&](drive::config::CacheEditor& editor) {
                return editor.setValue<unsigned short>(kLinkObject, kSerialAddress, address);
            }) && catalogue.Memory().Store();
        });
    };
    const auto restart = [this] {
        ASSERT_EQ(ChangeMode(drive::config::nonvolatile::kResetGuardWord), 0);
        AwaitRestart();
    };
    unsigned short first = 0;
    ASSERT_TRUE(drive.With([&](CatalogueDrive& catalogue, MovingDrive*) {
        return catalogue.Dictionary().WithEditor(
            [&](drive::config::CacheEditor& editor) { return editor.getValue(kLinkObject, kSerialAddress, first); });
    }));
    const unsigned short stored = first == 7 ? 8 : 7;
    restart();
    EXPECT_EQ(drive.StationAddress(), std::nullopt) << "the address it started with";
    EXPECT_EQ(Mode(), 4) << "node 1 reaches it";

    ASSERT_TRUE(store(stored));
    EXPECT_EQ(Mode(), 4) << "stored, not yet acting";
    restart();
    EXPECT_EQ(drive.StationAddress(), std::optional<int>(stored));
    EXPECT_EQ(Mode(), 0xFF) << "node 1 is no longer answered";
    link.object->SetNodeAddress(stored);
    EXPECT_EQ(Mode(), 4);

    const unsigned short next = stored + 1 == first ? stored + 2 : stored + 1;
    ASSERT_TRUE(store(next));
    restart();
    EXPECT_EQ(drive.StationAddress(), std::optional<int>(next));
    EXPECT_EQ(Mode(), 0xFF);
    link.object->SetNodeAddress(next);
    EXPECT_EQ(Mode(), 4);

    // Ethernet and USB reach a single drive at one address whatever it stores.
    simulated.Server().SetSerialLine(false);
    link.object->SetNodeAddress(63);
    EXPECT_EQ(Mode(), 4);
}

TEST_F(Restarting, DaemonVersionRecordInEitherMode)
{
    for (const std::uint32_t mode : {fm::kEnterBootLoader, fm::kEnterMain}) {
        const auto record = Read(fm::kOperationModeIndex, fm::kDaemonVersionSubIndex, fm::kDaemonRecordSize);
        ASSERT_TRUE(record);
        EXPECT_EQ((*record)[1], fm::kDaemonMajor);
        EXPECT_EQ((*record)[0], fm::kDaemonMinor);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(record->data() + 4)), fm::kDaemonText);
        ASSERT_EQ(ChangeMode(mode), 0);
        AwaitRestart();
    }
    EXPECT_FALSE(drive.InBootLoader());
}

TEST_F(Restarting, BootLoaderTakesAnImageInWholeBlocksWithinASession)
{
    const auto write = [this](std::uint8_t subIndex, Bytes value) {
        return link.object->WriteObject(FirmwareSession::kIndex, subIndex, value.data(),
                                        static_cast<int>(value.size()));
    };
    Bytes first(FirmwareSession::kBlockSize, 0x11);
    Bytes second(FirmwareSession::kBlockSize, 0x22);
    const Bytes open{0x10, 0, 0x20, 0, 0, 0, 0x34, 0x12};  // end id 0x1234

    EXPECT_NE(write(6, first), 0);  // the main firmware takes no image
    ASSERT_EQ(ChangeMode(fm::kEnterBootLoader), 0);
    AwaitRestart();

    EXPECT_NE(write(6, first), 0);  // no session open
    ASSERT_EQ(write(FirmwareSession::kOpenSubIndex, open), 0);
    EXPECT_NE(write(6, Bytes(1024, 0)), 0);  // only whole blocks
    ASSERT_EQ(write(6, first), 0);
    EXPECT_NE(write(7, second), 0);                                      // one image per session
    EXPECT_NE(write(FirmwareSession::kCloseSubIndex, {0x35, 0x12}), 0);  // not its end id
    ASSERT_EQ(write(6, second), 0);
    EXPECT_TRUE(drive.ReceivedImages().empty());  // nothing counts before the session is closed
    ASSERT_EQ(write(FirmwareSession::kCloseSubIndex, {0x34, 0x12}), 0);

    const auto images = drive.ReceivedImages();
    ASSERT_EQ(images.count(6), 1u);
    Bytes expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(images.at(6), expected);
}

// A main-firmware image of the given protocol version, as the simulated drive reads it.
Bytes MainImage(int protocolIndex)
{
    std::uint16_t type = 0;
    std::uint16_t word = 0;
    EXPECT_TRUE(drive::config::EncodeProtocolVersion(protocolIndex, type, word));
    Bytes image(FirmwareSession::kBlockSize, 0x5A);
    std::copy(fm::kImageMagic.begin(), fm::kImageMagic.end(), image.begin());
    image[8] = static_cast<std::uint8_t>(type);
    image[9] = static_cast<std::uint8_t>(type >> 8);
    image[10] = static_cast<std::uint8_t>(word);
    image[11] = static_cast<std::uint8_t>(word >> 8);
    return image;
}

class Flashing : public Restarting {
protected:
    int Write(std::uint8_t subIndex, Bytes value)
    {
        return link.object->WriteObject(FirmwareSession::kIndex, subIndex, value.data(),
                                        static_cast<int>(value.size()));
    }
    int Open() { return Write(FirmwareSession::kOpenSubIndex, {0x10, 0, 0x20, 0, 0, 0, 0x34, 0x12}); }
    int Close() { return Write(FirmwareSession::kCloseSubIndex, {0x34, 0x12}); }
    void EnterBootLoader()
    {
        ASSERT_EQ(ChangeMode(fm::kEnterBootLoader), 0);
        AwaitRestart();
    }
    // Downloads the main firmware of the protocol version and runs it.
    void Flash(int protocolIndex)
    {
        EnterBootLoader();
        ASSERT_EQ(Open(), 0);
        ASSERT_EQ(Write(6, MainImage(protocolIndex)), 0);
        ASSERT_EQ(Close(), 0);
        ASSERT_EQ(ChangeMode(fm::kEnterMain), 0);
        AwaitRestart();
        ASSERT_FALSE(drive.InBootLoader());  // back in the main firmware
        ASSERT_EQ(drive.MainProtocolIndex(), protocolIndex);
    }
    // Stores a configuration of its own (the first stored word flipped by `bits`) into the memory.
    void StoreChanged(std::uint16_t bits)
    {
        ASSERT_TRUE(drive.With([bits](CatalogueDrive& catalogue, MovingDrive*) {
            auto words = catalogue.Dictionary().Words();
            words.at(static_cast<std::size_t>(catalogue.Memory().StoredRanges().at(0).offset)) ^= bits;
            catalogue.Dictionary().SetWords(words);
            return catalogue.Memory().Store();
        }));
    }
};

TEST_F(Flashing, RestartsIntoTheVersionItsImageNamesAndKeepsItsMemory)
{
    // A stored value survives the boot loader and a restart into the same version.
    const auto stored = [this] {
        return drive.With([](CatalogueDrive& catalogue, MovingDrive*) { return catalogue.Memory().Image(); });
    };
    drive.With([](CatalogueDrive& catalogue, MovingDrive*) {
        auto words = catalogue.Dictionary().Words();
        words.back() ^= 0x0101;
        catalogue.Dictionary().SetWords(words);
        return catalogue.Memory().Store();
    });
    const auto before = stored();
    EnterBootLoader();
    ASSERT_EQ(Open(), 0);
    ASSERT_EQ(Write(6, MainImage(42)), 0);
    ASSERT_EQ(Close(), 0);
    ASSERT_EQ(ChangeMode(fm::kEnterMain), 0);
    AwaitRestart();
    EXPECT_EQ(drive.MainProtocolIndex(), 42);
    EXPECT_EQ(stored(), before);

    // Another version starts from its defaults.
    EnterBootLoader();
    ASSERT_EQ(Open(), 0);
    ASSERT_EQ(Write(6, MainImage(30)), 0);
    ASSERT_EQ(Close(), 0);
    ASSERT_EQ(ChangeMode(fm::kEnterMain), 0);
    AwaitRestart();
    EXPECT_FALSE(drive.InBootLoader());
    EXPECT_EQ(drive.MainProtocolIndex(), 30);
    ASSERT_TRUE(connector.Disconnect());
    ASSERT_TRUE(connector.Connect());
    EXPECT_EQ(host.versions.back().protocol.index, 30);
}

TEST_F(Flashing, KeepsEveryEarlierMemoryAVersionChangeSetsAside)
{
    const int version = drive.MainProtocolIndex();
    StoreChanged(0x0101);
    const Bytes first = FileBytes(memoryFile);
    ASSERT_FALSE(first.empty());
    Flash(30);
    Flash(version);
    StoreChanged(0x0202);
    const Bytes second = FileBytes(memoryFile);
    ASSERT_NE(second, first);
    Flash(30);

    const std::filesystem::path kept = memoryFile.string() + "." + std::to_string(version);
    EXPECT_EQ(FileBytes(kept), first) << "the first memory set aside is not overwritten";
    EXPECT_EQ(FileBytes(kept.string() + ".1"), second);
    EXPECT_NE(std::find(logLines.begin(), logLines.end(),
                        "the stored values of protocol version " + std::to_string(version) + " are kept in " +
                            kept.string() + ".1"),
              logLines.end());
}

TEST_F(Flashing, RunsNoFirmwareItDidNotReceiveWhole)
{
    EnterBootLoader();
    EXPECT_NE(ChangeMode(fm::kEnterUpdater), 0);  // no updater received
    ASSERT_EQ(Open(), 0);
    ASSERT_EQ(Write(5, Bytes(FirmwareSession::kBlockSize, 1)), 0);
    ASSERT_EQ(Close(), 0);

    ASSERT_EQ(Open(), 0);
    ASSERT_EQ(Write(6, MainImage(42)), 0);  // the old main firmware is being replaced
    EXPECT_NE(ChangeMode(fm::kEnterMain), 0);
    drive.PowerCycle();  // power lost in the middle of the image
    AwaitRestart();
    EXPECT_TRUE(drive.InBootLoader());
    EXPECT_NE(ChangeMode(fm::kEnterUpdater), 0);  // the restart forgot the updater

    ASSERT_EQ(Open(), 0);
    ASSERT_EQ(Write(6, MainImage(42)), 0);
    ASSERT_EQ(Close(), 0);
    drive.PowerCycle();
    AwaitRestart();
    EXPECT_FALSE(drive.InBootLoader());
}

}  // namespace
}  // namespace jov::motion::drivesim
