#include "channel/EthernetChannel.h"
#include "channel/StatusClass.h"
#include "comm/ConnectorTestSupport.h"
#include "comm/DriveConnector.h"
#include "comm/StatusTexts.h"
#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigVersion.h"
#include "config/commands/JOVKalmirCommandSet.h"
#include "config/objects/NonVolatileCommands.h"
#include "config/version/ProtocolVersions.h"
#include "config/cache/ConfigObject.h"
#include "config/cache/ConfigParameter.h"
#include "drivesim/CatalogueDrive.h"
#include "drivesim/CatalogueIdentity.h"
#include "drivesim/FactoryValues.h"
#include "drivesim/FirmwarePackage.h"
#include "drivesim/SimulatedDrive.h"
#include "drivesim/SimulatorLog.h"
#include "drivesim/StorageFlash.h"
#include "drivesim/ValueImageFile.h"
#include "firmware/FirmwareTestSupport.h"
#include "plugins/packet/SimulatedLink.h"
#include "storage/StorageCacheForms.h"
#include "storage/StorageRecords.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

namespace jov::motion::drivesim {
namespace {

namespace cfg = drive::config;
namespace sc = fieldbus::status_class;
using ::testing::Contains;
using ::testing::HasSubstr;
using Bytes = std::vector<std::uint8_t>;
using host::FWDownload::testing::TemporaryFolder;
using std::chrono::milliseconds;

// A catalogue drive and a host connected to it in one process: the host's
// drive connector and its packet interface.
class CatalogueLink {
public:
    explicit CatalogueLink(const CatalogueDriveSettings& settings = {})
        : drive(settings, log), simulated(drive.Store(), log)
    {
        link.object->SetTimings(fieldbus::testing::FastTimings());
        link.object->SetLogger(&logger, false);
        connector.SetChannel(&channel);
        connector.SetNodeAddress(1);
        EXPECT_TRUE(connector.Connect());
    }

    // What the host learnt of the drive on connecting.
    const host::comm::DriveVersionRecord& Version() const { return host.versions.at(0); }

    int Read(ObjectAddress address, Bytes& value)
    {
        int received = 0;
        return link.object->ReadObject(address.index, address.subIndex, value.data(), static_cast<int>(value.size()),
                                       &received);
    }
    int Write(ObjectAddress address, const Bytes& value)
    {
        return link.object->WriteObject(address.index, address.subIndex, value.data(), static_cast<int>(value.size()));
    }
    // The text of the last refusal the link reported.
    std::string LastRefusal()
    {
        const auto errors = logger.Errors();
        return errors.empty() ? "" : host::comm::DescribeStatusDetail(errors.back().statusClass, errors.back().detail);
    }
    // Where the host's command set addresses a parameter of the drive's version.
    ObjectAddress AddressOf(int objectId, int parameterId)
    {
        cfg::JOVKalmirCommandSet set(&drive.Dictionary().Version());
        cfg::CommandSet::Select select;
        EXPECT_TRUE(set.GetParameterSelect(objectId, parameterId, select));
        return {static_cast<std::uint16_t>(select.index), static_cast<std::uint8_t>(select.subIndex)};
    }

    SimulatorLog log;
    CatalogueDrive drive;
    SimulatedDrive simulated;
    fieldbus::testing::RecordingLogger logger;
    host::comm::testing::InProcessLink link{simulated};
    host::comm::testing::RecordingHost host{link};
    fieldbus::EthernetChannel channel;
    host::comm::DriveConnector connector{host, 0};
};

CatalogueDriveSettings Playing(int protocolIndex, std::uint16_t interfaceId = 0, bool bootLoader = false)
{
    CatalogueDriveSettings settings;
    settings.protocolIndex = protocolIndex;
    settings.identity.interfaceId = interfaceId;
    settings.identity.bootLoader = bootLoader;
    settings.identity.capabilities = 1081;
    settings.identity.hardwareType = 0x1234;
    settings.identity.hardwareValue = 0x89ABCDEF;
    return settings;
}

int InterfaceVariant(const cfg::TargetVariantList& variants)
{
    int variant = -1;
    EXPECT_TRUE(cfg::FindTargetVariant(variants, cfg::kTargetInterface, variant));
    return variant;
}

// A host that connects learns the version the drive plays and builds its
// configuration for the interface the drive's dictionary was built for.
TEST(CatalogueDriveTest, IdentityDecodesToTheVersionPlayed)
{
    struct Case {
        CatalogueDriveSettings settings;
        int protocolIndex;
        int interfaceVariant;
        std::uint64_t capabilities;
    };
    CatalogueDriveSettings plainEarlyDrive = Playing(3);
    plainEarlyDrive.identity.capabilities = 0;
    const Case cases[] = {
        {{}, 42, 2, 0},
        {Playing(1, 2), 1, 0, 1081},
        {plainEarlyDrive, 3, 2, 185},
        {Playing(16, 16), 16, 1, 1081},
        {Playing(42, 3), 42, 3, 1081},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.protocolIndex);
        CatalogueLink sim(c.settings);
        ASSERT_EQ(sim.host.versions.size(), 1u);
        const host::comm::DriveVersionRecord& version = sim.Version();
        EXPECT_EQ(version.operationMode, 4);
        EXPECT_EQ(version.protocol.index, c.protocolIndex);
        EXPECT_EQ(version.commandSet.index, 5) << "the boot loader's command set 0x0300";
        EXPECT_EQ(InterfaceVariant(version.variants), c.interfaceVariant);
        EXPECT_EQ(InterfaceVariant(sim.drive.Dictionary().Version().GetTargetVariants()), c.interfaceVariant);
        EXPECT_THAT(version.variants, Contains(cfg::TargetVariant(cfg::kTargetRunMode, cfg::kRunModeApplication)));
        EXPECT_EQ(version.capabilities, c.capabilities);
        EXPECT_EQ(version.hardwareType, c.settings.identity.hardwareType);
        EXPECT_EQ(version.hardwareValue, c.settings.identity.hardwareValue);
    }
}

TEST(CatalogueDriveTest, BootLoaderReportsItsModeAndServesOnlyItsObjects)
{
    CatalogueLink sim(Playing(42, 0, true));
    ASSERT_EQ(sim.host.versions.size(), 1u);
    EXPECT_EQ(sim.Version().operationMode, 1);
    EXPECT_EQ(sim.Version().commandSet.index, 5);
    EXPECT_EQ(sim.Version().versionText, "DRIVESIM-BOOT 3.0.0");
    EXPECT_EQ(sim.Version().protocol.index, 1) << "a boot loader reports the first protocol";
    EXPECT_THAT(sim.Version().variants, Contains(cfg::TargetVariant(cfg::kTargetRunMode, cfg::kRunModeBootloader)));
    EXPECT_TRUE(sim.drive.Dictionary().Version().IsBootloaderMode());
    Bytes block(2);
    EXPECT_EQ(sim.Read({0x2210, 1}, block), sc::Success) << "the firmware download object";
    // The boot loader's version text, where the first protocol generation keeps it.
    const auto text = sim.drive.Dictionary().Lookup({0x208D, 1});
    ASSERT_TRUE(text.info.has_value());
    Bytes version(static_cast<std::size_t>(text.info->size));
    EXPECT_EQ(sim.Read({0x208D, 1}, version), sc::Success);
    EXPECT_EQ(sim.Read({0x203C, 15}, block), sc::CommandError) << "no profiler in the boot loader";
    EXPECT_EQ(sim.LastRefusal(), "Command Index not supported");
}

// Values go to the drive and come back; what the drive does not take is
// refused with its code and changes nothing.
TEST(CatalogueDriveTest, ReadsAndWritesRoundTripAndRefusalsCarryTheDrivesCodes)
{
    CatalogueLink sim;
    const ObjectAddress smoothing = sim.AddressOf(55, 14);  // the profiler's jerk smoothing, 0 to 15
    Bytes value(2);
    EXPECT_EQ(sim.Write(smoothing, {9, 0}), sc::Success);
    EXPECT_EQ(sim.Read(smoothing, value), sc::Success);
    EXPECT_EQ(value, (Bytes{9, 0}));

    Bytes control(static_cast<std::size_t>(sim.drive.Dictionary().Lookup(sim.AddressOf(47, 3)).info->size));
    ASSERT_EQ(sim.Read(sim.AddressOf(47, 3), control), sc::Success);
    control[8] = 19;  // word 4, parameter 3: a source selector, which takes listed values only

    Bytes two(2);
    Bytes text(32);
    struct Case {
        const char* name;
        std::function<int()> request;
        int statusClass;
        std::string refusal;
    };
    const Case cases[] = {
        {"out of range",
         [&] {
             return sim.Write(smoothing, {16, 0});
         },
         sc::ApplicationError, "Parameter Verification or Process Error: Verify Failed: Parameter out of range"},
        {"not a listed value", [&] { return sim.Write(sim.AddressOf(47, 3), control); }, sc::ApplicationError,
         "Parameter Verification or Process Error: Invalid Parameter"},
        {"read-only",
         [&] {
             return sim.Write({0x2090, 2}, text);
         },
         sc::ApplicationError, "Parameter Verification or Process Error: Write Access Error"},
        {"write-only",
         [&] {
             return sim.Read({0x200A, 1}, two);
         },
         sc::ApplicationError, "Parameter Verification or Process Error: Read Access Error"},
        {"unknown index",
         [&] {
             return sim.Read({0x3FFF, 0}, two);
         },
         sc::CommandError, "Command Index not supported"},
        {"unknown sub-index",
         [&] {
             return sim.Read({0x2090, 200}, two);
         },
         sc::CommandError, "Sub-Index not supported"},
        {"wrong size",
         [&] {
             return sim.Read({0x2090, 2}, two);
         },
         sc::CommandError, "Sub-Index Data size mismatch"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.request(), c.statusClass) << c.name;
        EXPECT_EQ(sim.LastRefusal(), c.refusal) << c.name;
    }
    EXPECT_EQ(sim.Read(smoothing, value), sc::Success);
    EXPECT_EQ(value, (Bytes{9, 0}));
    sim.drive.Dictionary().WithEditor([](cfg::CacheEditor& editor) {
        std::uint16_t source = 0;
        EXPECT_TRUE(editor.getValue(47, 3, source));
        EXPECT_EQ(source, 0);
    });
}

// The first storage area of the host's store and restore sequences, as the drive receives it.
const Bytes kAreaCode{static_cast<std::uint8_t>(cfg::nonvolatile::kStorageAreas[0].areaCode & 0xFF),
                      static_cast<std::uint8_t>(cfg::nonvolatile::kStorageAreas[0].areaCode >> 8)};

Bytes LittleEndian32(std::uint32_t word)
{
    return {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
            static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24)};
}

CatalogueDriveSettings WithMemory(const std::filesystem::path& file = {})
{
    CatalogueDriveSettings settings;
    settings.memory.file = file;
    // Longer than the host's read time-out, well inside its wait for a slow write.
    settings.memory.storeTime = milliseconds(100);
    return settings;
}

TEST(CatalogueDriveTest, StoreRestoreAndResetTheConfiguration)
{
    CatalogueLink sim(WithMemory());
    const ObjectAddress smoothing = sim.AddressOf(55, 14);
    constexpr ObjectAddress kConfigStore{0x200A, 1};
    constexpr ObjectAddress kConfigRestore{0x2009, 1};
    Bytes value(2);

    EXPECT_EQ(sim.Write(smoothing, {9, 0}), sc::Success);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(sim.Write(kConfigStore, kAreaCode), sc::Success);
    EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(100));
    EXPECT_EQ(sim.simulated.Server().Counters().writesRepeated, 0) << "the host waited, it did not send again";

    EXPECT_EQ(sim.Write(smoothing, {3, 0}), sc::Success);
    EXPECT_EQ(sim.Write(kConfigRestore, kAreaCode), sc::Success);
    EXPECT_EQ(sim.Read(smoothing, value), sc::Success);
    EXPECT_EQ(value, (Bytes{9, 0})) << "restored";

    // A word that names no storage area starts nothing.
    EXPECT_EQ(sim.Write(kConfigStore, {1, 0}), sc::ApplicationError);
    EXPECT_EQ(sim.LastRefusal(), "Parameter Verification or Process Error: Invalid Parameter");
    EXPECT_EQ(sim.Write(kConfigRestore, {1, 0}), sc::ApplicationError);

    // Newer drives: the guard words through the file-transfer command word,
    // and a reset restarts from what was stored.
    const ObjectAddress command = sim.AddressOf(132, 1);
    EXPECT_EQ(sim.Write(smoothing, {5, 0}), sc::Success);
    const auto commandSent = std::chrono::steady_clock::now();
    EXPECT_EQ(sim.Write(command, LittleEndian32(cfg::nonvolatile::kStoreGuardWord)), sc::Success);
    // Acknowledged at once: the drive reports the store in progress in the status word until it is
    // done, and a host waits by polling that, never by sending the command again.
    EXPECT_LT(std::chrono::steady_clock::now() - commandSent, milliseconds(100));
    const ObjectAddress status = sim.AddressOf(132, 0);
    Bytes state(2);
    EXPECT_EQ(sim.Read(status, state), sc::Success);
    EXPECT_EQ(state[0] & 0x0F, 7) << "parameter-file store in progress";
    std::this_thread::sleep_for(milliseconds(100));
    EXPECT_EQ(sim.Read(status, state), sc::Success);
    EXPECT_EQ(state[0] & 0x0F, 0) << "idle once stored";
    EXPECT_EQ(sim.simulated.Server().Counters().writesRepeated, 0);
    EXPECT_EQ(sim.Write(smoothing, {6, 0}), sc::Success);
    EXPECT_EQ(sim.Write(command, LittleEndian32(0x1234)), sc::Success);
    EXPECT_EQ(sim.Read(smoothing, value), sc::Success);
    EXPECT_EQ(value, (Bytes{6, 0})) << "another command word restores nothing";
    EXPECT_EQ(sim.Write(command, LittleEndian32(cfg::nonvolatile::kRestoreGuardWord)), sc::Success);
    EXPECT_EQ(sim.Read(smoothing, value), sc::Success);
    EXPECT_EQ(value, (Bytes{5, 0})) << "restored by the guard word";
    EXPECT_EQ(sim.Write(smoothing, {7, 0}), sc::Success);
    EXPECT_EQ(sim.Write(sim.AddressOf(127, 1), LittleEndian32(cfg::nonvolatile::kResetGuardWord)), sc::Success);
    EXPECT_EQ(sim.Read(smoothing, value), sc::Success);
    EXPECT_EQ(value, (Bytes{5, 0})) << "a reset starts from what was stored";

    EXPECT_TRUE(sim.drive.Memory().ResetToDefaults());
    EXPECT_EQ(sim.Read(smoothing, value), sc::Success);
    EXPECT_EQ(value, (Bytes{0, 0})) << "reset";
    EXPECT_EQ(sim.Write(kConfigRestore, kAreaCode), sc::Success);
    EXPECT_EQ(sim.Read(smoothing, value), sc::Success);
    EXPECT_EQ(value, (Bytes{0, 0})) << "the memory holds the defaults too";
    EXPECT_TRUE(sim.connector.Disconnect());
    EXPECT_TRUE(sim.connector.Connect());
    EXPECT_EQ(sim.host.versions.back().protocol.index, 42) << "the identity is no stored configuration";
}

// The switching frequency a host writes runs only from the next start: the servo-timing state
// reports the PWM period the drive started with until a reset restarts it from what it stored.
constexpr std::uint16_t kFactoryPwmPeriod = 2500;  // 40 kHz in 10 ns

TEST(CatalogueDriveTest, SwitchingFrequencyActsFromTheNextStart)
{
    CatalogueDriveSettings settings = WithMemory();
    settings.factorySettings = [](CatalogueDictionary& dictionary) {
        dictionary.WithEditor(
            [](cfg::CacheEditor& editor) { return editor.setValue<std::uint16_t>(139, 0, kFactoryPwmPeriod); });
    };
    CatalogueLink sim(settings);
    const ObjectAddress period = sim.AddressOf(139, 0);
    const ObjectAddress selection = sim.AddressOf(149, 0);
    const ObjectAddress reset = sim.AddressOf(127, 1);
    const auto runningPeriod = [&] {
        Bytes value(2);
        EXPECT_EQ(sim.Read(period, value), sc::Success);
        return static_cast<std::uint16_t>(value[0] | value[1] << 8);
    };
    ASSERT_EQ(runningPeriod(), kFactoryPwmPeriod);

    // Written but not stored: the drive runs on, and a reset forgets it.
    EXPECT_EQ(sim.Write(selection, LittleEndian32(3)), sc::Success);
    EXPECT_EQ(runningPeriod(), kFactoryPwmPeriod);
    EXPECT_EQ(sim.Write(reset, LittleEndian32(cfg::nonvolatile::kResetGuardWord)), sc::Success);
    EXPECT_EQ(runningPeriod(), kFactoryPwmPeriod);
    Bytes word(4);
    EXPECT_EQ(sim.Read(selection, word), sc::Success);
    EXPECT_EQ(word, LittleEndian32(0)) << "the reset started from what was stored";

    struct Case {
        std::uint32_t selection;
        std::uint16_t period;
    };
    // Selection n switches at n times 20 kHz (the period truncated), 0 at the drive's default.
    for (const Case c : {Case{2, 2500}, Case{3, 1666}, Case{1, 5000}, Case{4, 1250}, Case{5, 1000}, Case{0, 2500}}) {
        EXPECT_EQ(sim.Write(selection, LittleEndian32(c.selection)), sc::Success);
        EXPECT_EQ(sim.Write({0x200A, 1}, kAreaCode), sc::Success);
        EXPECT_EQ(sim.Write(reset, LittleEndian32(cfg::nonvolatile::kResetGuardWord)), sc::Success);
        EXPECT_EQ(runningPeriod(), c.period) << c.selection;
    }
}

TEST(CatalogueDriveTest, StoredConfigurationSurvivesARestart)
{
    TemporaryFolder folder;
    const std::filesystem::path file = folder.Path() / "drive.nvm";
    {
        CatalogueLink sim(WithMemory(file));
        EXPECT_EQ(sim.Write(sim.AddressOf(55, 14), {9, 0}), sc::Success);
        EXPECT_FALSE(std::filesystem::exists(file)) << "nothing stored yet";
        EXPECT_EQ(sim.Write({0x200A, 1}, kAreaCode), sc::Success);
        EXPECT_EQ(std::filesystem::file_size(file), 2u * static_cast<unsigned>(sim.drive.Dictionary().WordCount()));
    }
    CatalogueLink restarted(WithMemory(file));
    Bytes value(2);
    EXPECT_EQ(restarted.Read(restarted.AddressOf(55, 14), value), sc::Success);
    EXPECT_EQ(value, (Bytes{9, 0}));

    // The memory of another protocol version is refused whole.
    CatalogueDriveSettings other = WithMemory(file);
    other.protocolIndex = 16;
    SimulatorLog log;
    try {
        CatalogueDrive drive(other, log);
        ADD_FAILURE() << "a memory of another version was taken";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), HasSubstr(file.string()));
    }
}

// The storage files a host writes are kept beside the memory file as soon as they are written; a
// damaged file of them stops the drive from starting, with the file's name, and is left as it was.
TEST(CatalogueDriveTest, StorageFilesOutliveTheDriveAndADamagedFlashIsRefused)
{
    TemporaryFolder folder;
    const std::filesystem::path file = folder.Path() / "drive.nvm";
    Bytes block = LittleEndian32(0x0731);  // write, file 3, 2048 words, block 1
    block[2] = 1;
    block.resize(4 + FileTransferStore::kBlockSize, 0x5A);
    {
        CatalogueLink sim(WithMemory(file));
        EXPECT_EQ(sim.Write({0x2200, 10}, block), sc::Success);
    }
    const std::filesystem::path flash = StorageFlash::BesideMemory(file);
    ASSERT_TRUE(std::filesystem::exists(flash));
    {
        CatalogueLink restarted(WithMemory(file));
        const Bytes kept = restarted.drive.Files().File(FileTransferStore::kConfigurationFile);
        ASSERT_EQ(kept.size(), 2 * FileTransferStore::kBlockSize);
        EXPECT_EQ(Bytes(kept.begin() + FileTransferStore::kBlockSize, kept.end()),
                  Bytes(FileTransferStore::kBlockSize, 0x5A));
        EXPECT_NE(kept[0], 0x5A) << "the first block is the factory's record";
    }

    const auto contents = [&flash] {
        std::ifstream input(flash, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>());
    };
    const std::string whole = contents();
    for (const std::string& damaged : {whole.substr(0, whole.size() / 2), whole.substr(0, 5),
                                       std::string(whole).replace(40, 1, 1, static_cast<char>(whole[40] ^ 1))}) {
        std::ofstream(flash, std::ios::binary | std::ios::trunc) << damaged;
        SimulatorLog log;
        try {
            CatalogueDrive drive(WithMemory(file), log);
            ADD_FAILURE() << "a damaged flash was taken";
        } catch (const std::runtime_error& error) {
            EXPECT_THAT(error.what(), HasSubstr(flash.string()));
        }
        EXPECT_EQ(contents(), damaged) << "the file is left as it was";
    }
}

TEST(CatalogueDriveTest, FailedStoreIsRefusedAndKeepsWhatWasStored)
{
    TemporaryFolder folder;
    CatalogueLink sim(WithMemory(folder.Path() / "no such folder" / "drive.nvm"));
    const std::vector<std::uint16_t> before = sim.drive.Memory().Image();
    EXPECT_EQ(sim.Write(sim.AddressOf(55, 14), {9, 0}), sc::Success);
    EXPECT_EQ(sim.Write({0x200A, 1}, kAreaCode), sc::ApplicationError);
    EXPECT_EQ(sim.LastRefusal(), "Parameter Verification or Process Error: Non volatile memory access failure");
    EXPECT_EQ(sim.drive.Memory().Image(), before);
}

// A value image gives the drive its starting values; the identity stays the
// drive's own.
TEST(CatalogueDriveTest, StartsFromAValueImage)
{
    TemporaryFolder folder;
    const std::filesystem::path image = folder.Path() / "values.img";
    {
        SimulatorLog log;
        CatalogueDrive drive({}, log);
        drive.Dictionary().WithEditor([](cfg::CacheEditor& editor) {
            EXPECT_TRUE(editor.setValue<std::uint16_t>(55, 14, 7));
            EXPECT_TRUE(editor.setValue<std::uint32_t>(135, 6, 0));  // the protocol words
        });
        WriteValueImage(image, drive.Dictionary().Words());
    }
    CatalogueDriveSettings settings;
    settings.imageFile = image;
    CatalogueLink sim(settings);
    Bytes value(2);
    EXPECT_EQ(sim.Read(sim.AddressOf(55, 14), value), sc::Success);
    EXPECT_EQ(value, (Bytes{7, 0}));
    EXPECT_EQ(sim.Version().protocol.index, 42);

    settings.protocolIndex = 1;
    SimulatorLog log;
    EXPECT_THROW(CatalogueDrive(settings, log), std::runtime_error) << "an image of another version";
    std::ofstream(image, std::ios::binary | std::ios::trunc) << "abc";
    settings.protocolIndex = 42;
    EXPECT_THROW(CatalogueDrive(settings, log), std::runtime_error) << "an odd byte count";
}

// A drive reports its firmware's version in four parts, as packages name it, and a control board
// of its own as a real drive does: the version parser of the host reads all four parts and the
// board's hardware id, which main images must name, is not 0.0.
TEST(CatalogueDriveTest, ReportsItsFirmwareInFourPartsAndItsControlBoard)
{
    for (const int protocolIndex : {3, 13, 42}) {
        SCOPED_TRACE(protocolIndex);
        SimulatorLog log;
        CatalogueDriveSettings settings;
        settings.protocolIndex = protocolIndex;
        CatalogueDrive drive(settings, log);
        const int firmwareObject = protocolIndex >= 6 ? 135 : 44;
        std::string firmware;
        std::string board;
        std::uint16_t hardware = 0;
        ASSERT_TRUE(drive.Dictionary().WithEditor([&](cfg::CacheEditor& editor) {
            return editor.getValue<std::string>(firmwareObject, 0, firmware) &&
                   editor.getValue<std::string>(35, 1, board) && editor.getValue<std::uint16_t>(35, 0, hardware);
        }));
        EXPECT_EQ(firmware, "DRIVESIM " + FirmwareVersionText(protocolIndex));
        EXPECT_EQ(std::count(firmware.begin(), firmware.end(), '.'), 3) << firmware;
        EXPECT_EQ(MainImageVersionText(protocolIndex), "Main " + FirmwareVersionText(protocolIndex));
        EXPECT_EQ(BoardHardwareIdText(hardware), "3.1");
        EXPECT_EQ(board, "DRIVESIM-CB");
    }
    EXPECT_EQ(FirmwareVersionText(42), "3.8.5.0") << "protocol type 0x0308, version word 0x0500";
}

// A drive leaves the factory with sound storage records holding their defaults, so that a host
// reading them warns of nothing; a drive of a version that keeps no records leaves them blank.
TEST(CatalogueDriveTest, AFreshDriveHoldsSoundStorageRecords)
{
    namespace ft = host::FileTransfer;
    for (const int protocolIndex : {13, 20, 25, 26, 42}) {
        SCOPED_TRACE(protocolIndex);
        SimulatorLog log;
        CatalogueDriveSettings settings;
        settings.protocolIndex = protocolIndex;
        CatalogueDrive drive(settings, log);
        const Bytes configuration = drive.Files().File(FileTransferStore::kConfigurationFile);
        const Bytes shared = drive.Files().File(FileTransferStore::kSharedDataFile);
        if (protocolIndex < 15) {
            EXPECT_EQ(std::count(configuration.begin(), configuration.end(), 0), std::ssize(configuration));
        } else if (protocolIndex < ft::kFirstVer2ProtocolIndex) {
            EXPECT_EQ(ft::ReadUserRecordFile(configuration), ft::QORDataStorage_User_DataStruct());
        } else {
            EXPECT_EQ(ft::ReadPrivateRecordFile(configuration), ft::QORPrivateStorage_DataStruct());
            EXPECT_EQ(ft::ReadSharedRecordFile(shared), ft::QORSharedStorage_DataStruct());
        }
    }
}

// A drive leaves the factory answering at 63 on its serial line; an address the factory's own
// settings give stays.
// A word of the drive's own dictionary, or one field of it.
unsigned short DictionaryWord(CatalogueDrive& drive, int object, int parameter, std::optional<unsigned> field = {})
{
    unsigned short value = 0;
    EXPECT_TRUE(drive.Dictionary().WithEditor([&](cfg::CacheEditor& editor) {
        return field ? editor.getField<unsigned short>(object, parameter, *field, value)
                     : editor.getValue<unsigned short>(object, parameter, value);
    })) << object
        << "/" << parameter;
    return value;
}

TEST(CatalogueDriveTest, AFreshDriveAnswersAtTheFactorySerialAddress)
{
    const auto address = [](CatalogueDrive& drive) {
        return DictionaryWord(drive, kSerialAddressObject, kSerialAddressParameter);
    };
    SimulatorLog log;
    for (const int protocolIndex : {10, 26, 42}) {
        SCOPED_TRACE(protocolIndex);
        CatalogueDriveSettings settings = Playing(protocolIndex);
        CatalogueDrive fresh(settings, log);
        EXPECT_EQ(address(fresh), kFactorySerialAddress);
        settings.factorySettings = [](CatalogueDictionary& dictionary) {
            dictionary.WithEditor([](cfg::CacheEditor& editor) {
                return editor.setValue<unsigned short>(kSerialAddressObject, kSerialAddressParameter, 7);
            });
        };
        CatalogueDrive configured(settings, log);
        EXPECT_EQ(address(configured), 7);
    }
}

// A drive leaves the factory running both command configurations in the current loop alone, no
// limiter, no feature; a mode the factory's own settings give stays.
TEST(CatalogueDriveTest, AFreshDriveRunsTheCurrentLoopInBothConfigurations)
{
    const auto field = [](CatalogueDrive& drive, int parameter, unsigned which) {
        return DictionaryWord(drive, kControlObject, parameter, which);
    };
    SimulatorLog log;
    for (const int protocolIndex : {10, 26, 42}) {
        SCOPED_TRACE(protocolIndex);
        CatalogueDriveSettings settings = Playing(protocolIndex);
        CatalogueDrive fresh(settings, log);
        for (int parameter : kModeWordParameters) {
            EXPECT_EQ(field(fresh, parameter, kOperatingModeField), kFactoryOperatingMode) << parameter;
            EXPECT_EQ(field(fresh, parameter, kLimiterField), 1) << parameter;
            EXPECT_EQ(field(fresh, parameter, kFeatureField), 1) << parameter;
        }
        constexpr unsigned short kPositionOverVelocity = 4;
        settings.factorySettings = [](CatalogueDictionary& dictionary) {
            dictionary.WithEditor([](cfg::CacheEditor& editor) {
                return editor.setField<unsigned short>(kControlObject, kModeWordParameters[1], kOperatingModeField,
                                                       kPositionOverVelocity);
            });
        };
        CatalogueDrive configured(settings, log);
        EXPECT_EQ(field(configured, kModeWordParameters[0], kOperatingModeField), kFactoryOperatingMode);
        EXPECT_EQ(field(configured, kModeWordParameters[1], kOperatingModeField), kPositionOverVelocity);
    }
}

// A CANopen drive leaves the factory with the PDO COB-IDs of CiA 301's predefined connection set
// for its node (receive PDOs 1 to 4 on 200h, 300h, 400h, 500h, transmit PDOs on 180h to 480h, plus
// the node id), those valid; the PDOs with no predefined identifier are not valid (bit 31).
TEST(CatalogueDriveTest, AFreshCanOpenDriveHasThePredefinedPdoIdentifiers)
{
    constexpr int kCobIds = 73;
    constexpr std::uint32_t kNotValid = 0x80000000u;
    SimulatorLog log;
    CatalogueDrive fresh(Playing(42, 2), log);
    const auto cobId = [&fresh](int parameter) {
        std::uint32_t value = 0;
        EXPECT_TRUE(fresh.Dictionary().WithEditor([&](cfg::CacheEditor& editor) {
            return editor.getValue<std::uint32_t>(kCobIds, parameter, value);
        })) << parameter;
        return value;
    };
    const std::uint32_t node = kFactoryCANNodeId;
    EXPECT_EQ(cobId(0), 0x200 + node);  // receive PDO 1
    EXPECT_EQ(cobId(1), 0x300 + node);
    EXPECT_EQ(cobId(2), 0x400 + node);
    EXPECT_EQ(cobId(3), 0x500 + node);
    EXPECT_EQ(cobId(32), 0x180 + node);  // transmit PDO 1
    EXPECT_EQ(cobId(35), 0x480 + node);
    for (const int parameter : {4, 20, 27, 36, 52})  // receive 5, 21, 28; transmit 5, 21
        EXPECT_NE(cobId(parameter) & kNotValid, 0u) << parameter;
}

TEST(CatalogueDriveTest, ProtocolVersionsAreNamedByIndexOrName)
{
    EXPECT_EQ(ParseProtocolVersion("42"), 42);
    EXPECT_EQ(ParseProtocolVersion("KALMIR 2.0.1"), 16);
    EXPECT_EQ(ParseProtocolVersion("KALMIR"), 1);
    for (const char* bad : {"14", "0", "43", "", "KALMIR 9", "kalmir 3.8.5"})
        EXPECT_THROW(ParseProtocolVersion(bad), std::invalid_argument) << bad;
    SimulatorLog log;
    CatalogueDriveSettings settings;
    settings.firmwareText = std::string(33, 'x');
    EXPECT_THROW(CatalogueDrive(settings, log), std::invalid_argument);
    settings.firmwareText.reset();
    settings.identity.interfaceId = 7;
    EXPECT_THROW(CatalogueDrive(settings, log), std::runtime_error) << "an interface no host knows";
}

// The file-transfer service sits in front of the dictionary: a read command readies a block of
// the configuration file, which the block object then returns behind its command word.
TEST(CatalogueDriveTest, ServesTheStorageFilesThroughFileTransfer)
{
    CatalogueLink sim;
    Bytes status(2);
    ASSERT_EQ(sim.Write({0x2200, 2}, {0, 0, 0, 0}), sc::Success);
    ASSERT_EQ(sim.Read({0x2200, 1}, status), sc::Success);
    EXPECT_EQ(status, (Bytes{0, 0}));
    ASSERT_EQ(sim.Write({0x2200, 2}, {0x32, 0x07, 0, 0}), sc::Success);  // read, file 3, 2048 words
    ASSERT_EQ(sim.Read({0x2200, 1}, status), sc::Success);
    EXPECT_EQ(status, (Bytes{0x33, 0}));
    Bytes block(4100);
    ASSERT_EQ(sim.Read({0x2200, 10}, block), sc::Success);
    EXPECT_EQ(Bytes(block.begin(), block.begin() + 4), (Bytes{0x32, 0x07, 0, 0}));
    EXPECT_EQ(sim.Write({0x2200, 2}, {0x32, 0x05, 0, 0}), sc::ApplicationError);  // other block sizes
}

}  // namespace
}  // namespace jov::motion::drivesim

namespace jov::motion::drivesim {
namespace {

// A drive leaves the factory with values its own checks take: a host that
// writes back what it read is never refused.
TEST(CatalogueDriveTest, FreshDriveHoldsOnlyValuesItsChecksTake)
{
    for (int index = cfg::kFirstProtocolVersion; index <= cfg::kLastProtocolVersion; ++index) {
        if (index == 14)
            continue;  // no protocol version has this index
        CatalogueDriveSettings settings;
        settings.protocolIndex = index;
        SimulatorLog log;
        CatalogueDrive drive(settings, log);
        const std::vector<std::uint16_t> words = drive.Dictionary().Words();
        for (const auto& [address, entry] : drive.Dictionary().Layout().Entries()) {
            if (!entry.write || entry.Access() != ObjectAccess::ReadWrite ||
                !drive.Dictionary().Version().FindObjectVersion(entry.write->objectId)->GetObject().IsStored())
                continue;
            Bytes held;
            ASSERT_EQ(drive.Dictionary().Read(address, held).status, StoreStatus::Done);
            EXPECT_EQ(drive.Dictionary().Write(address, held).status, StoreStatus::Done)
                << "protocol " << index << ", " << FormatAddress(address) << " (object " << entry.write->objectId
                << ")";
        }
        EXPECT_EQ(drive.Dictionary().Words(), words);
    }
}

// The words of a parameter as a host receives them: the host reads the whole entry its command
// set addresses (the control board is one entry of all its parameters, so an extra object at
// another of its sub-indexes is never read) and takes the parameter's words from it.
Bytes ReadParameter(CatalogueLink& sim, int objectId, int parameterId)
{
    const ObjectAddress address = sim.AddressOf(objectId, parameterId);
    const DictionaryEntry* entry = sim.drive.Dictionary().Layout().Find(address);
    if (entry == nullptr || !entry->read)
        return {};
    Bytes value(static_cast<std::size_t>(entry->size));
    if (sim.Read(address, value) != 0)
        return {};
    for (const EntryParameter& part : entry->read->parameters) {
        if (part.parameter->GetParameterId() == parameterId)
            return Bytes(value.begin() + 2 * part.wordOffset, value.begin() + 2 * (part.wordOffset + part.wordCount));
    }
    return {};
}

// The drive reports the inputs and outputs and the supported features it was given; without
// them it keeps what its factory settings hold.
TEST(CatalogueDriveTest, ReportsItsInputsOutputsAndSupportedFeatures)
{
    for (const int protocolIndex : {6, 16, 42}) {
        SCOPED_TRACE(protocolIndex);
        CatalogueDriveSettings settings = Playing(protocolIndex);
        settings.identity.analogInputs = 2;
        settings.identity.analogOutputs = 1;
        settings.identity.digitalInputs = 8;
        settings.identity.digitalOutputs = 4;
        settings.identity.supportedAlgorithms = 0x80000002u;
        CatalogueLink sim(settings);
        const std::pair<int, std::uint8_t> counts[] = {{8, 2}, {9, 1}, {6, 8}, {7, 4}};
        for (const auto& [parameter, count] : counts)
            EXPECT_EQ(ReadParameter(sim, 35, parameter), (Bytes{count, 0})) << parameter;
        EXPECT_EQ(ReadParameter(sim, 77, 192), (Bytes{0x02, 0, 0, 0x80}));
    }

    CatalogueDriveSettings settings = Playing(42);
    settings.factorySettings = [](CatalogueDictionary& dictionary) {
        dictionary.WithEditor(
            [](cfg::CacheEditor& editor) { return editor.setValue<std::uint16_t>(35, 9, std::uint16_t{3}); });
    };
    CatalogueLink sim(settings);
    EXPECT_EQ(ReadParameter(sim, 35, 9), (Bytes{3, 0})) << "the factory's count stays";
    EXPECT_EQ(ReadParameter(sim, 35, 6), (Bytes{0, 0}));
}

}  // namespace
}  // namespace jov::motion::drivesim
