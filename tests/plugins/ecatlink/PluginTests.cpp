/*
 * These tests load the built EtherCAT plug-in through the host's loader and drive it through
 * ICommInterface, as a program would. The first needs no network and checks the load, the export
 * lookups and the answers of a drive that never opened. The second goes below the plug-in to
 * RawSocketLink to see the error given without the raw-socket right. The third serves two
 * simulated slaves on one end of a veth pair and opens the plug-in on the other. Where the machine
 * does not allow the set-up, the last two skip instead of failing.
 */
#include "DebugLogCapture.h"
#include "NetworkNamespace.h"
#include "RecordingLogger.h"

#include "channel/CANChannel.h"
#include "channel/EtherCATChannel.h"
#include "channel/ICommInterface.h"
#include "channel/PluginExports.h"
#include "channel/StatusClass.h"
#include "comm/ChannelPlugin.h"
#include "ecatsim/MapCoeDictionary.h"
#include "ecatsim/NetworkServer.h"
#include "plugins/ecatlink/master/EcatWire.h"
#include "plugins/ecatlink/master/RawSocketLink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace jov::motion::fieldbus::ecatlink {
namespace {

using host::comm::LoadCommInterface;
using host::comm::PluginModule;
using host::comm::ReleaseCommInterface;
using ::testing::HasSubstr;

const std::string kPluginFolder = QOR_ECATLINK_PLUGIN_FOLDER;

TEST(EcatLinkPluginTest, LoadsByChannelTypeAndAnswersWithoutANetwork)
{
    PluginModule module;
    ICommInterface* drive = nullptr;
    ASSERT_TRUE(LoadCommInterface(channel_type::EtherCAT, drive, module, kPluginFolder)) << module.GetError();
    EXPECT_EQ(module.GetPath(), kPluginFolder + "/jov.motion.fieldbus.EcatLink.so");
    EXPECT_NE(module.FindExport(kApplyPluginSettingsExport), nullptr) << "it takes the frame time-out";

    testing::RecordingLogger logger;
    drive->SetLogger(&logger, true);
    EXPECT_TRUE(logger.GetErrorDetail());
    EXPECT_EQ(drive->GetLogger(), &logger);
    drive->SetNodeAddress(0x1001);
    CANChannel can;
    // A channel of another type gets its own answer, distinct from the NotReached that a missing
    // adapter gives below.
    EXPECT_EQ(drive->Open(&can), open_result::WrongChannel);
    EtherCATChannel missing;
    missing.SetAdapterName("qor-no-such-adapter");
    {
        // The loader handed the plug-in the program's debug log: why the adapter failed goes there.
        qortest::DebugLogCapture log;
        EXPECT_EQ(drive->Open(&missing), open_result::NotReached);
        EXPECT_EQ(log.Streams(), "");
        EXPECT_THAT(log.Text(), HasSubstr("EcatLink: "));
        EXPECT_THAT(log.Text(), HasSubstr("qor-no-such-adapter"));
    }
    EXPECT_FALSE(drive->IsOpen());
    EXPECT_FALSE(drive->RequestState(3));
    EXPECT_FALSE(drive->ReservedQuery());
    EXPECT_EQ(drive->GetRetrySequenceValidator(), nullptr);
    std::uint8_t buffer[2] = {};
    int received = 0;
    EXPECT_EQ(drive->ReadObject(0x1000, 0, buffer, 2, &received), status_class::LineFailure);
    // One error in total is expected from everything above: two failed opens, two refused queries
    // and the failed read.
    EXPECT_EQ(logger.Errors().size(), 1u);

    const auto destroy = reinterpret_cast<DestroyInstanceFunction>(module.FindExport(kDestroyInstanceExport));
    ASSERT_NE(destroy, nullptr);
    // Destroying null must do nothing; the test passes this step by not crashing.
    destroy(nullptr);

    drive->SetLogger(nullptr, false);
    ReleaseCommInterface(drive, module);
    EXPECT_EQ(drive, nullptr);
    EXPECT_FALSE(module.IsLoaded());
}

TEST(EcatLinkPluginTest, RawSocketWithoutTheCapabilityGivesAClearError)
{
    std::string error;
    std::unique_ptr<RawSocketLink> link;
    std::string whyNot;
    // Linux keeps capabilities per thread, so dropping one on the extra thread leaves the test's
    // own thread as it was. link and error are filled through references and read once the call is
    // back.
    const bool dropped = testing::RunWithoutNetRaw([&] { link = RawSocketLink::Open("lo", error); }, whyNot);
    if (!dropped) {
        // Without the right to change capabilities the process most likely lacks CAP_NET_RAW already.
        link = RawSocketLink::Open("lo", error);
        // A link that opens here shows the process does hold the right, so the refusal cannot be
        // tested. A null link falls through to the same checks as the normal path.
        if (link != nullptr)
            GTEST_SKIP() << whyNot;
    }
    EXPECT_EQ(link, nullptr);
    EXPECT_THAT(error, HasSubstr("CAP_NET_RAW"));
    EXPECT_THAT(error, HasSubstr("lo"));
}

TEST(EcatLinkPluginTest, ReachesSimulatedDrivesThroughARawSocket)
{
    // Made ahead of the load inside body, as the longer time-out reaches only a plug-in loaded
    // while this object lives.
    const testing::SlowLineSettings slowLine;
    std::string whyNot;
    const bool ran = testing::RunWithVethPair(
        "ecm0", "ecs0",
        [] {
            auto network = ecatsim::SimulatedNetwork::Create();
            for (std::uint8_t drive = 1; drive <= 2; ++drive) {
                auto dictionary = std::make_shared<ecatsim::MapCoeDictionary>();
                dictionary->DefineProcessData(8, 8);
                // Each slave's object is filled with its own number, so the 300 bytes of 2 read
                // below prove that address 0x1002 reached the second slave.
                dictionary->Set(0x2000, 0, std::vector<std::uint8_t>(300, drive));
                dictionary->Set(0x2001, 1, {0, 0, 0, 0});
                network->AddSlave({}, dictionary);
            }
            ecatsim::NetworkServer server(network, "ecs0");
            // A failed ASSERT leaves only this lambda; the outer test still goes on to look at
            // ran.
            ASSERT_TRUE(server.IsServing()) << server.Error();

            PluginModule module;
            ICommInterface* drive = nullptr;
            ASSERT_TRUE(LoadCommInterface(channel_type::EtherCAT, drive, module, kPluginFolder)) << module.GetError();
            drive->SetNodeAddress(0x1002);
            EtherCATChannel channel;
            channel.SetAdapterName("ecm0");
            channel.SetCycleTime(0.002);
            EXPECT_EQ(drive->Open(&channel), open_result::Opened);
            EXPECT_TRUE(drive->IsOpen());

            std::vector<std::uint8_t> value(300);
            int received = 0;
            EXPECT_EQ(drive->ReadObject(0x2000, 0, value.data(), 300, &received), status_class::Success);
            EXPECT_EQ(received, 300);
            EXPECT_EQ(value, std::vector<std::uint8_t>(300, 2));
            const std::uint8_t word[4] = {1, 2, 3, 4};
            EXPECT_EQ(drive->WriteObject(0x2001, 1, word, 4), status_class::Success);
            EXPECT_TRUE(drive->RequestState(0));
            EXPECT_EQ(network->WithSlave(2, [](ecatsim::SimulatedSlave& slave) { return slave.AlStatus(); }),
                      al_state::SafeOp);

            ReleaseCommInterface(drive, module);
            // No Close comes first: the release alone has to bring the slave back to INIT.
            EXPECT_EQ(network->WithSlave(2, [](ecatsim::SimulatedSlave& slave) { return slave.AlStatus(); }),
                      al_state::Init);
        },
        whyNot);
    if (!ran)
        GTEST_SKIP() << whyNot;
}

}  // namespace
}  // namespace jov::motion::fieldbus::ecatlink
