#include "model/protocol/Protocol.h"

#include <gtest/gtest.h>

namespace jov::motion::drive::model {
namespace {

using protocol::CANPDO;
using protocol::CANPDO_R;
using protocol::CANPDO_T;
using protocol::ProcessData;
using protocol::TPDOCondition;
constexpr std::int32_t kRx = ProcessData::kReceive;
constexpr std::int32_t kTx = ProcessData::kTransmit;

TEST(ProtocolTest, GetPdoCreatesByNetworkType)
{
    ProcessDataSet set;
    EXPECT_EQ(set.GetPdo(kTx, 3), nullptr);  // a serial drive has no PDOs

    set.SetNetworkType(NetworkType::CANOpen);
    ProcessData* pdo = set.GetPdo(kTx, 3);
    auto* transmit = dynamic_cast<CANPDO_T*>(pdo);
    ASSERT_NE(transmit, nullptr);
    EXPECT_EQ(transmit->GetCobId(), 391);
    EXPECT_FALSE(transmit->GetValid());
    EXPECT_EQ(transmit->GetNumber(), 3);
    EXPECT_EQ(set.GetPdo(kTx, 3), pdo);
    EXPECT_NE(dynamic_cast<CANPDO_R*>(set.GetPdo(kRx, 3)), nullptr);
    EXPECT_EQ(set.MaxPdos(), 8);
    EXPECT_EQ(set.CountPdos(kTx), 1);

    ProcessDataSet ethercat;
    ethercat.SetNetworkType(NetworkType::EtherCAT);
    ProcessData* plain = ethercat.GetPdo(kRx, 1);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(dynamic_cast<CANPDO*>(plain), nullptr);
    EXPECT_EQ(plain->GetDirection(), kRx);
    EXPECT_EQ(ethercat.MaxPdos(), 32);
    ethercat.RemovePdo(kRx, 1);
    EXPECT_EQ(ethercat.FindPdo(kRx, 1), nullptr);

    for (const std::int32_t type : {NetworkType::USB, NetworkType::Ethernet, NetworkType::Modbus}) {
        ProcessDataSet none;
        none.SetNetworkType(type);
        EXPECT_EQ(none.GetPdo(kRx, 1), nullptr) << type;
    }
}

TEST(ProtocolTest, TransmitPdo26IsValidWithoutMapping)
{
    ProcessDataSet set;
    set.SetNetworkType(NetworkType::CANOpen);
    set.GetPdo(kTx, 26);
    set.GetPdo(kRx, 26);
    EXPECT_TRUE(set.IsPdoValid(kTx, 26));
    EXPECT_FALSE(set.IsPdoValid(kRx, 26));
    EXPECT_FALSE(set.IsPdoValid(kTx, 25));
    set.GetPdo(kRx, 26)->GetMappedObjects().push_back(0x6040);
    EXPECT_TRUE(set.IsPdoValid(kRx, 26));
}

TEST(ProtocolTest, SetEqualityLooksBothWays)
{
    ProcessDataSet a;
    ProcessDataSet b;
    a.SetNetworkType(NetworkType::CANOpen);
    b.SetNetworkType(NetworkType::CANOpen);
    a.GetPdo(kRx, 1);
    b.GetPdo(kRx, 1);
    EXPECT_TRUE(a.Equals(b));  // identical empty PDOs

    b.GetPdo(kTx, 2)->GetMappedObjects().push_back(0x6064);
    EXPECT_FALSE(a.Equals(b));  // a PDO only the other set has
    EXPECT_FALSE(b.Equals(a));

    a = b;
    EXPECT_TRUE(a.Equals(b));
    static_cast<CANPDO*>(a.GetPdo(kTx, 2))->SetCobId(0x281);
    EXPECT_TRUE(a.Differs(b));

    ProcessDataSet other;
    other.SetNetworkType(NetworkType::EtherCAT);
    EXPECT_TRUE(other.Differs(ProcessDataSet()));
}

TEST(ProtocolTest, CopyAcrossNetworkTypesNeverFails)
{
    ProcessDataSet source;
    source.SetNetworkType(NetworkType::EtherCAT);
    source.GetPdo(kRx, 1)->GetMappedObjects() = {1, 2, 3};
    ProcessDataSet copy;
    copy = source;
    ASSERT_NE(copy.FindPdo(kRx, 1), nullptr);
    EXPECT_EQ(copy.FindPdo(kRx, 1)->GetMappedObjects().size(), 3u);

    source.SetNetworkType(NetworkType::Serial);  // the list stays, but a serial drive has no PDOs
    copy = source;
    EXPECT_TRUE(copy.GetPdos().empty());
}

TEST(ProtocolTest, AssignCanKeepsDirections)
{
    CANPDO_T transmit;
    transmit.SetCobId(0x181);
    transmit.SetSyncInterval(4);
    CANPDO_R receive;
    receive.AssignCAN(transmit);
    EXPECT_EQ(receive.GetCobId(), CANPDO::kDefaultCobId);
    EXPECT_EQ(receive.GetDirection(), kRx);

    CANPDO_T copy;
    copy.AssignCAN(transmit);
    EXPECT_TRUE(copy.EqualsCAN(transmit));
    copy.SetRtrAllowed(1);
    EXPECT_TRUE(copy.Equals(transmit));
    EXPECT_TRUE(copy.DiffersCAN(transmit));
}

TEST(ProtocolTest, NetworkKinds)
{
    Network network;
    network.SetType(NetworkType::CANOpen);
    EXPECT_FALSE(network.UsesCommunicationTwo());
    EXPECT_TRUE(network.IsCANopenNetwork());
    network.SetType(NetworkType::HybridCAN);
    EXPECT_TRUE(network.UsesCommunicationTwo());
    network.SetType(NetworkType::Ethernet);
    EXPECT_FALSE(network.IsCANopenNetwork());
    EXPECT_STREQ(NetworkTypeName(NetworkType::HybridCAN), "Hybrid CAN");

    CANopenSettings a;
    CANopenSettings b;
    b.SetGuardTime(5e-10);
    EXPECT_TRUE(a == b);
    b.SetGuardTime(2e-9);
    EXPECT_FALSE(a == b);
}

TEST(ProtocolTest, TriggersAndConditions)
{
    protocol::CANTriggers triggers;
    EXPECT_EQ(triggers.GetTrigger(6), nullptr);
    const TPDOCondition* change = triggers.GetTrigger(4)->GetCondition();
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->GetKind(), TPDOCondition::kValueChange);
    EXPECT_EQ(static_cast<const protocol::TPDOValueChange*>(change)->GetDelta(), 0.0);
    EXPECT_TRUE(triggers.Equals(protocol::CANTriggers()));

    protocol::TPDOTrigger& timer = *triggers.GetTrigger(0);
    timer.GetOrAddEntry(3);
    timer.GetOrAddEntry(3);
    EXPECT_EQ(timer.GetAssignedPdos(), std::vector<std::int32_t>{3});
    timer.RemoveEntry(3);
    EXPECT_TRUE(timer.GetAssignedPdos().empty());

    protocol::TPDOTrigger reached(protocol::CreateCondition(TPDOCondition::kValueReached));
    auto* level = static_cast<protocol::TPDOValueReached*>(reached.GetCondition());
    level->SetObjectId(0x6064);
    level->SetDirection(1);
    level->SetValue(12.5);
    reached.GetOrAddEntry(5);
    protocol::TPDOTrigger empty;
    empty.Assign(reached);
    ASSERT_NE(empty.GetCondition(), nullptr);
    EXPECT_NE(empty.GetCondition(), reached.GetCondition());
    EXPECT_TRUE(empty.Equals(reached));

    protocol::TPDOBitChange bits;
    protocol::TPDOValueChange values;
    bits.SetObjectId(7);
    values.SetObjectId(7);
    EXPECT_FALSE(bits.Equals(values));
    EXPECT_FALSE(values.Equals(bits));
    EXPECT_EQ(protocol::CreateCondition(4), nullptr);
}

TEST(ProtocolTest, ProtocolCopyAndEquality)
{
    Protocol source;
    source.network.SetType(NetworkType::CANOpen);
    source.processData.SetNetworkType(NetworkType::CANOpen);
    source.processData.GetPdo(kTx, 1)->GetMappedObjects().push_back(0x6041);
    source.canTriggers.GetTrigger(2)->GetOrAddEntry(1);
    source.canopenSettings.SetLifetimeFactor(3);

    Protocol copy;
    EXPECT_FALSE(copy == source);
    copy = source;
    EXPECT_TRUE(copy == source);
    EXPECT_NE(copy.processData.FindPdo(kTx, 1), source.processData.FindPdo(kTx, 1));
}

}  // namespace
}  // namespace jov::motion::drive::model
