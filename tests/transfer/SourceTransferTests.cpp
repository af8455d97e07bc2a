#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "model/devices/AnalogFeedbackDevices.h"
#include "model/devices/FeedbackDevices.h"
#include "transfer/SourceTransfer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace jov::motion::drive::transfer {
namespace {

using model::control::ControlSource;
namespace SignalKind = model::digital::SignalKind;
namespace SourceKind = model::control::SourceKind;

constexpr int kConfig0 = model::DeviceSet::kConfiguration0;
constexpr int kConfig1 = model::DeviceSet::kConfiguration1;
constexpr int kDriveLevel = model::DeviceSet::kDriveLevel;

// The feedback sources as a source group: encoders 0 and 1, whose resolution a small stand-in for
// the cache keeps (no entry: the cache describes no device), and analog input 0 with a linear
// potentiometer, an analog feedback device.
class FeedbackSources : public SourceTransfer {
public:
    explicit FeedbackSources(DriveController* drive) : SourceTransfer(drive, 21, nullptr) {}

    bool NextSource(SourceCursor& source) override
    {
        static const std::vector<ControlSource> sources{
            {SourceKind::Encoder, 0}, {SourceKind::Encoder, 1}, {SourceKind::AnalogInput, 0}};
        if (source == ControlSource())
            return (source = sources.front()), true;
        for (std::size_t i = 0; i + 1 < sources.size(); ++i) {
            if (sources[i] == source)
                return (source = sources[i + 1]), true;
        }
        return false;
    }
    std::unique_ptr<model::Device> LoadSourceDevice(const SourceCursor& source, int, int configuration) override
    {
        if (source.GetKind() == SourceKind::AnalogInput)
            return Potentiometer();
        const auto found = resolutions.find({source.GetNumber(), configuration});
        return found == resolutions.end() ? nullptr : Encoder(source.GetNumber(), found->second);
    }
    bool StoreSourceDevice(model::Device& device, int slot, const SourceCursor& source, int configuration) override
    {
        calls.push_back("store " + Name(source, configuration) + " slot " + std::to_string(slot));
        if (auto* encoder = dynamic_cast<model::Device_Feedback*>(&device))
            resolutions[{source.GetNumber(), configuration}] = encoder->GetResolution();
        return calls.size() != failingCall;
    }
    bool ClearSourceDevice(const SourceCursor& source, int configuration) override
    {
        calls.push_back("clear " + Name(source, configuration));
        return true;
    }
    bool StoreSourceAbsent(int configuration) override
    {
        absent.push_back(configuration);
        return true;
    }
    bool WriteSources(bool) override
    {
        calls.push_back("write");
        return true;
    }
    void AfterSync() override { calls.push_back("after sync " + std::to_string(GetSelectedModelIndex())); }
    bool Exchange(bool) override { return true; }

    static std::unique_ptr<model::Device> Encoder(int number, double resolution)
    {
        auto device = std::make_unique<model::Device_Feedback_Encoder>();
        device->SetPrimarySignal(std::make_shared<model::digital::ControlSignal>(SignalKind::EncoderInput, number));
        device->SetResolution(resolution);
        return device;
    }
    static std::unique_ptr<model::Device> Potentiometer()
    {
        auto device = std::make_unique<model::Device_AnalogFeedback_Pot_Lin>();
        device->SetPrimarySignal(std::make_shared<model::digital::ControlSignal>(SignalKind::AnalogInput, 0));
        return device;
    }
    static std::string Name(const SourceCursor& source, int configuration)
    {
        return std::to_string(source.GetKind()) + "." + std::to_string(source.GetNumber()) + "@" +
               std::to_string(configuration);
    }

    // (encoder number, configuration) -> resolution
    std::map<std::pair<int, int>, double> resolutions;
    std::vector<std::string> calls;
    std::vector<int> absent;
    std::size_t failingCall = 0;
};

class SourceTransferTest : public ::testing::Test {
protected:
    ~SourceTransferTest() override { model::ReleaseAllDriveModels(); }

    model::DriveModel& Model(int copy) { return *model::GetDriveModel(drive, copy); }
    model::DeviceSet& Devices(int copy) { return Model(copy).GetElectrical().GetDeviceSet(); }
    model::DriveConfiguration& Configuration(int copy) { return Model(copy).GetControl().driveConfiguration; }
    model::Device_Feedback* Encoder(int copy, int number, int list)
    {
        return dynamic_cast<model::Device_Feedback*>(Devices(copy).GetDevice({SourceKind::Encoder, number}, list));
    }
    // Drive-level slot 4 and command slot 3 of configuration 1 take the source in both copies.
    void Use(const ControlSource& source, int configuration)
    {
        for (int copy : {0, 1}) {
            if (configuration == kDriveLevel)
                Configuration(copy).SetControlSource(4, source);
            else
                Configuration(copy).GetConfiguration(configuration).SetSource(3, source);
        }
    }

    DriveController* drive = reinterpret_cast<DriveController*>(0x6200);
    FeedbackSources transfer{drive};
};

// A source used in configuration 1 only has its device in list 1 and none in list 0; an analog
// feedback device loaded for configuration 0 sits in the drive-level list.
TEST_F(SourceTransferTest, LoadPlacesDevicesByConfiguration)
{
    Use({SourceKind::Encoder, 1}, kConfig1);
    Use({SourceKind::AnalogInput, 0}, kConfig0);
    transfer.resolutions = {{{1, kConfig1}, 2000.0}, {{1, kConfig0}, 500.0}};

    EXPECT_TRUE(transfer.FromCache(0));
    ASSERT_NE(Encoder(0, 1, kConfig1), nullptr);
    EXPECT_DOUBLE_EQ(Encoder(0, 1, kConfig1)->GetResolution(), 2000.0);
    EXPECT_EQ(Encoder(0, 1, kConfig0), nullptr);
    const ControlSource analog{SourceKind::AnalogInput, 0};
    EXPECT_EQ(Devices(0).GetDevice(analog, kConfig0), nullptr);
    ASSERT_NE(Devices(0).GetDevice(analog, kDriveLevel), nullptr);
    EXPECT_EQ(Devices(0).GetDevice(analog, kDriveLevel)->GetType(), model::DeviceType::AnalogFeedback);
}

// An equal device stays, a different one is replaced, one the cache cannot describe stays, and a
// device whose source is no longer used goes. The load reports a change by value.
TEST_F(SourceTransferTest, LoadReplacesOnlyWhatDiffers)
{
    Use({SourceKind::Encoder, 0}, kDriveLevel);
    transfer.resolutions = {{{0, kDriveLevel}, 1000.0}};
    EXPECT_TRUE(transfer.FromCache(0));
    transfer.Sync();
    const model::Device* kept = Encoder(0, 0, kDriveLevel);
    EXPECT_FALSE(transfer.FromCache(0));
    EXPECT_EQ(Encoder(0, 0, kDriveLevel), kept);

    transfer.resolutions.clear();
    EXPECT_FALSE(transfer.FromCache(0));
    EXPECT_EQ(Encoder(0, 0, kDriveLevel), kept);

    transfer.resolutions = {{{0, kDriveLevel}, 4096.0}};
    EXPECT_TRUE(transfer.FromCache(0));
    EXPECT_DOUBLE_EQ(Encoder(0, 0, kDriveLevel)->GetResolution(), 4096.0);

    Configuration(0).SetControlSource(4, ControlSource());
    transfer.FromCache(0);
    EXPECT_EQ(Encoder(0, 0, kDriveLevel), nullptr);
}

// Every source in use is stored, configurations from the drive level down; a source that lost
// its use is cleared once and taken out of both copies; the objects are written and copy 0
// follows the working copy.
TEST_F(SourceTransferTest, StoreWalksTheConfigurations)
{
    Use({SourceKind::Encoder, 0}, kDriveLevel);
    Use({SourceKind::Encoder, 1}, kConfig0);
    transfer.resolutions = {{{0, kDriveLevel}, 1000.0}, {{1, kConfig0}, 250.0}};
    transfer.FromCache(0);
    transfer.Sync();
    transfer.calls.clear();
    Encoder(1, 1, kConfig0)->SetResolution(300.0);

    EXPECT_TRUE(transfer.ToCache(true, true));
    EXPECT_EQ(transfer.calls, (std::vector<std::string>{"store 4.0@2 slot 4", "store 4.1@0 slot 3", "write"}));
    EXPECT_DOUBLE_EQ((transfer.resolutions[{1, kConfig0}]), 300.0);
    EXPECT_DOUBLE_EQ(Encoder(0, 1, kConfig0)->GetResolution(), 300.0);
    EXPECT_EQ(transfer.GetSelectedModelIndex(), 0);

    transfer.calls.clear();
    transfer.absent.clear();
    Configuration(1).SetControlSource(4, ControlSource());
    Configuration(1).GetConfiguration(kConfig0).SetSource(3, ControlSource());
    EXPECT_TRUE(transfer.ToCache(false, true));
    EXPECT_EQ(transfer.calls, (std::vector<std::string>{"clear 4.0@2", "write"}));
    for (int copy : {0, 1}) {
        EXPECT_EQ(Encoder(copy, 0, kDriveLevel), nullptr);
        EXPECT_EQ(Encoder(copy, 1, kConfig0), nullptr);
    }
    EXPECT_EQ(transfer.absent.size(), 9u);
}

// The first failing store ends the stores and skips the write.
TEST_F(SourceTransferTest, FailedStoreStopsTheStore)
{
    Use({SourceKind::Encoder, 0}, kDriveLevel);
    Configuration(0).SetControlSource(3, {SourceKind::Encoder, 1});
    Configuration(1).SetControlSource(3, {SourceKind::Encoder, 1});
    transfer.resolutions = {{{0, kDriveLevel}, 1.0}, {{1, kDriveLevel}, 2.0}};
    transfer.FromCache(1);
    transfer.failingCall = 1;
    EXPECT_FALSE(transfer.ToCache(false, true));
    EXPECT_EQ(transfer.calls, (std::vector<std::string>{"store 4.0@2 slot 4"}));
}

// Sync copies copy 0's devices into the working copy and keeps the selected copy.
TEST_F(SourceTransferTest, SyncKeepsTheSelection)
{
    Use({SourceKind::Encoder, 0}, kDriveLevel);
    transfer.resolutions = {{{0, kDriveLevel}, 1000.0}};
    transfer.FromCache(0);
    Devices(1).AddDevice(FeedbackSources::Encoder(1, 9.0), kConfig1);
    transfer.Sync();
    ASSERT_NE(Encoder(1, 0, kDriveLevel), nullptr);
    EXPECT_NE(Encoder(1, 0, kDriveLevel), Encoder(0, 0, kDriveLevel));
    EXPECT_EQ(Encoder(1, 1, kConfig1), nullptr);
    EXPECT_EQ(transfer.GetSelectedModelIndex(), 0);
    EXPECT_EQ(transfer.calls, (std::vector<std::string>{"after sync 1"}));
}

}  // namespace
}  // namespace jov::motion::drive::transfer
