#include "SimulatedLine.h"

#include "ecatsim/RecordingFrameLink.h"
#include "ecatsim/ScriptedFrameLink.h"

#include "plugins/ecatlink/master/DatagramFrame.h"
#include "plugins/ecatlink/master/EcatMaster.h"
#include "plugins/ecatlink/master/EcatWire.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <stdexcept>
#include <thread>

namespace jov::motion::fieldbus::ecatlink {
namespace {

using namespace std::chrono_literals;
using testing::FastTimings;
using testing::SimulatedLine;

std::vector<std::uint8_t> Pattern(std::size_t size, std::uint8_t seed)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

TEST(DatagramFrameTest, ChainsDatagramsAndPadsShortFrames)
{
    DatagramFrame frame(0x42);
    const std::uint8_t data[2] = {0x12, 0x34};
    frame.Add(Command::FPRD, PhysicalAddress(0x1001, reg::AlStatus), data, 2);
    frame.Add(Command::LRW, 0x00000010, nullptr, 4);
    const std::vector<std::uint8_t> bytes = frame.Bytes();
    EXPECT_EQ(bytes.size(), kMinFrameSize);
    EXPECT_EQ(bytes[12], 0x88);
    EXPECT_EQ(bytes[13], 0xA4);
    EXPECT_EQ(GetLe16(bytes.data() + 14), 0x1000 | (2 * 12 + 2 + 4));

    std::vector<DatagramFrame::Datagram> datagrams;
    ASSERT_TRUE(DatagramFrame::Parse(bytes.data(), bytes.size(), datagrams));
    ASSERT_EQ(datagrams.size(), 2u);
    EXPECT_EQ(DatagramFrame::IndexOf(bytes.data()), 0x42);
    EXPECT_EQ(DatagramFrame::CommandOf(bytes.data(), datagrams[0]), Command::FPRD);
    EXPECT_EQ(DatagramFrame::AddressOf(bytes.data(), datagrams[0]), PhysicalAddress(0x1001, reg::AlStatus));
    EXPECT_EQ(bytes[datagrams[0].DataOffset() + 1], 0x34);
    EXPECT_EQ(DatagramFrame::CommandOf(bytes.data(), datagrams[1]), Command::LRW);
    EXPECT_EQ(datagrams[1].length, 4);
}

TEST(DatagramFrameTest, RefusesMalformedFrames)
{
    DatagramFrame frame(1);
    frame.Add(Command::BRD, 0, nullptr, 2);
    const std::vector<std::uint8_t> good = frame.Bytes();
    std::vector<DatagramFrame::Datagram> datagrams;

    std::vector<std::uint8_t> otherType = good;
    otherType[13] = 0x00;
    std::vector<std::uint8_t> tooLong = good;
    PutLe16(tooLong.data() + 14, 0x1000 | 0x07FF);
    std::vector<std::uint8_t> overrun = good;
    PutLe16(overrun.data() + 16 + 6, 100);  // datagram longer than the frame
    std::vector<std::uint8_t> dangling = good;
    PutLe16(dangling.data() + 16 + 6, 2 | kDatagramMoreFollows);  // promises a datagram that is not there
    const std::vector<std::uint8_t> cases[] = {otherType, tooLong, overrun, dangling,
                                               std::vector<std::uint8_t>(good.begin(), good.begin() + 20)};
    for (const std::vector<std::uint8_t>& bad : cases)
        EXPECT_FALSE(DatagramFrame::Parse(bad.data(), bad.size(), datagrams));
    EXPECT_TRUE(DatagramFrame::Parse(good.data(), good.size(), datagrams));
}

class EcatMasterTest : public ::testing::Test {
protected:
    void StartMaster()
    {
        master_ = std::make_unique<EcatMaster>(line_.network->CreateLink(), FastTimings());
        ASSERT_EQ(master_->ConfigInit(), line_.network->SlaveCount());
        ASSERT_TRUE(master_->ConfigMap());
    }

    std::uint16_t SimulatedStatus(int position)
    {
        return line_.network->WithSlave(position, [](ecatsim::SimulatedSlave& slave) { return slave.AlStatus(); });
    }

    // Takes every slave to a state through SAFE-OP, as a master must.
    void RaiseAll(std::uint16_t state)
    {
        for (const std::uint16_t step : {al_state::SafeOp, al_state::Operational}) {
            master_->WriteState(0, step);
            ASSERT_EQ(master_->StateCheck(0, step, 100ms), step);
            if (step == state)
                return;
        }
    }

    std::vector<EcatError> DrainErrors()
    {
        std::vector<EcatError> errors;
        while (std::optional<EcatError> error = master_->PopError())
            errors.push_back(*error);
        return errors;
    }

    SimulatedLine line_;
    std::unique_ptr<EcatMaster> master_;
};

TEST_F(EcatMasterTest, ConfiguresEverySlaveAndLeavesThemInPreOp)
{
    line_.AddSlave(8, 6);
    line_.AddSlave(4, 12);
    StartMaster();

    ASSERT_EQ(master_->SlaveCount(), 2);
    for (int position = 1; position <= 2; ++position) {
        const EcatSlave& slave = master_->Slave(position);
        EXPECT_EQ(slave.station, 0x1000 + position);
        EXPECT_EQ(line_.network->WithSlave(position, [](ecatsim::SimulatedSlave& s) { return s.StationAddress(); }),
                  slave.station);
        EXPECT_EQ(slave.vendorId, 0x00000A55u);
        EXPECT_EQ(slave.productCode, 0x00010001u);
        EXPECT_EQ(slave.mailboxOut.start, 0x1000);
        EXPECT_EQ(slave.mailboxIn.length, 128);
        EXPECT_TRUE(slave.hasDistributedClock);
        EXPECT_EQ(SimulatedStatus(position), al_state::PreOp);
        EXPECT_EQ(master_->FindSlave(slave.station), position);
    }
    EXPECT_EQ(master_->FindSlave(0x1003), 0);
    EXPECT_EQ(master_->State(0), al_state::PreOp);
}

TEST_F(EcatMasterTest, FindsNothingOnAnEmptyOrUnpluggedLine)
{
    master_ = std::make_unique<EcatMaster>(line_.network->CreateLink(), FastTimings());
    EXPECT_EQ(master_->ConfigInit(), 0);

    line_.AddSlave(2, 2);
    line_.network->SetConnected(false);
    EXPECT_EQ(master_->ConfigInit(), 0);
    EXPECT_EQ(master_->SlaveCount(), 0);
}

TEST_F(EcatMasterTest, MapsOutputsThenInputsIntoTheImage)
{
    line_.AddSlave(8, 6);
    line_.AddSlave(4, 12);
    line_.AddSlave(0, 3);
    StartMaster();

    struct Expected {
        int outputBytes, inputBytes;
        std::size_t outputOffset, inputOffset;
    };
    const Expected expected[] = {{8, 6, 0, 12}, {4, 12, 8, 18}, {0, 3, 12, 30}};
    for (int position = 1; position <= 3; ++position) {
        const EcatSlave& slave = master_->Slave(position);
        const Expected& want = expected[position - 1];
        EXPECT_EQ(slave.outputBytes, want.outputBytes) << position;
        EXPECT_EQ(slave.inputBytes, want.inputBytes) << position;
        EXPECT_EQ(slave.outputOffset, want.outputOffset) << position;
        EXPECT_EQ(slave.inputOffset, want.inputOffset) << position;
    }
    EXPECT_EQ(master_->ExpectedWorkingCounter(), 2 + 1 + 2 + 1 + 1);
}

TEST_F(EcatMasterTest, RefusesAnImageLargerThanItsBuffer)
{
    line_.AddSlave(3000, 0);
    line_.AddSlave(0, 1200);
    master_ = std::make_unique<EcatMaster>(line_.network->CreateLink(), FastTimings());
    ASSERT_EQ(master_->ConfigInit(), 2);
    EXPECT_FALSE(master_->ConfigMap());
}

TEST_F(EcatMasterTest, ChangesStatesThroughTheStateMachine)
{
    line_.AddSlave(2, 2);
    line_.AddSlave(2, 2);
    StartMaster();

    RaiseAll(al_state::Operational);
    EXPECT_EQ(SimulatedStatus(1), al_state::Operational);
    EXPECT_EQ(SimulatedStatus(2), al_state::Operational);

    // Back to PRE-OP one slave at a time.
    master_->WriteState(2, al_state::PreOp);
    EXPECT_EQ(master_->StateCheck(2, al_state::PreOp, 100ms), al_state::PreOp);
    EXPECT_EQ(master_->State(2), al_state::PreOp);
    EXPECT_EQ(SimulatedStatus(1), al_state::Operational);
    // The network as a whole is in no single state now.
    EXPECT_NE(master_->StateCheck(0, al_state::Operational, 0us) & al_state::Mask, al_state::Operational);

    // PRE-OP straight to OPERATIONAL is no valid change: the slave flags an
    // error, which the next request acknowledges.
    master_->WriteState(2, al_state::Operational);
    EXPECT_EQ(master_->StateCheck(2, al_state::Operational, 1ms), al_state::PreOp | al_state::Error);
    EXPECT_EQ(master_->State(2), al_state::PreOp | al_state::Error);
    master_->WriteState(2, al_state::SafeOp);
    EXPECT_EQ(master_->StateCheck(2, al_state::SafeOp, 100ms), al_state::SafeOp);
}

TEST_F(EcatMasterTest, StateCheckWaitsForASlowSlaveWithinItsTimeout)
{
    line_.AddSlave(2, 2);
    StartMaster();
    line_.network->WithSlave(1, [](ecatsim::SimulatedSlave& slave) { slave.SetTransitionDelay(20ms); });

    master_->WriteState(1, al_state::SafeOp);
    EXPECT_EQ(master_->StateCheck(1, al_state::SafeOp, 0us), al_state::PreOp);
    EXPECT_EQ(master_->StateCheck(1, al_state::SafeOp, 2s), al_state::SafeOp);
}

TEST_F(EcatMasterTest, SdoTransfersOfEveryLengthRoundTrip)
{
    ecatsim::MapCoeDictionary& dictionary = line_.AddSlave(2, 2);
    StartMaster();

    // The mailbox holds 128 bytes: an initiate carries up to 112 data bytes, a
    // segment up to 119, and anything of 4 bytes or less goes expedited.
    for (const std::size_t size : {1u, 2u, 3u, 4u, 5u, 111u, 112u, 113u, 118u, 231u, 232u, 600u, 2000u}) {
        SCOPED_TRACE(size);
        const auto subIndex = static_cast<std::uint8_t>(size % 251);
        dictionary.Set(0x2100, subIndex, std::vector<std::uint8_t>(size, 0));
        const std::vector<std::uint8_t> written = Pattern(size, static_cast<std::uint8_t>(size));
        EXPECT_EQ(master_->SdoWrite(1, 0x2100, subIndex, static_cast<int>(size), written.data(), 200ms), 1);
        EXPECT_EQ(dictionary.Get(0x2100, subIndex), written);

        std::vector<std::uint8_t> read(size + 10, 0xEE);
        int length = static_cast<int>(read.size());
        EXPECT_EQ(master_->SdoRead(1, 0x2100, subIndex, length, read.data(), 200ms), 1);
        EXPECT_EQ(length, static_cast<int>(size));
        read.resize(size);
        EXPECT_EQ(read, written);
    }
    EXPECT_TRUE(DrainErrors().empty());
}

TEST_F(EcatMasterTest, AbortsAndProtocolFaultsGoIntoTheErrorList)
{
    ecatsim::MapCoeDictionary& dictionary = line_.AddSlave(2, 2);
    StartMaster();
    dictionary.Set(0x2000, 1, Pattern(40, 1));
    dictionary.Set(0x2001, 0, {1, 2});

    std::uint8_t buffer[16] = {};
    int size = sizeof buffer;
    EXPECT_EQ(master_->SdoRead(1, 0x3000, 0, size, buffer, 200ms), 0);
    EXPECT_EQ(master_->SdoRead(1, 0x2000, 9, size, buffer, 200ms), 0);
    EXPECT_EQ(master_->SdoWrite(1, 0x3001, 2, 2, buffer, 200ms), 0);
    // 40 bytes do not fit a 16-byte buffer, nor 2 a 1-byte one.
    EXPECT_EQ(master_->SdoRead(1, 0x2000, 1, size, buffer, 200ms), 0);
    size = 1;
    EXPECT_EQ(master_->SdoRead(1, 0x2001, 0, size, buffer, 200ms), 0);

    const std::vector<EcatError> errors = DrainErrors();
    ASSERT_EQ(errors.size(), 5u);
    const struct {
        EcatError::Kind kind;
        std::uint16_t index;
        std::uint8_t subIndex;
        std::uint32_t code;
    } expected[] = {{EcatError::Kind::SdoAbort, 0x3000, 0, abort_code::ObjectDoesNotExist},
                    {EcatError::Kind::SdoAbort, 0x2000, 9, abort_code::SubIndexDoesNotExist},
                    {EcatError::Kind::SdoAbort, 0x3001, 2, abort_code::ObjectDoesNotExist},
                    {EcatError::Kind::Protocol, 0x2000, 1, abort_code::LengthTooHigh},
                    {EcatError::Kind::Protocol, 0x2001, 0, abort_code::LengthTooHigh}};
    for (std::size_t i = 0; i < errors.size(); ++i) {
        EXPECT_EQ(errors[i].kind, expected[i].kind) << i;
        EXPECT_EQ(errors[i].slave, 1) << i;
        EXPECT_EQ(errors[i].index, expected[i].index) << i;
        EXPECT_EQ(errors[i].subIndex, expected[i].subIndex) << i;
        EXPECT_EQ(errors[i].code, expected[i].code) << i;
    }

    // The slave is left ready for the next transfer.
    size = sizeof buffer;
    dictionary.Set(0x2002, 0, {7, 8, 9});
    EXPECT_EQ(master_->SdoRead(1, 0x2002, 0, size, buffer, 200ms), 1);
    EXPECT_EQ(size, 3);
}

TEST_F(EcatMasterTest, UnansweredSdoTimesOutWithoutAnError)
{
    ecatsim::MapCoeDictionary& dictionary = line_.AddSlave(2, 2);
    StartMaster();
    dictionary.Set(0x2000, 0, {1, 2, 3, 4});
    line_.network->WithSlave(1, [](ecatsim::SimulatedSlave& slave) { slave.SetMailboxSilent(true); });

    std::uint8_t buffer[4] = {};
    int size = 4;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(master_->SdoRead(1, 0x2000, 0, size, buffer, 30ms), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 30ms);
    EXPECT_FALSE(master_->HasErrors());

    // A master that is unplugged fails the same way.
    line_.network->WithSlave(1, [](ecatsim::SimulatedSlave& slave) { slave.SetMailboxSilent(false); });
    line_.network->SetConnected(false);
    EXPECT_EQ(master_->SdoWrite(1, 0x2000, 0, 4, buffer, 30ms), 0);
    EXPECT_FALSE(master_->HasErrors());
}

TEST_F(EcatMasterTest, EmergencyIsFiledAndTheTransferGoesOn)
{
    ecatsim::MapCoeDictionary& dictionary = line_.AddSlave(2, 2);
    StartMaster();
    dictionary.Set(0x2000, 0, {5, 6});
    line_.network->WithSlave(1, [](ecatsim::SimulatedSlave& slave) { slave.QueueEmergency(0x8130); });

    std::uint8_t buffer[2] = {};
    int size = 2;
    EXPECT_EQ(master_->SdoRead(1, 0x2000, 0, size, buffer, 200ms), 1);
    EXPECT_EQ(buffer[1], 6);
    const std::vector<EcatError> errors = DrainErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].kind, EcatError::Kind::Emergency);
    EXPECT_EQ(errors[0].code, 0x8130u);
}

TEST_F(EcatMasterTest, ExchangesProcessDataOnlyFromSafeOpOn)
{
    line_.AddSlave(4, 4);
    line_.AddSlave(2, 6);
    // The second slave answers with the complement of its outputs.
    line_.network->WithSlave(2, [](ecatsim::SimulatedSlave& slave) {
        slave.SetProcessDataHandler(
            [](const std::uint8_t* outputs, std::size_t outputBytes, std::uint8_t* inputs, std::size_t inputBytes) {
                for (std::size_t i = 0; i < inputBytes; ++i)
                    inputs[i] = static_cast<std::uint8_t>(~outputs[i % outputBytes]);
            });
    });
    StartMaster();

    std::copy_n(Pattern(4, 10).begin(), 4, master_->Outputs(1));
    std::copy_n(Pattern(2, 50).begin(), 2, master_->Outputs(2));
    ASSERT_TRUE(master_->SendProcessData());
    EXPECT_EQ(master_->ReceiveProcessData(50ms), 0);  // PRE-OP: the sync managers are off

    RaiseAll(al_state::SafeOp);
    ASSERT_TRUE(master_->SendProcessData());
    EXPECT_EQ(master_->ReceiveProcessData(50ms), master_->ExpectedWorkingCounter());
    // The first slave echoes its outputs into its inputs.
    EXPECT_EQ(std::vector<std::uint8_t>(master_->Inputs(1), master_->Inputs(1) + 4), Pattern(4, 10));
    const std::vector<std::uint8_t> second(master_->Inputs(2), master_->Inputs(2) + 6);
    for (std::size_t i = 0; i < second.size(); ++i)
        EXPECT_EQ(second[i], static_cast<std::uint8_t>(~Pattern(2, 50)[i % 2])) << i;
    // Outputs stay as the master wrote them.
    EXPECT_EQ(std::vector<std::uint8_t>(master_->Outputs(1), master_->Outputs(1) + 4), Pattern(4, 10));
}

TEST_F(EcatMasterTest, LargeImagesTravelInSeveralFrames)
{
    line_.AddSlave(1400, 1400);
    StartMaster();
    RaiseAll(al_state::Operational);

    const std::vector<std::uint8_t> outputs = Pattern(1400, 3);
    std::copy(outputs.begin(), outputs.end(), master_->Outputs(1));
    const std::uint64_t framesBefore = line_.network->FrameCount();
    ASSERT_TRUE(master_->SendProcessData());
    // The first frame carries all outputs and the first inputs, the second the other inputs.
    EXPECT_EQ(master_->ExpectedWorkingCounter(), 2 + 1 + 1);
    EXPECT_EQ(master_->ReceiveProcessData(50ms), master_->ExpectedWorkingCounter());
    EXPECT_EQ(line_.network->FrameCount() - framesBefore, 2u);
    EXPECT_EQ(std::vector<std::uint8_t>(master_->Inputs(1), master_->Inputs(1) + 1400), outputs);
}

TEST_F(EcatMasterTest, DistributedClocksShowOneSystemTime)
{
    // Local clocks seconds apart.
    line_.AddSlave(2, 2, 0);
    line_.AddSlave(2, 2, 5'000'000'000);
    line_.AddSlave(2, 2, -3'000'000'000);
    StartMaster();
    ASSERT_TRUE(master_->ConfigDc());

    std::vector<std::int64_t> times;
    for (int position = 1; position <= 3; ++position)
        times.push_back(
            line_.network->WithSlave(position, [](ecatsim::SimulatedSlave& slave) { return slave.SystemTime(); }));
    for (const std::int64_t time : times)
        EXPECT_LT(std::llabs(time - times[0]), 5'000'000) << "system times differ by more than 5 ms";

    RaiseAll(al_state::SafeOp);
    ASSERT_TRUE(master_->SendProcessData());
    ASSERT_GT(master_->ReceiveProcessData(50ms), 0);
    const std::int64_t reference =
        line_.network->WithSlave(1, [](ecatsim::SimulatedSlave& slave) { return slave.SystemTime(); });
    EXPECT_LT(std::llabs(reference - master_->DcTime()), 50'000'000);
    EXPECT_GT(master_->DcTime(), 0);
}

TEST_F(EcatMasterTest, SdoTransfersRunBesideTheProcessDataExchange)
{
    ecatsim::MapCoeDictionary& dictionary = line_.AddSlave(8, 8);
    StartMaster();
    RaiseAll(al_state::Operational);
    dictionary.Set(0x2000, 0, Pattern(300, 9));

    std::atomic<bool> stop{false};
    std::atomic<int> badCycles{0};
    std::thread cyclic([&] {
        while (!stop) {
            if (!master_->SendProcessData() || master_->ReceiveProcessData(50ms) != master_->ExpectedWorkingCounter())
                ++badCycles;
        }
    });
    for (int round = 0; round < 20; ++round) {
        std::vector<std::uint8_t> read(300);
        int size = 300;
        EXPECT_EQ(master_->SdoRead(1, 0x2000, 0, size, read.data(), 500ms), 1);
        EXPECT_EQ(read, Pattern(300, 9));
    }
    stop = true;
    cyclic.join();
    EXPECT_EQ(badCycles.load(), 0);
}

TEST_F(EcatMasterTest, AnAbortIsReadWhicheverCoeServiceItComesIn)
{
    // ETG.1000.6 sends an abort as an SDO request; some slaves send it as a response.
    for (const std::uint16_t service : {coe::ServiceSdoRequest, coe::ServiceSdoResponse}) {
        SCOPED_TRACE(service);
        SimulatedLine line;
        ecatsim::SimulatedSlaveConfig config;
        config.abortService = service;
        line.AddSlave(config, 2, 2).Set(0x2000, 1, {1, 2});
        EcatMaster master(line.network->CreateLink(), FastTimings());
        ASSERT_EQ(master.ConfigInit(), 1);

        std::uint8_t buffer[300] = {};
        int size = 4;
        EXPECT_EQ(master.SdoRead(1, 0x3000, 0, size, buffer, 200ms), 0);
        EXPECT_EQ(master.SdoWrite(1, 0x2000, 9, 2, buffer, 200ms), 0);
        // The object is looked up once all segments are in.
        EXPECT_EQ(master.SdoWrite(1, 0x3001, 0, 300, buffer, 200ms), 0);
        const std::uint32_t expected[] = {abort_code::ObjectDoesNotExist, abort_code::SubIndexDoesNotExist,
                                          abort_code::ObjectDoesNotExist};
        for (const std::uint32_t code : expected) {
            const std::optional<EcatError> error = master.PopError();
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->kind, EcatError::Kind::SdoAbort);
            EXPECT_EQ(error->code, code);
        }
        EXPECT_FALSE(master.HasErrors());
    }
}

TEST_F(EcatMasterTest, DownloadResponsesAreReadByTheirCommandSpecifier)
{
    // The slave's responses repeat the request's low bits: 0x6B, 0x6F, 0x61, 0x31.
    ecatsim::SimulatedSlaveConfig config;
    config.echoRequestBits = true;
    ecatsim::MapCoeDictionary& dictionary = line_.AddSlave(config, 2, 2);
    StartMaster();
    for (const std::size_t size : {1u, 2u, 4u, 50u, 300u}) {
        SCOPED_TRACE(size);
        const std::vector<std::uint8_t> written = Pattern(size, 5);
        dictionary.Set(0x2100, 0, {});
        EXPECT_EQ(master_->SdoWrite(1, 0x2100, 0, static_cast<int>(size), written.data(), 200ms), 1);
        EXPECT_EQ(dictionary.Get(0x2100, 0), written);
    }
    EXPECT_TRUE(DrainErrors().empty());
}

TEST_F(EcatMasterTest, ATransferThatFailsPartWayIsAborted)
{
    // This slave refuses every other request while a transfer is open, until the master aborts it.
    ecatsim::SimulatedSlaveConfig config;
    config.blocksUntilAborted = true;
    ecatsim::MapCoeDictionary& dictionary = line_.AddSlave(config, 2, 2);
    dictionary.Set(0x2000, 0, Pattern(600, 1));
    dictionary.Set(0x2001, 0, {7, 8});
    StartMaster();

    const std::vector<std::uint8_t> data = Pattern(600, 9);
    std::vector<std::uint8_t> buffer(600);
    int size = 100;
    // A download whose third segment's answer is lost, and an upload too large for its buffer.
    line_.network->WithSlave(1, [](ecatsim::SimulatedSlave& slave) { slave.LoseAnswerAfter(2); });
    EXPECT_EQ(master_->SdoWrite(1, 0x2000, 0, 600, data.data(), 30ms), 0);
    EXPECT_EQ(master_->SdoRead(1, 0x2000, 0, size, buffer.data(), 200ms), 0);
    DrainErrors();

    // The slave takes requests again.
    size = 2;
    EXPECT_EQ(master_->SdoRead(1, 0x2001, 0, size, buffer.data(), 200ms), 1);
    EXPECT_EQ(buffer[1], 8);
    EXPECT_TRUE(DrainErrors().empty());
    EXPECT_EQ(dictionary.Get(0x2000, 0), Pattern(600, 1)) << "the aborted download stored nothing";
}

TEST_F(EcatMasterTest, AFailedPdoAssignmentReadFailsTheMapping)
{
    line_.AddSlave(4, 4);
    line_.AddSlave(4, 4);
    master_ = std::make_unique<EcatMaster>(line_.network->CreateLink(), FastTimings());
    ASSERT_EQ(master_->ConfigInit(), 2);

    // The second slave's output PDO names a mapping object it does not have.
    line_.dictionaries[1]->Set(pdo::OutputAssignment, 1, {0x00, 0x17});
    EXPECT_FALSE(master_->ConfigMap());
    EXPECT_THAT(master_->ConfigError(), ::testing::HasSubstr("slave 2"));
    EXPECT_THAT(master_->ConfigError(), ::testing::HasSubstr("0x1700:00"));

    // A slave that does not answer at all.
    line_.dictionaries[1]->DefineProcessData(4, 4);
    line_.network->WithSlave(1, [](ecatsim::SimulatedSlave& slave) { slave.SetMailboxSilent(true); });
    EXPECT_FALSE(master_->ConfigMap());
    EXPECT_THAT(master_->ConfigError(), ::testing::HasSubstr("slave 1"));
    EXPECT_THAT(master_->ConfigError(), ::testing::HasSubstr("0x1C12:00"));
}

TEST_F(EcatMasterTest, ASlaveWithoutAnAssignmentObjectHasNoProcessDataThere)
{
    // An input-only slave need not have the output assignment object at all:
    // one transmit PDO with a 16-bit entry (length in bits, sub-index, index).
    auto dictionary = std::make_shared<ecatsim::MapCoeDictionary>();
    dictionary->Set(pdo::InputAssignment, 0, {1});
    dictionary->Set(pdo::InputAssignment, 1, {0x00, 0x1A});
    dictionary->Set(0x1A00, 0, {1});
    dictionary->Set(0x1A00, 1, {0x10, 0x00, 0x00, 0x60});
    line_.network->AddSlave({}, dictionary);
    StartMaster();
    EXPECT_EQ(master_->Slave(1).outputBytes, 0);
    EXPECT_EQ(master_->Slave(1).inputBytes, 2);
    EXPECT_TRUE(DrainErrors().empty());
}

TEST_F(EcatMasterTest, RefusesASlaveWhoseMailboxItCannotUse)
{
    // The EEPROM names a mailbox smaller than the mailbox header, or larger than a datagram carries.
    const struct {
        std::uint16_t word;
        std::uint16_t size;
    } cases[] = {{sii::MailboxInSize, 4}, {sii::MailboxOutSize, 5}, {sii::MailboxInSize, 2000}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.size);
        SimulatedLine line;
        line.AddSlave(2, 2);
        line.network->WithSlave(1,
                                [&](ecatsim::SimulatedSlave& slave) { slave.SetEepromWord(entry.word, entry.size); });
        EcatMaster master(line.network->CreateLink(), FastTimings());
        EXPECT_EQ(master.ConfigInit(), 0);
        EXPECT_THAT(master.ConfigError(), ::testing::HasSubstr("slave 1"));
        EXPECT_THAT(master.ConfigError(), ::testing::HasSubstr(std::to_string(entry.size) + "-byte"));
    }
}

TEST_F(EcatMasterTest, TheEepromWalkEndsAtAWrapOrTheEepromsEnd)
{
    // A category whose size takes the word address round to itself, and one
    // that reaches past the end of the EEPROM.
    for (const std::uint16_t size : {std::uint16_t{0xFFFE}, std::uint16_t{0x0100}}) {
        SCOPED_TRACE(size);
        SimulatedLine line;
        line.AddSlave(2, 2);
        line.network->WithSlave(1, [&](ecatsim::SimulatedSlave& slave) {
            slave.SetEepromWord(sii::FirstCategory, 1);
            slave.SetEepromWord(sii::FirstCategory + 1, size);
        });
        EcatMaster master(line.network->CreateLink(), FastTimings());
        ASSERT_EQ(master.ConfigInit(), 1);
        EXPECT_FALSE(master.Slave(1).hasProcessDataSyncManagers);
        EXPECT_FALSE(master.ConfigMap()) << "the slave's process data has no sync managers";
    }
}

TEST_F(EcatMasterTest, DistributedClocksAlignAClockFarFromTheMasters)
{
    // A local clock so far off that the offset does not fit a signed 64-bit difference.
    line_.AddSlave(2, 2, -9'000'000'000'000'000'000);
    line_.AddSlave(2, 2, 0);
    StartMaster();
    ASSERT_TRUE(master_->ConfigDc());
    const auto systemTime = [&](int position) {
        return line_.network->WithSlave(position, [](ecatsim::SimulatedSlave& slave) { return slave.SystemTime(); });
    };
    EXPECT_LT(std::llabs(systemTime(1) - systemTime(2)), 5'000'000);
}

TEST(SimulatedSlaveTest, RefusesMailboxesNoSlaveCouldHave)
{
    // Too small for its header or an SDO, or beyond the slave's memory.
    const struct {
        std::uint16_t outStart, outSize, inStart, inSize;
    } cases[] = {{0x1000, 128, 0x1080, 4},
                 {0x1000, 5, 0x1080, 128},
                 {0x1000, 128, 0x1080, 15},
                 {0x0F00, 128, 0x1080, 128},
                 {0x1000, 128, 0xFFC0, 128}};
    for (const auto& entry : cases) {
        ecatsim::SimulatedSlaveConfig config;
        config.mailboxOutStart = entry.outStart;
        config.mailboxOutSize = entry.outSize;
        config.mailboxInStart = entry.inStart;
        config.mailboxInSize = entry.inSize;
        EXPECT_THROW(ecatsim::SimulatedSlave(config, std::make_shared<ecatsim::MapCoeDictionary>()),
                     std::invalid_argument)
            << entry.outSize << " " << entry.inSize;
    }
}

// The fuzzer's network: a script of answers, recorded from the simulated one.
class ScriptedNetworkTest : public ::testing::Test {
protected:
    // Nothing waits: a scripted network answers at once or never.
    static MasterTimings NoWaiting()
    {
        MasterTimings timings;
        timings.replyTimeout = 0us;
        timings.pollInterval = 0us;
        timings.mailboxWriteTimeout = 0us;
        timings.eepromTimeout = 0us;
        timings.configStateTimeout = 0us;
        timings.configSdoTimeout = 0us;
        return timings;
    }

    // Sets the network up and reads a segmented object; the bytes read, empty when anything failed.
    static std::vector<std::uint8_t> SetUpAndRead(std::unique_ptr<IFrameLink> link)
    {
        EcatMaster master(std::move(link), NoWaiting());
        std::vector<std::uint8_t> read(400);
        int size = static_cast<int>(read.size());
        if (master.ConfigInit() != 2 || !master.ConfigMap() ||
            master.SdoRead(2, 0x2000, 0, size, read.data(), 0us) <= 0)
            return {};
        read.resize(static_cast<std::size_t>(size));
        return read;
    }
};

TEST_F(ScriptedNetworkTest, AScriptRecordedFromTheSimulatedNetworkPlaysItBack)
{
    SimulatedLine line;
    line.AddSlave(4, 4);
    line.AddSlave(2, 6).Set(0x2000, 0, Pattern(300, 4));
    std::vector<std::uint8_t> script;
    ASSERT_EQ(SetUpAndRead(std::make_unique<ecatsim::RecordingFrameLink>(line.network, script)), Pattern(300, 4));

    EXPECT_EQ(SetUpAndRead(std::make_unique<ecatsim::ScriptedFrameLink>(script.data(), script.size())),
              Pattern(300, 4));
    // Cut short, the script leaves the master without answers, which it survives.
    EXPECT_TRUE(SetUpAndRead(std::make_unique<ecatsim::ScriptedFrameLink>(script.data(), script.size() / 2)).empty());
}

}  // namespace
}  // namespace jov::motion::fieldbus::ecatlink
