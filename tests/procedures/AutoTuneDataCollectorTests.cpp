// The tuning data collector between a commander and the acquisition object.

#include "procedures/autotune/AutoTuneDataCollector.h"

#include "daq/data/DataFile.h"

#include <gtest/gtest.h>

#include <memory>

namespace jov::motion::host::AutoTune {
namespace {

namespace daq = DataAcquisition;

class AutoTuneDataCollectorTest : public ::testing::Test {
protected:
    // The collector gets the acquisition object as a plain pointer. As a fixture member it
    // outlives the collectors, which are locals of the test bodies.
    AutoTuneDataCollectorTest() { daq::CreateDataAcquisition(acquisition, daq::IDataAcquisition::kSimulated, nullptr); }

    // Blocks differ only in their frame number, by which the tests recognise them.
    static daq::DataFilePtr Block(std::int32_t frame)
    {
        return std::make_shared<daq::DataFile>(frame, 1, std::vector<std::int32_t>{38});
    }

    std::unique_ptr<daq::IDataAcquisition> acquisition;
};

TEST_F(AutoTuneDataCollectorTest, SubscribesForItsLifeAndHandsOverBlocksOnceInArrivalOrder)
{
    // Keeps the address beyond the collector's life, only to ask whether it is still subscribed;
    // it is not followed.
    daq::IDataCollectionSubscriber* gone = nullptr;
    {
        AutoTuneDataCollector collector(acquisition.get(), nullptr);
        gone = &collector;
        EXPECT_TRUE(acquisition->IsSubscribed(&collector));
        EXPECT_TRUE(collector.TakeData().empty());
        collector.OnDataFiles({Block(1), Block(2)});
        collector.OnDataFiles({Block(3)});
        const auto taken = collector.TakeData();
        // Blocks from two separate calls come out in one take; the next take finds nothing.
        ASSERT_EQ(taken.size(), 3u);
        EXPECT_EQ(taken[0]->GetFrameNumber(), 1);
        EXPECT_EQ(taken[2]->GetFrameNumber(), 3);
        EXPECT_TRUE(collector.TakeData().empty());
    }
    EXPECT_FALSE(acquisition->IsSubscribed(gone));
}

TEST_F(AutoTuneDataCollectorTest, AStopReportStaysSetWithItsCodeButALostBlockIsNoStop)
{
    AutoTuneDataCollector collector(acquisition.get(), nullptr);
    // 105 reports a lost block and comes first, so a collector that kept the first code of any
    // kind would show 105 instead of 5 below.
    collector.OnErrorCode(105);
    EXPECT_FALSE(collector.HasStopped());
    collector.OnErrorCode(5);
    EXPECT_TRUE(collector.HasStopped());
    EXPECT_EQ(collector.GetStopCode(), 5);
}

}  // namespace
}  // namespace jov::motion::host::AutoTune
