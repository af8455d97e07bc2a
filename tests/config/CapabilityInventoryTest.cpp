#include "config/capability/CapabilityInventory.h"
#include "config/capability/ICommandSourceModel.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace jov::motion::drive::config {
namespace {

constexpr std::uint64_t Count(int kind, std::uint64_t count)
{
    return count << (1 + 3 * kind);
}

std::vector<std::string> Names(const CapabilityInventory::DescriptorList& list)
{
    std::vector<std::string> names;
    for (const CapabilityDescriptor* d : list) {
        names.push_back(d->GetDisplayName());
    }
    return names;
}

TEST(CapabilityDescriptor, NamesSourcesAndCodes)
{
    const CapabilityDescriptor biss(kDeviceBiSS, 1);
    EXPECT_EQ(biss.GetChannelName(), "FB1");
    EXPECT_EQ(biss.GetDisplayName(), "FB1 - BiSS");
    EXPECT_EQ(biss.GetCommandSource(), (CommandSourceId{4, 0}));
    EXPECT_EQ(biss.GetFeedbackClass(), 2);
    EXPECT_EQ(biss.GetProtocolCode(), 1);

    const CapabilityDescriptor network(kDeviceNetworkInterface, 0);
    EXPECT_EQ(network.GetDisplayName(), "Network Interface");
    EXPECT_EQ(network.GetCommandSource(), (CommandSourceId{6, 0}));
    EXPECT_EQ(network.GetFeedbackClass(), 0);
    EXPECT_EQ(network.GetProtocolCode(), 0);

    const CapabilityDescriptor noKind(6, 0);
    EXPECT_EQ(noKind.GetDisplayName(), "Unknown");
    EXPECT_FALSE(noKind.GetCommandSource());
    const CapabilityDescriptor noChannel(kDeviceIncremental, 3);
    EXPECT_EQ(noChannel.GetDisplayName(), "Unknown - Incremental");
    EXPECT_FALSE(noChannel.GetCommandSource());
    EXPECT_EQ(noChannel.GetFeedbackClass(), 1);
    EXPECT_EQ(noChannel.GetProtocolCode(), 0);

    const CapabilityDescriptor halls(kDeviceHalls, 2);
    EXPECT_EQ(halls.GetCommandSource(), (CommandSourceId{4, 1}));
    EXPECT_EQ(halls.GetFeedbackClass(), 0);
}

TEST(CapabilityDescriptor, IdsKeepGrowingAcrossDestroyedDescriptors)
{
    int first = 0;
    {
        const CapabilityDescriptor a(kDeviceSSI, 1);
        first = a.GetId();
    }
    const CapabilityDescriptor b(kDeviceSSI, 1);
    const CapabilityDescriptor c(kDeviceSSI, 2);
    EXPECT_EQ(b.GetId(), first + 1);
    EXPECT_EQ(c.GetId(), first + 2);
}

TEST(CapabilityInventory, EmptyWordHasOnlyTheNetworkInterface)
{
    const CapabilityInventory inventory(0);
    EXPECT_EQ(Names(inventory.GetAllDevices()), std::vector<std::string>{"Network Interface"});
    EXPECT_TRUE(inventory.GetFeedbackDevices().empty());
    EXPECT_EQ(Names(inventory.GetDevicesWithoutHallsAndAnalogInput()), std::vector<std::string>{"Network Interface"});
    EXPECT_EQ(inventory.GetSerialProtocolCode(), 0);
    EXPECT_FALSE(inventory.HasAnalogInput());
    for (int kind = 0; kind <= 5; ++kind) {
        EXPECT_EQ(inventory.GetDeviceCount(kind), 0);
    }
    EXPECT_EQ(inventory.GetDeviceCount(7), -1);
    EXPECT_EQ(inventory.GetDeviceCount(-1), -1);
}

struct InventoryCase {
    const char* what;
    std::uint64_t word;
    std::vector<std::string> all;
    std::vector<std::string> feedback;
    std::vector<std::string> withoutHallsAndAnalog;
    int serialCode;
};

TEST(CapabilityInventory, DescriptorsOrderedByChannelAndFiltered)
{
    const InventoryCase cases[] = {
        {"analog input and incremental on both channels",
         1 | Count(kDeviceIncremental, 3),
         {"Analog Input", "Network Interface", "FB1 - Incremental", "FB2 - Incremental"},
         {"FB1 - Incremental", "FB2 - Incremental"},
         {"Network Interface", "FB1 - Incremental", "FB2 - Incremental"},
         0},
        {"halls on the first channel, EnDat on the second",
         Count(kDeviceHalls, 1) | Count(kDeviceEnDat22, 2),
         {"Network Interface", "FB1 - Halls", "FB2 - EnDat 2.2"},
         {"FB1 - Halls", "FB2 - EnDat 2.2"},
         {"Network Interface", "FB2 - EnDat 2.2"},
         2},
        {"two serial kinds on channel 1: the first kind gives the code",
         Count(kDeviceBiSS, 1) | Count(kDeviceTamagawaNikon, 1),
         {"Network Interface", "FB1 - BiSS", "FB1 - Tamagawa/Nikon"},
         {"FB1 - BiSS", "FB1 - Tamagawa/Nikon"},
         {"Network Interface", "FB1 - BiSS", "FB1 - Tamagawa/Nikon"},
         1},
        {"a count of 5 gives no device but still a code",
         Count(kDeviceSSI, 5),
         {"Network Interface"},
         {},
         {"Network Interface"},
         4},
        {"count 4 is both channels; channel 2 devices sort after channel 1 ones",
         Count(kDeviceHalls, 2) | Count(kDeviceBiSS, 4),
         {"Network Interface", "FB1 - BiSS", "FB2 - Halls", "FB2 - BiSS"},
         {"FB1 - BiSS", "FB2 - Halls", "FB2 - BiSS"},
         {"Network Interface", "FB1 - BiSS", "FB2 - BiSS"},
         1},
    };
    for (const InventoryCase& c : cases) {
        SCOPED_TRACE(c.what);
        const CapabilityInventory inventory(c.word);
        EXPECT_EQ(Names(inventory.GetAllDevices()), c.all);
        EXPECT_EQ(Names(inventory.GetFeedbackDevices()), c.feedback);
        EXPECT_EQ(Names(inventory.GetDevicesWithoutHallsAndAnalogInput()), c.withoutHallsAndAnalog);
        EXPECT_EQ(inventory.GetSerialProtocolCode(), c.serialCode);
    }
    EXPECT_EQ(CapabilityInventory(Count(kDeviceSSI, 5)).GetDeviceCount(kDeviceSSI), 5);
}

TEST(CapabilityInventory, FindDescriptorOnlyAmongItsOwn)
{
    const CapabilityInventory a(Count(kDeviceIncremental, 1));
    const CapabilityInventory b(Count(kDeviceIncremental, 1));
    const CapabilityDescriptor* incremental = a.GetFeedbackDevices().front();
    EXPECT_EQ(a.FindDescriptor(incremental->GetId()), incremental);
    EXPECT_EQ(b.FindDescriptor(incremental->GetId()), nullptr);
}

class FakeModel : public ICommandSourceModel {
public:
    std::map<int, CommandSourceId> sources;
    std::map<int, int> feedbackClasses;

    std::optional<CommandSourceId> GetCommandSource(int slot) const override
    {
        const auto it = sources.find(slot);
        return it == sources.end() ? std::nullopt : std::optional(it->second);
    }
    int GetFeedbackClass(int slot) const override
    {
        const auto it = feedbackClasses.find(slot);
        return it == feedbackClasses.end() ? 0 : it->second;
    }
};

TEST(CapabilityInventory, FindForSourceMatchesTheDriveModelsSources)
{
    const CapabilityInventory inventory(1 | Count(kDeviceHalls, 2) | Count(kDeviceIncremental, 1) |
                                        Count(kDeviceEnDat22, 2));
    FakeModel model;
    model.sources = {{0, {1, 0}}, {1, {2, 1}}, {2, {4, 0}}, {3, {4, 1}}, {4, {6, 0}}, {5, {4, 1}}, {6, {9, 0}}};
    model.feedbackClasses = {{2, 1}, {3, 2}, {5, 1}};

    auto name = [&](int slot) {
        const CapabilityDescriptor* d = inventory.FindForSource(model, slot);
        return d ? d->GetDisplayName() : std::string("none");
    };
    EXPECT_EQ(name(0), "Analog Input");
    EXPECT_EQ(name(1), "FB2 - Halls");
    EXPECT_EQ(name(2), "FB1 - Incremental");
    EXPECT_EQ(name(3), "FB2 - EnDat 2.2");  // the Halls on FB2 share the source but not the class
    EXPECT_EQ(name(4), "Network Interface");
    EXPECT_EQ(name(5), "none");  // nothing incremental on FB2
    EXPECT_EQ(name(6), "none");
    EXPECT_EQ(name(11), "none");  // an empty slot
}

}  // namespace
}  // namespace jov::motion::drive::config
