/*
 * Checks how digital pin settings travel between the drive's bit masks and the per-pin function
 * lists of the model. The first test pins rows of the lookup tables that pair function codes with
 * mask parameters; the fixture's tests then run a transfer against a simulated drive at four
 * protocol versions. FromCache turns cached masks into pins of copy 0, Sync carries them to copy
 * 1, and ToCache sends edits of copy 1 to the drive. Copy 1 has no pins until Sync, so tests load
 * and sync before editing it.
 */
#include "transfer/CatalogueTransferHost.h"

#include "config/cache/ObjectIds.h"
#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "model/devices/SimpleDevices.h"
#include "model/digital/ControlSignal.h"
#include "transfer/digital/DigitalFunctionTables.h"
#include "transfer/digital/PDIODeviceTransfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace jov::motion::drive::transfer {
namespace {

using testing::CatalogueTransferHost;
using Codes = std::vector<std::uint32_t>;

using config::kDigitalInputConfig;
using config::kDigitalOutputConfig;

// The rows the drive's own masks are named after, the duplicate and shared rows, and the order.
TEST(DigitalFunctionTablesTest, TellingRows)
{
    const auto events = digital::GetEventMaskRows();
    ASSERT_EQ(events.size(), 85u);
    // Returns the first row with the code and dereferences the search result unchecked, so only
    // codes present in the table may be passed.
    auto row = [&](std::uint32_t code) {
        return *std::ranges::find_if(events, [code](const auto& r) { return r.code == code; });
    };
    struct Telling {
        std::uint32_t code;
        int input;
        int output;
    };
    for (const Telling& t :
         {Telling{2, 1, 17}, Telling{3, 2, 18}, Telling{4, 3, 19}, Telling{13, 6, 27}, Telling{39, 10, 55},
          Telling{52, 4, 12}, Telling{61, 30, 103}, Telling{0, -1, 15}, Telling{119, -1, -1}, Telling{27, -1, 104}}) {
        SCOPED_TRACE(t.code);
        EXPECT_EQ(row(t.code).inputParameter, t.input);
        EXPECT_EQ(row(t.code).outputParameter, t.output);
    }
    // A lookup by code stops at the first match and cannot show a repeated row, hence the count.
    EXPECT_EQ(std::ranges::count_if(events, [](const auto& r) { return r.code == 29 && r.outputParameter == 86; }), 2);
    // Two codes share one output parameter, so that mask alone cannot tell them apart.
    EXPECT_EQ(row(112).outputParameter, row(114).outputParameter);
    // The rows are not sorted by code: 0 comes first and 27 last.
    EXPECT_EQ(events.front().code, 0u);
    EXPECT_EQ(events.back().code, 27u);

    const auto inputs = digital::GetInputFunctionRows();
    ASSERT_EQ(inputs.size(), 25u);
    EXPECT_EQ(inputs.front().parameter, 16);  // "Engage Cam"
    EXPECT_EQ(std::ranges::find_if(inputs, [](const auto& r) { return r.code == 19; })->parameter, 5);
    EXPECT_EQ(inputs.back().parameter, 18);  // "Zero Position Error"
    const auto outputs = digital::GetOutputFunctionRows();
    ASSERT_EQ(outputs.size(), 18u);
    EXPECT_EQ(outputs[0].parameter, 101);
    EXPECT_EQ(outputs[1].parameter, 102);
    // From row 2 on the parameter is 61 plus the row number: row 2 gives 63, row 17 gives 78.
    for (std::uint32_t n = 2; n < 18; ++n)
        EXPECT_EQ(outputs[n].parameter, 61 + static_cast<int>(n)) << n;  // the virtual outputs
}

class PDIODeviceTransferTest : public ::testing::TestWithParam<int> {
protected:
    PDIODeviceTransferTest()
    {
        for (int copy : {0, 1})
            Model(copy);
        // A reference, so the counts land in copy 0 itself before being assigned to copy 1. They
        // bound the pins the tests may use: inputs 0 to 3, outputs 0 to 2.
        auto& signals = Model(0).GetDigital().GetSignalSet();
        signals.SetSignalCount(model::SignalSet::DigitalInputs, 4);
        signals.SetSignalCount(model::SignalSet::DigitalOutputs, 3);
        Model(1).GetDigital().GetSignalSet() = signals;
    }
    // The models live in a registry outside the fixture and every case uses the same drive key, so
    // they are released here to keep state from leaking into the next case.
    ~PDIODeviceTransferTest() override { model::ReleaseAllDriveModels(); }

    model::DriveModel& Model(int copy) { return *model::GetDriveModel(drive, copy); }
    // Finds a pin by signal kind, 7 for outputs and 6 for inputs, plus its index. Gives null while
    // that copy has no such device.
    model::Device_PDIO* Pin(int copy, bool output, int i)
    {
        const model::digital::ControlSignal key(output ? 7 : 6, i);
        return dynamic_cast<model::Device_PDIO*>(
            Model(copy).GetElectrical().GetDeviceSet().FindDeviceBySignal(&key, model::DriveModel::kDriveLevel));
    }
    void SetCached(int objectId, int parameterId, unsigned short value)
    {
        ASSERT_TRUE(host.editor.setValue<unsigned short>(objectId, parameterId, value));
    }
    // Reads the simulated drive's own dictionary instead of the host's cache, so a match proves
    // that the value really reached the drive.
    unsigned short OnDrive(int objectId, int parameterId)
    {
        unsigned short value = 0;
        EXPECT_TRUE(host.drive.Dictionary().WithEditor([&](config::CacheEditor& editor) {
            return editor.getValue<unsigned short>(objectId, parameterId, value);
        }));
        return value;
    }
    void SetOnDrive(int objectId, int parameterId, unsigned short value)
    {
        ASSERT_TRUE(host.drive.Dictionary().WithEditor([&](config::CacheEditor& editor) {
            return editor.setValue<unsigned short>(objectId, parameterId, value);
        }));
    }

    CatalogueTransferHost host{GetParam()};
    // No controller exists at this address; it only serves as a key and must not be dereferenced.
    DriveController* drive = reinterpret_cast<DriveController*>(0x5420);
    // Built from the two members above, so it has to stay declared after them.
    digital::PDIODeviceTransfer transfer{drive, &host};
};

// Masks become per-pin code lists; reloading never duplicates a code; input levels are the
// inverse of their mask, output levels are not.
TEST_P(PDIODeviceTransferTest, MasksBecomePinCodes)
{
    SetCached(kDigitalInputConfig, 1, 1u << 2);    // user disable
    SetCached(kDigitalInputConfig, 2, 1u << 3);    // positive limit
    SetCached(kDigitalInputConfig, 16, 1u << 2);   // engage cam (function 0)
    SetCached(kDigitalOutputConfig, 63, 1u << 1);  // virtual output 1 (function 2)
    // Bits 0 and 2 are set, so by the inversion input 0 is active at level 0 and input 1 at level
    // 1.
    SetCached(kDigitalInputConfig, 0, 0b0101);
    SetCached(kDigitalOutputConfig, 0, 0b001);
    // The second round would give {2, 2} if a load appended to the old lists.
    for (int round = 0; round < 2; ++round) {
        transfer.FromCache(0);
        ASSERT_NE(Pin(0, false, 2), nullptr);
        EXPECT_EQ(Pin(0, false, 2)->GetFunctions(0), Codes{2});
        EXPECT_EQ(Pin(0, false, 2)->GetFunctions(1), Codes{0});
        EXPECT_EQ(Pin(0, false, 3)->GetFunctions(0), Codes{3});
        EXPECT_TRUE(Pin(0, false, 0)->GetFunctions(0).empty());
        EXPECT_EQ(Pin(0, true, 1)->GetFunctions(1), Codes{2});
    }
    EXPECT_EQ(Pin(0, false, 0)->GetActiveLevel(), 0u);
    EXPECT_EQ(Pin(0, false, 1)->GetActiveLevel(), 1u);
    EXPECT_EQ(Pin(0, true, 0)->GetActiveLevel(), 1u);
    EXPECT_EQ(Pin(0, true, 1)->GetActiveLevel(), 0u);
    // Copy 1 has no pins yet: the copies differ.
    EXPECT_TRUE(transfer.FromCache(0));
    transfer.Sync();
    EXPECT_FALSE(transfer.FromCache(0));
}

// The working copy's lists go back as masks, each sent to the drive at once; a mask the
// version lacks is neither written nor read.
TEST_P(PDIODeviceTransferTest, CodesGoBackAsMasks)
{
    transfer.FromCache(0);
    transfer.Sync();
    host.logger.SetVerbose(true);
    // Baseline for the next store: with equal copies it must succeed without sending a block.
    const std::size_t idle = host.SentBlocks();
    EXPECT_TRUE(transfer.ToCache(false, true));
    EXPECT_EQ(host.SentBlocks(), idle);

    Pin(1, false, 1)->GetFunctions(0).push_back(3);  // positive limit
    Pin(1, true, 2)->GetFunctions(0).push_back(59);  // an event whose mask is newer
    // Function 5 belongs to parameter 61 + 5 = 66, and pin 0 to bit 0 of that mask.
    Pin(1, true, 0)->GetFunctions(1).push_back(5);   // virtual output 4
    Pin(1, false, 3)->SetActiveLevel(0);
    ASSERT_TRUE(transfer.ToCache(false, true));
    EXPECT_EQ(OnDrive(kDigitalInputConfig, 2), 1u << 1);
    EXPECT_EQ(OnDrive(kDigitalOutputConfig, 66), 1u << 0);
    // Only the four modelled inputs are compared. Input 3 now has level 0, which sets bit 3; the
    // other three keep level 1 and clear bits.
    EXPECT_EQ(OnDrive(kDigitalInputConfig, 0) & 0xF, 1u << 3);
    const bool newer = GetParam() >= 23;
    if (newer) {
        EXPECT_EQ(OnDrive(kDigitalOutputConfig, 100), 1u << 2);
    }
    // Copy 0 shows what the cache holds: the same as the working copy where the mask exists.
    EXPECT_EQ(Pin(0, false, 1)->GetFunctions(0), Codes{3});
    // Without the mask, code 59 stays in copy 1 only. The store still succeeds, but the copies
    // differ and the next load reports a change.
    EXPECT_EQ(Pin(0, true, 2)->GetFunctions(0).empty(), !newer);
    EXPECT_EQ(transfer.FromCache(0), !newer);
}

// Live states: inputs from object 22; outputs from object 23 before version 22, then from
// object 22 parameter 3.
TEST_P(PDIODeviceTransferTest, ExchangeReadsTheLiveStates)
{
    SetCached(kDigitalInputConfig, 0, 0);
    transfer.FromCache(0);
    // Set on the drive and not in the cache, so the states below can only come from the exchange.
    // Binary 1010 means inputs 1 and 3 are on.
    SetOnDrive(22, 0, 0b1010);
    if (GetParam() >= 22)
        SetOnDrive(22, 3, 0b100);
    else
        SetOnDrive(23, 0, 0b100);
    ASSERT_TRUE(transfer.Exchange(true));
    EXPECT_EQ(Pin(0, false, 1)->GetState(), 1u);
    EXPECT_EQ(Pin(0, false, 2)->GetState(), 0u);
    EXPECT_EQ(Pin(0, false, 3)->GetState(), 1u);
    EXPECT_EQ(Pin(0, true, 2)->GetState(), 1u);
    EXPECT_EQ(Pin(0, true, 0)->GetState(), 0u);

    host.connected = false;
    EXPECT_FALSE(transfer.Exchange(true));
}

// 21 and 22 straddle the move of the output states; only 42 reaches the mask that needs 23.
INSTANTIATE_TEST_SUITE_P(Versions, PDIODeviceTransferTest, ::testing::Values(16, 21, 22, 42));

}  // namespace
}  // namespace jov::motion::drive::transfer
