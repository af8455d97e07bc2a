#include "transfer/TransferDriveFixture.h"

#include "config/objects/MappableObjectList.h"
#include "model/protocol/ProcessData.h"
#include "transfer/ISignalUnits.h"
#include "transfer/protocol/CANOpenTransfer.h"
#include "transfer/protocol/CANTriggersTransfer.h"
#include "transfer/protocol/NetworkTransfer.h"
#include "transfer/protocol/ProcessDataTransfer.h"

#include <cmath>
#include <limits>

namespace jov::motion::drive::transfer {
namespace {

using protocol::CANOpenTransfer;
using protocol::NetworkTransfer;
using protocol::ProcessDataTransfer;
using testing::TransferDriveFixture;

// Interface ids the simulated drive reports: serial, CAN and an Ethernet interface whose protocol
// the setup data selects.
constexpr std::uint16_t kSerialInterface = 0;
constexpr std::uint16_t kCANInterface = 2;
constexpr std::uint16_t kSelectableEthernet = 4;

TEST(CANOpenCyclicPeriod, SplitsIntoMantissaAndExponent)
{
    struct Case {
        double period;
        std::uint16_t mantissa;
        std::int16_t exponent;
    };
    for (const Case& c : {Case{0.25, 25, -2}, Case{1.0, 1, 0}, Case{0.001, 1, -3}, Case{0.0125, 125, -4},
                          Case{2.56e-4, 256, -6}, Case{2.57e-4, 25, -5}, Case{1e-6, 1, -6}}) {
        SCOPED_TRACE(c.period);
        std::uint16_t mantissa = 0;
        std::int16_t exponent = 0;
        ASSERT_TRUE(CANOpenTransfer::SplitCyclicPeriod(c.period, mantissa, exponent));
        EXPECT_EQ(mantissa, c.mantissa);
        EXPECT_EQ(exponent, c.exponent);
    }
    // Periods that round to no microsecond, and nonsense, are refused.
    for (double period : {0.0, 4e-7, -0.5, std::numeric_limits<double>::quiet_NaN(), 1e300}) {
        std::uint16_t mantissa = 7;
        std::int16_t exponent = 7;
        EXPECT_FALSE(CANOpenTransfer::SplitCyclicPeriod(period, mantissa, exponent)) << period;
    }
}

class CANOpenTransferTest : public TransferDriveFixture<CANOpenTransfer>, public ::testing::WithParamInterface<int> {};

// The node settings go into object 71 on old drives and into the CiA 301 objects from version 9,
// reach the drive and come back from it.
TEST_P(CANOpenTransferTest, SettingsRoundTripThroughTheDrive)
{
    const bool ownObjects = GetParam() >= 9;
    Start(GetParam(), kCANInterface);
    model::CANopenSettings& working = Model(1).GetProtocol().canopenSettings;
    working.SetProtocolWord(3);
    working.SetGuardTime(0.003);
    working.SetLifetimeFactor(4);
    working.SetCyclicPeriod(0.25);
    ASSERT_TRUE(transfer->ToCache(false, true));
    EXPECT_EQ(*host->failures, 0);
    EXPECT_TRUE(Model(0).GetProtocol().canopenSettings == working);

    EXPECT_EQ(OnDrive<unsigned short>(71, ownObjects ? 10 : 0), 3);
    EXPECT_EQ(ownObjects ? OnDrive<unsigned short>(142, 0) : OnDrive<unsigned short>(71, 2), 3);
    EXPECT_EQ(ownObjects ? OnDrive<unsigned short>(141, 0) : OnDrive<unsigned short>(71, 3), 4);
    EXPECT_EQ(ownObjects ? OnDrive<unsigned short>(143, 0) : OnDrive<unsigned short>(71, 6), 25);
    EXPECT_EQ(ownObjects ? OnDrive<short>(143, 1) : OnDrive<short>(71, 7), -2);

    // What the drive holds comes back: 0.0125 s as 125 × 10^-4.
    SetOnDrive<unsigned short>(ownObjects ? 143 : 71, ownObjects ? 0 : 6, 125);
    SetOnDrive<short>(ownObjects ? 143 : 71, ownObjects ? 1 : 7, -4);
    SetOnDrive<unsigned short>(ownObjects ? 142 : 71, ownObjects ? 0 : 2, 250);
    ASSERT_TRUE(transfer->Exchange(true));
    EXPECT_TRUE(transfer->FromCache(0));
    EXPECT_NEAR(Model(0).GetProtocol().canopenSettings.GetCyclicPeriod(), 0.0125, 1e-12);
    EXPECT_NEAR(Model(0).GetProtocol().canopenSettings.GetGuardTime(), 0.25, 1e-12);
    EXPECT_EQ(Model(0).GetProtocol().canopenSettings.GetLifetimeFactor(), 4);

    double step = 0, min = 0, max = 0;
    transfer->GetScaledLimits(ownObjects ? 141 : 71, ownObjects ? 0 : 3, step, min, max);
    EXPECT_DOUBLE_EQ(max, 255.0);
}

// A period that rounds to no microsecond is refused and leaves the cache as it was.
TEST_P(CANOpenTransferTest, RefusesAPeriodBelowOneMicrosecond)
{
    Start(GetParam(), kCANInterface);
    Model(1).GetProtocol().canopenSettings.SetCyclicPeriod(1e-7);
    EXPECT_FALSE(transfer->ToCache(true, true));
    EXPECT_EQ(InCache<unsigned short>(GetParam() >= 9 ? 143 : 71, GetParam() >= 9 ? 0 : 6), 0);
}

INSTANTIATE_TEST_SUITE_P(ProtocolVersions, CANOpenTransferTest, ::testing::Values(8, 42));

TEST(NetworkBitRates, TablesByInterface)
{
    EXPECT_EQ(NetworkTransfer::CodeToRate(1, 4), 115200);
    EXPECT_EQ(NetworkTransfer::CodeToRate(1, 11), 1923000);
    EXPECT_EQ(NetworkTransfer::CodeToRate(2, 2), 250000);
    EXPECT_EQ(NetworkTransfer::RateToCode(2, 125000), 3);
    EXPECT_EQ(NetworkTransfer::RateToCode(1, 9600), 0);
    EXPECT_FALSE(NetworkTransfer::CodeToRate(2, 4).has_value());
    EXPECT_FALSE(NetworkTransfer::RateToCode(1, 12345).has_value());
    EXPECT_FALSE(NetworkTransfer::CodeToRate(5, 0).has_value());
}

class NetworkTransferTest : public TransferDriveFixture<NetworkTransfer> {
protected:
    void ReportInterface(std::int32_t interfaceNumber)
    {
        for (int copy : {0, 1})
            Model(copy).GetDigital().GetFunctionality().firmwareValue = interfaceNumber;
    }
};

TEST_F(NetworkTransferTest, CANAddressAndBitRateRoundTrip)
{
    Start(42, kCANInterface);
    ReportInterface(2);
    model::Network& working = Model(1).GetProtocol().network;
    working.SetType(model::NetworkType::CANOpen);
    working.address = 5;
    working.baudRate = 250000;
    ASSERT_TRUE(transfer->ToCache(false, true));
    EXPECT_EQ(OnDrive<unsigned short>(71, 9), 5);
    EXPECT_EQ(OnDrive<unsigned short>(71, 8), 2);
    EXPECT_TRUE(Model(0).GetProtocol().network == working);

    SetOnDrive<unsigned short>(71, 8, 1);
    ASSERT_TRUE(transfer->Exchange(true));
    EXPECT_TRUE(transfer->FromCache(0));
    EXPECT_EQ(Model(0).GetProtocol().network.baudRate, 500000);

    // A rate code the drive does not have is a failure, and the rate stays.
    host->editor.setValue<unsigned short>(71, 8, 9);
    EXPECT_FALSE(transfer->FromCache(0));
    EXPECT_EQ(Model(0).GetProtocol().network.baudRate, 500000);
}

TEST_F(NetworkTransferTest, SerialSettingsReachTheDriveParameterByParameter)
{
    Start(42, kSerialInterface);
    ReportInterface(1);
    transfer->FromCache(0);
    transfer->Sync();
    model::Network& working = Model(1).GetProtocol().network;
    working.serialConnection = 2;
    working.serialOption = true;
    working.baudRate = 115200;
    working.address = 7;
    ASSERT_TRUE(transfer->ToCache(true, true));
    EXPECT_EQ(OnDrive<unsigned short>(71, 13), 0x12);
    EXPECT_EQ(OnDrive<unsigned short>(71, 14), 4);
    EXPECT_EQ(OnDrive<unsigned short>(71, 15), 7);

    // A connection type beyond 4-wire RS-485 is not a serial link this program knows.
    SetOnDrive<unsigned short>(71, 13, 3);
    ASSERT_TRUE(transfer->Exchange(true));
    EXPECT_FALSE(transfer->FromCache(0));
}

// Interface 4 with protocol 2 selected in the setup data is a Modbus network, addressed through
// the Ethernet object.
TEST_F(NetworkTransferTest, SelectedEthernetProtocolGivesTheNetworkType)
{
    Start(13, kSelectableEthernet);
    ReportInterface(4);
    // The setup data is read with the drive's other data, not by this group.
    host->editor.setValue<unsigned short>(36, 26, 2);
    SetOnDrive<unsigned int>(70, 2, 0xC0A80102u);
    SetOnDrive<unsigned short>(70, 5, 9);
    ASSERT_TRUE(transfer->Exchange(true));
    EXPECT_TRUE(transfer->FromCache(0));
    const model::Network& network = Model(0).GetProtocol().network;
    EXPECT_EQ(network.GetType(), model::NetworkType::Modbus);
    EXPECT_TRUE(network.GetProtocolReported());
    EXPECT_EQ(network.ipAddress, 0xC0A80102u);
    EXPECT_EQ(network.address, 9);

    // Choosing another protocol goes to the drive at once.
    transfer->Sync();
    Model(1).GetProtocol().network.SetType(model::NetworkType::Ethernet);
    Model(1).GetProtocol().network.ipAddress = 0x0A000001u;
    ASSERT_TRUE(transfer->ToCache(false, true));
    EXPECT_EQ(OnDrive<unsigned short>(36, 26), 1);
    EXPECT_EQ(OnDrive<unsigned int>(70, 2), 0x0A000001u);
    EXPECT_EQ(*host->failures, 0);
}

class ProcessDataTransferTest : public TransferDriveFixture<ProcessDataTransfer> {
protected:
    void StartOnCAN()
    {
        Start(42, kCANInterface);
        for (int copy : {0, 1})
            Model(copy).GetProtocol().network.SetType(model::NetworkType::CANOpen);
    }
    std::uint32_t Entry(int id)
    {
        std::uint32_t entry = 0;
        EXPECT_TRUE(config::protocol::MappableObjectList::Instance().GetMappingEntry(id, host->version, entry)) << id;
        return entry;
    }
    model::protocol::ProcessData* Pdo(int copy, int direction, int number)
    {
        return Model(copy).GetProtocol().processData.FindPdo(direction, number);
    }
};

// Fixed mappings take their known defaults; a configurable mapping is read entry by entry, and
// entries outside the list become the user-definable objects 101, 102, ...
TEST_F(ProcessDataTransferTest, ReadsFixedAndConfigurableMappings)
{
    StartOnCAN();
    host->editor.setValue<unsigned short>(1057, 9, 3);
    host->editor.setValue<unsigned int>(1057, 1, Entry(56));
    host->editor.setValue<unsigned int>(1057, 2, 0x5FFF0110u);
    host->editor.setValue<unsigned int>(1057, 3, 0x5FFE0208u);
    transfer->FromCache(0);

    ASSERT_NE(Pdo(0, 0, 2), nullptr);
    EXPECT_EQ(Pdo(0, 0, 2)->GetConfigurableMapping(), 0);
    EXPECT_EQ(Pdo(0, 0, 2)->GetMappedObjects(), (std::vector<std::int32_t>{2, 3}));
    EXPECT_EQ(Pdo(0, 1, 25)->GetMappedObjects(), (std::vector<std::int32_t>{53}));
    ASSERT_NE(Pdo(0, 1, 26), nullptr);
    EXPECT_EQ(Pdo(0, 1, 26)->GetConfigurableMapping(), 1);
    EXPECT_EQ(Pdo(0, 1, 26)->GetMappedObjects(), (std::vector<std::int32_t>{56, 101, 102}));
    EXPECT_EQ(Entry(101), 0x5FFF0110u);
    EXPECT_EQ(Entry(102), 0x5FFE0208u);

    // Each read hands the user-definable objects out afresh, in entry order.
    host->editor.setValue<unsigned int>(1057, 1, 0x5FFD0320u);
    transfer->FromCache(0);
    EXPECT_EQ(Pdo(0, 1, 26)->GetMappedObjects(), (std::vector<std::int32_t>{101, 102, 103}));
    EXPECT_EQ(Entry(101), 0x5FFD0320u);
    EXPECT_EQ(Entry(103), 0x5FFE0208u);
}

// A changed mapping and changed communication values reach the drive; receive PDOs of
// transmission kind 1 are written as type 255 and sync periods are capped at 240.
TEST_F(ProcessDataTransferTest, StoresMappingsAndCommunicationValues)
{
    StartOnCAN();
    ASSERT_TRUE(transfer->Exchange(true));
    transfer->FromCache(0);
    transfer->Sync();
    Pdo(1, 1, 26)->GetMappedObjects() = {56, 58};
    auto* receive = dynamic_cast<model::protocol::CANPDO_R*>(Pdo(1, 0, 1));
    auto* transmit = dynamic_cast<model::protocol::CANPDO_T*>(Pdo(1, 1, 1));
    ASSERT_NE(receive, nullptr);
    ASSERT_NE(transmit, nullptr);
    receive->SetTransmissionMode(1);
    receive->SetValid(true);
    receive->SetCobId(0x201);
    transmit->SetTransmissionMode(model::protocol::CANPDO_T::kCyclicSynchronous);
    transmit->SetSyncInterval(250);
    transmit->SetRtrAllowed(1);
    transmit->SetValid(true);
    transmit->SetCobId(0x181);

    ASSERT_TRUE(transfer->ToCache(false, true));
    EXPECT_EQ(*host->failures, 0);
    EXPECT_EQ(OnDrive<unsigned short>(1057, 9), 2);
    EXPECT_EQ(OnDrive<unsigned int>(1057, 1), Entry(56));
    EXPECT_EQ(OnDrive<unsigned int>(1057, 2), Entry(58));
    EXPECT_EQ(OnDrive<unsigned int>(73, 0), 0x201u);
    EXPECT_EQ(OnDrive<unsigned short>(73, 64), 255);
    EXPECT_EQ(OnDrive<unsigned int>(73, 32), 0x181u);
    EXPECT_EQ(OnDrive<unsigned short>(73, 96), 240);
    EXPECT_EQ(transmit->GetSyncInterval(), 240);
    EXPECT_FALSE(Model(0).GetProtocol().processData.Differs(Model(1).GetProtocol().processData));

    // What the drive now holds reads back as stored (the capped period included).
    ASSERT_TRUE(transfer->Exchange(true));
    transfer->FromCache(0);
    const auto* read = dynamic_cast<const model::protocol::CANPDO_T*>(Pdo(0, 1, 1));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetTransmissionMode(), model::protocol::CANPDO_T::kCyclicSynchronous);
    EXPECT_EQ(read->GetSyncInterval(), 240);
    EXPECT_TRUE(read->GetValid());
    EXPECT_EQ(read->GetRtrAllowed(), 1);
    EXPECT_EQ(Pdo(0, 1, 26)->GetMappedObjects(), (std::vector<std::int32_t>{56, 58}));
}

using testing::TwoUnitsPerCount;

class CANTriggersTransferTest : public TransferDriveFixture<protocol::CANTriggersTransfer> {
protected:
    model::protocol::CANTriggers& Triggers(int copy) { return Model(copy).GetProtocol().canTriggers; }
    template <class Condition>
    Condition& ConditionOf(int copy, std::size_t trigger)
    {
        return dynamic_cast<Condition&>(*Triggers(copy).GetTrigger(trigger)->GetCondition());
    }
    TwoUnitsPerCount units;
};

// A delta watching mappable object 61 is in the units of signal 29; a TPDO without a bit of the
// assignment mask is dropped; the watched object is cached as index × 256 + sub-index.
TEST_F(CANTriggersTransferTest, TriggersRoundTripThroughTheDrive)
{
    Start(42, kCANInterface);
    transfer->SetSignalUnits(&units);
    ASSERT_TRUE(transfer->Exchange(true));
    transfer->FromCache(0);
    transfer->Sync();
    ConditionOf<model::protocol::TPDOTimer>(1, 0).SetCycleTime(0.5);
    for (std::int32_t pdo : {1, 2, 21})
        Triggers(1).GetTrigger(0)->GetOrAddEntry(pdo);
    ConditionOf<model::protocol::TPDOValueChange>(1, 4).SetObjectId(61);
    ConditionOf<model::protocol::TPDOValueChange>(1, 4).SetDelta(10.0);

    ASSERT_TRUE(transfer->ToCache(false, true));
    EXPECT_EQ(*host->failures, 0);
    EXPECT_EQ(OnDrive<unsigned int>(72, 0), 500u);
    EXPECT_EQ(OnDrive<unsigned int>(72, 1), 0x11u);
    EXPECT_EQ(OnDrive<unsigned int>(74, 1), 5u);
    std::uint32_t code = 0;
    ASSERT_TRUE(config::protocol::MappableObjectList::Instance().GetIndexAndSubIndex(61, host->version, code));
    EXPECT_EQ(OnDrive<unsigned int>(74, 0), code);
    EXPECT_EQ(Triggers(0).GetTrigger(0)->GetAssignedPdos(), (std::vector<std::int32_t>{1, 21}));

    // Watching an object outside the signal table, the delta is in counts.
    EXPECT_EQ(protocol::CANTriggersTransfer::WatchedSignal(61), 29);
    EXPECT_EQ(protocol::CANTriggersTransfer::WatchedSignal(2), 0);

    SetOnDrive<unsigned int>(72, 0, 250);
    ASSERT_TRUE(transfer->Exchange(true));
    EXPECT_TRUE(transfer->FromCache(0));
    EXPECT_DOUBLE_EQ(ConditionOf<model::protocol::TPDOTimer>(0, 0).GetCycleTime(), 0.25);
    EXPECT_EQ(ConditionOf<model::protocol::TPDOValueChange>(0, 4).GetObjectId(), 61);
    EXPECT_DOUBLE_EQ(ConditionOf<model::protocol::TPDOValueChange>(0, 4).GetDelta(), 10.0);
}

}  // namespace
}  // namespace jov::motion::drive::transfer
