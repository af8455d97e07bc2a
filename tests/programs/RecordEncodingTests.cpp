#include "programs/ProgramCodec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace jov::motion::drive::programs;
using namespace jov::motion::drive::programs::action;
using Bytes = std::vector<std::uint8_t>;

// Position scale 0.5 units per count, 1000 loop samples per second: 500 units/s is one count per
// sample, and accelerations are shares of that velocity per sample in 5.27 fixed point.
constexpr MotionScales kRecordScales{0.5, 1000.0};
const Bytes kDynamics500_1000_500{0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,  // 1.0 count/sample
                                  0x93, 0x18, 0x04, 0x00,                          // 268435
                                  0x4A, 0x0C, 0x02, 0x00,                          // 134218
                                  0x00, 0x00, 0x00, 0x10};

Bytes Concat(Bytes head, const Bytes& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

class RecordEncodingTest : public ::testing::Test {
protected:
    Bytes Encode(const Step& item, std::uint8_t tag, std::uint16_t reference = 0, int itemIndex = 0)
    {
        const std::uint8_t code = RecordCodeOf(item);
        Bytes record(static_cast<std::size_t>(RecordWords(code)) * 2);
        if (record.empty())
            return record;
        record[0] = code;
        record[1] = tag;
        EXPECT_TRUE(codec.EncodeBody(item, itemIndex, reference, record));
        return record;
    }

    template <typename A>
    static std::unique_ptr<ActionStep> Item(std::unique_ptr<A> action)
    {
        return std::make_unique<ActionStep>(std::move(action));
    }

    const Action* DecodeAction(const Bytes& record, int itemIndex = 0)
    {
        decoded = codec.Decode(record, itemIndex);
        const auto* holder = dynamic_cast<const ActionStep*>(decoded.item.get());
        return holder ? holder->GetAction() : nullptr;
    }

    jov::persist::storagearea::RecordStore texts;
    ProgramCodec codec{kRecordScales, &texts};
    ProgramCodec::Decoded decoded;
};

TEST_F(RecordEncodingTest, IndexRecordGoldenImageAndReadBack)
{
    auto index = std::make_unique<index::RelativeIndex>(3);
    index->SetDistance(-2.25);  // -4.5 counts, rounded away from zero
    index->SetModeWord(0x1234);
    index->SetDwell(0.25);
    index->SetVelocity(500.0);
    index->SetAcceleration(1000.0);
    index->SetDeceleration(500.0);
    index->SetName("feed");
    index->SetComment("to the stop");
    MoveStep move;
    move.AdoptIndex(std::move(index));

    codec.SetPosition(0, 3);
    const Bytes golden =
        Concat({0x20, 0x03, 0x18, 0x00, 0x34, 0x12, 0xFA, 0x00, 0xFB, 0xFF, 0xFF, 0xFF}, kDynamics500_1000_500);
    EXPECT_EQ(Encode(move, 3), golden);

    decoded = codec.Decode(golden, 0);
    const auto* back = dynamic_cast<const MoveStep*>(decoded.item.get());
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->OwnsIndex());
    const auto* relative = dynamic_cast<const index::RelativeIndex*>(back->GetIndex());
    ASSERT_NE(relative, nullptr);
    EXPECT_EQ(relative->Number(), 3);
    EXPECT_DOUBLE_EQ(relative->Distance(), -2.5);  // -5 counts
    EXPECT_EQ(relative->ModeWord(), 0x1234u);
    EXPECT_DOUBLE_EQ(relative->Dwell(), 0.25);
    EXPECT_DOUBLE_EQ(relative->Velocity(), 500.0);
    EXPECT_NEAR(relative->Acceleration(), 1000.0, 0.01);
    EXPECT_NEAR(relative->Deceleration(), 500.0, 0.01);
    EXPECT_EQ(relative->Name(), "feed");
    EXPECT_EQ(relative->Comment(), "to the stop");
}

TEST_F(RecordEncodingTest, AbsoluteIndexKeepsItsStartPositionWithItsTexts)
{
    auto index = std::make_unique<index::AbsoluteIndex>(1);
    index->SetTarget(10.0);
    index->SetStart(-4.0);
    index->SetName("park");
    MoveStep move;
    move.AdoptIndex(std::move(index));
    codec.SetPosition(0, 1);
    const Bytes record = Encode(move, 1);
    EXPECT_EQ(Bytes(record.begin() + 2, record.begin() + 12),
              (Bytes{0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00}));
    EXPECT_NE(texts.Find({0, 2, 0, 0x00010001u}), nullptr);

    decoded = codec.Decode(record, 0);
    const auto* absolute =
        dynamic_cast<const index::AbsoluteIndex*>(static_cast<const MoveStep&>(*decoded.item).GetIndex());
    ASSERT_NE(absolute, nullptr);
    EXPECT_DOUBLE_EQ(absolute->Target(), 10.0);
    EXPECT_DOUBLE_EQ(absolute->Start(), -4.0);
    EXPECT_EQ(absolute->Name(), "park");
}

TEST_F(RecordEncodingTest, DistancesRoundHalfAwayFromZeroAndDwellKeepsTheLow16BitsOfMilliseconds)
{
    struct Case {
        double distance;
        double dwell;
        std::int32_t counts;
        std::uint16_t milliseconds;
    };
    for (const Case& c : {Case{-2.25, 0.0004, -5, 0}, Case{2.25, 65.536, 5, 0}, Case{-2.0, 65.535, -4, 65535}}) {
        auto index = std::make_unique<index::RelativeIndex>(0);
        index->SetDistance(c.distance);
        index->SetDwell(c.dwell);
        MoveStep move;
        move.AdoptIndex(std::move(index));
        const Bytes record = Encode(move, 0);
        EXPECT_EQ(record[6] | (record[7] << 8), c.milliseconds) << c.dwell;
        const auto counts = static_cast<std::int32_t>(static_cast<std::uint32_t>(
            record[8] | (record[9] << 8) | (record[10] << 16) | (static_cast<std::uint32_t>(record[11]) << 24)));
        EXPECT_EQ(counts, c.counts) << c.distance;
    }
}

TEST_F(RecordEncodingTest, ProgramMoveUsingATableIndexStoresItsReference)
{
    index::AbsoluteIndex tableEntry(7);
    MoveStep move;
    move.ReferIndex(&tableEntry);
    codec.SetPosition(1, 2);
    const Bytes record = Encode(move, 4, 0, 4);
    const auto* reference = texts.Find({1, 3, 0, 0x00010204u});
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->items.at(0), (Bytes{0x07, 0x00}));

    decoded = codec.Decode(record, 4);
    EXPECT_EQ(decoded.reference, 7);
    EXPECT_EQ(static_cast<const MoveStep&>(*decoded.item).GetIndex()->Number(), 7);
}

TEST_F(RecordEncodingTest, ActionRecordGoldenImagesReadBackEqual)
{
    struct Case {
        const char* name;
        std::unique_ptr<ActionStep> item;
        std::uint16_t reference;
        Bytes golden;
    };
    std::vector<Case> cases;

    cases.push_back({"Home", Item(std::make_unique<Home>()), 0, {0x10, 0x05, 0x00, 0x00}});
    {
        auto a = std::make_unique<RegDyadic>();
        a->SetTarget(2);
        a->SetOperation(std::make_unique<DataModify>(1, 3));
        a->SetSecondarySelector(4);
        cases.push_back({"RegDyadic", Item(std::move(a)), 0, {0x30, 0x05, 0xE2, 0x90}});
    }
    {
        auto a = std::make_unique<RegUnary>();
        a->SetTarget(1);
        a->SetOperation(std::make_unique<DataModify>(2, 1));
        a->SetConstant(-2);
        cases.push_back({"RegUnary", Item(std::move(a)), 0, {0x31, 0x05, 0x21, 0x01, 0xFE, 0xFF, 0xFF, 0xFF}});
    }
    {
        auto a = std::make_unique<BitSetDyadic>();
        a->SetTarget(0);
        a->SetOperation(std::make_unique<BitSetModify>(3, 1));
        a->SetPrimarySelector(2);
        cases.push_back({"BitSetDyadic", Item(std::move(a)), 0, {0x32, 0x05, 0xE0, 0x08}});
    }
    {
        auto a = std::make_unique<BitSetUnary>();
        a->SetTarget(1);
        a->SetOperation(std::make_unique<BitSetModify>(1, 0));
        a->SetBits(0x00F0);
        cases.push_back({"BitSetUnary", Item(std::move(a)), 0, {0x33, 0x05, 0x41, 0x00, 0xF0, 0x00, 0x00, 0x00}});
    }
    {
        auto a = std::make_unique<ParamSelect>();
        a->SetParameterSet(1);
        a->SetFlag(true);
        a->SetSelectionType(2);
        cases.push_back({"ParamSelect", Item(std::move(a)), 0, {0x40, 0x05, 0x91, 0x00}});
    }
    {
        auto a = std::make_unique<RegisterWait>();
        a->SetOutcomeAction(2);
        a->SetLimiterOn(true);
        a->SetTimeout(1.5);
        a->SetSelector(1);
        a->SetValue(3.0);  // a position: 6 counts
        a->SetComparison(std::make_unique<DataCompare>(4));
        cases.push_back({"RegisterWait",
                         Item(std::move(a)),
                         7,
                         {0x50, 0x05, 0x02, 0x20, 0xDC, 0x05, 0x07, 0x04, 0x06, 0x00, 0x00, 0x00}});
    }
    {
        auto a = std::make_unique<WaitTime>();
        a->SetTime(2.5);
        cases.push_back({"WaitTime",
                         Item(std::move(a)),
                         0,
                         {0x50, 0x05, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC4, 0x09, 0x00, 0x00}});
    }
    {
        auto a = std::make_unique<RegisterTest>();
        a->SetOutcomeAction(3);
        a->SetSecondarySelector(5);
        a->SetValue(-1);
        a->SetComparison(std::make_unique<DataCompare>(1));
        cases.push_back({"RegisterTest",
                         Item(std::move(a)),
                         4,
                         {0x51, 0x05, 0x13, 0x08, 0x00, 0x00, 0x04, 0x14, 0xFF, 0xFF, 0xFF, 0xFF}});
    }
    {
        auto a = std::make_unique<TestNext>();
        a->SetSelector(2);
        a->SetValue(100);
        a->SetComparison(std::make_unique<DataCompare>(0));
        cases.push_back({"TestNext",
                         Item(std::move(a)),
                         6,
                         {0x51, 0x05, 0x23, 0x00, 0x00, 0x00, 0x06, 0x08, 0x64, 0x00, 0x00, 0x00}});
    }
    {
        auto a = std::make_unique<BitSetWait>();
        a->SetSelector(3);
        a->SetBits(0x0005);
        a->SetPattern(0x0004);
        a->SetCondition(std::make_unique<BitSetCompare>(2));
        cases.push_back({"BitSetWait",
                         Item(std::move(a)),
                         0,
                         {0x52, 0x05, 0x09, 0x10, 0x00, 0x00, 0x00, 0x0C, 0x05, 0x00, 0x04, 0x00}});
    }
    {
        auto a = std::make_unique<BitSetTest>();
        a->SetOutcomeAction(2);
        a->SetPrimarySelector(0);
        a->SetBits(0x8001);
        a->SetPattern(0x8000);
        a->SetComparison(std::make_unique<BitSetCompare>(3));
        cases.push_back({"BitSetTest",
                         Item(std::move(a)),
                         5,
                         {0x53, 0x05, 0x02, 0x18, 0x00, 0x00, 0x05, 0x00, 0x01, 0x80, 0x00, 0x80}});
    }
    cases.push_back({"SeqEnd", Item(std::make_unique<SeqEnd>()), 0, {0x70, 0x05, 0x81, 0xFF}});
    cases.push_back({"SeqHalt", Item(std::make_unique<SeqHalt>()), 0, {0x70, 0x05, 0x80, 0xFF}});

    codec.SetPosition(1, 0);
    for (auto& c : cases) {
        c.item->GetAction()->SetComment(std::string("note on ") + c.name);
        EXPECT_EQ(Encode(*c.item, 5, c.reference, 5), c.golden) << c.name;
        const Action* back = DecodeAction(c.golden, 5);
        ASSERT_NE(back, nullptr) << c.name;
        EXPECT_TRUE(back->Equals(*c.item->GetAction())) << c.name;
        if (c.reference != 0) {
            EXPECT_EQ(decoded.reference, c.reference) << c.name;
        }
    }
}

TEST_F(RecordEncodingTest, ModifyDynamicsGoldenImage)
{
    auto a = std::make_unique<ModifyDynamics>();
    a->SetFlag(true);
    a->SetVelocity(500.0);
    a->SetAcceleration(1000.0);
    a->SetDeceleration(500.0);
    const auto item = Item(std::move(a));
    const Bytes golden = Concat({0x42, 0x00, 0x10, 0x00}, kDynamics500_1000_500);
    EXPECT_EQ(Encode(*item, 0), golden);
    const auto* back = dynamic_cast<const ModifyDynamics*>(DecodeAction(golden));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->Flag());
    EXPECT_DOUBLE_EQ(back->Velocity(), 500.0);
    EXPECT_NEAR(back->Deceleration(), 500.0, 0.01);
}

TEST_F(RecordEncodingTest, SequenceControlCarriesItsReferenceInNineBits)
{
    const auto start = Item(std::make_unique<SeqStart>());
    EXPECT_EQ(Encode(*start, 1, 9), (Bytes{0x70, 0x01, 0x82, 0x04}));
    const auto jump = Item(std::make_unique<StepJump>());
    EXPECT_EQ(Encode(*jump, 2, 4), (Bytes{0x70, 0x02, 0x03, 0x02}));
    const auto missing = Item(std::make_unique<StepJump>());
    EXPECT_EQ(Encode(*missing, 2, 0xFFFF), (Bytes{0x70, 0x02, 0x83, 0xFF}));

    EXPECT_NE(dynamic_cast<const SeqStart*>(DecodeAction({0x70, 0x01, 0x82, 0x04})), nullptr);
    EXPECT_EQ(decoded.reference, 9);
    EXPECT_NE(dynamic_cast<const StepJump*>(DecodeAction({0x70, 0x02, 0x83, 0xFF})), nullptr);
    EXPECT_EQ(decoded.reference, 0xFFFF);
    // Kinds 4..7 are not sequence control.
    decoded = codec.Decode(Bytes{0x70, 0x00, 0x04, 0x00}, 0);
    EXPECT_EQ(decoded.item->Category(), 3);
}

TEST_F(RecordEncodingTest, ReadBackQuirksOfTheRecordLayout)
{
    // A register wait on register 0 cannot be told from a wait time.
    auto wait = std::make_unique<RegisterWait>();
    wait->SetSelector(0);
    wait->SetValue(1234.0);
    wait->SetComparison(std::make_unique<DataCompare>(4));
    const auto waitItem = Item(std::move(wait));
    const auto* time = dynamic_cast<const WaitTime*>(DecodeAction(Encode(*waitItem, 0)));
    ASSERT_NE(time, nullptr);
    EXPECT_DOUBLE_EQ(time->Time(), 1.234);

    // A rising edge writes condition 4 and no pattern.
    auto edge = std::make_unique<BitSetWait>();
    edge->SetSelector(0);
    edge->SetBits(1);
    edge->SetPattern(1);
    edge->SetCondition(std::make_unique<BitSetTransition>(0));
    const Bytes edgeRecord = Encode(*Item(std::move(edge)), 0);
    EXPECT_EQ(edgeRecord[3] >> 3 & 0xF, 4);
    EXPECT_EQ(edgeRecord[10] | edgeRecord[11], 0);
    const auto* edgeBack = dynamic_cast<const BitSetWait*>(DecodeAction(edgeRecord));
    ASSERT_NE(edgeBack, nullptr);
    ASSERT_NE(dynamic_cast<const BitSetTransition*>(edgeBack->Condition()), nullptr);

    // Operation "none" of a bit-set dyadic reads back as "assign".
    auto dyadic = std::make_unique<BitSetDyadic>();
    dyadic->SetTarget(1);
    dyadic->SetPrimarySelector(0);
    dyadic->SetOperation(std::make_unique<BitSetModify>(4, 0));
    const Bytes dyadicRecord = Encode(*Item(std::move(dyadic)), 0);
    EXPECT_EQ((dyadicRecord[2] | dyadicRecord[3] << 8) >> 6 & 7, 4);
    const auto* dyadicBack = dynamic_cast<const BitSetDyadic*>(DecodeAction(dyadicRecord));
    ASSERT_NE(dyadicBack, nullptr);
    EXPECT_EQ(dyadicBack->Operation()->Operation(), 0);

    // TestNext holds only comparisons 0..3; 4 reads back as "none", which it accepts.
    auto next = std::make_unique<TestNext>();
    next->SetSelector(0);
    next->SetComparison(std::make_unique<DataCompare>(4));
    const auto* nextBack = dynamic_cast<const TestNext*>(DecodeAction(Encode(*Item(std::move(next)), 0)));
    ASSERT_NE(nextBack, nullptr);
    EXPECT_EQ(nextBack->Comparison()->Code(), 6);
}

TEST_F(RecordEncodingTest, ValuelessFlagZeroesTheDecodedValueAndInvalidActionsComeBackInvalid)
{
    const auto* wait = dynamic_cast<const BitSetWait*>(
        DecodeAction({0x52, 0x00, 0x09, 0x11, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x04, 0x00}));
    ASSERT_NE(wait, nullptr);
    EXPECT_TRUE(wait->Valueless());
    EXPECT_EQ(wait->Bits(), 0);
    EXPECT_EQ(wait->Pattern(), 0);

    // Bits 0 without the value-less flag: not a valid wait.
    decoded = codec.Decode(Bytes{0x52, 0x00, 0x09, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 0);
    EXPECT_NE(dynamic_cast<const InvalidStep*>(decoded.item.get()), nullptr);
    // Truncated and unknown records.
    EXPECT_EQ(codec.Decode(Bytes{0x53, 0x00, 0x00}, 0).item->Category(), 3);
    EXPECT_EQ(codec.Decode(Bytes{0x99, 0x00, 0x00, 0x00}, 0).item->Category(), 3);
}

TEST_F(RecordEncodingTest, LabelAndCommentTextsLiveInTheRecordStoreUnlessTextsAreOff)
{
    codec.SetPosition(1, 2);
    StepLabel label;
    label.SetLabel("loop");
    label.SetComment("again");
    codec.StoreTexts(label, 3);
    const auto* record = texts.Find({1, 2, 0, 0x00010203u});
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->items.at(0), (Bytes{'l', 'o', 'o', 'p', 0}));
    StepLabel back;
    codec.LoadTexts(back, 3);
    EXPECT_TRUE(back.Equals(label));

    ProgramCodec quiet(kRecordScales, &texts);
    quiet.StopStoringTexts();
    quiet.SetPosition(1, 0);
    const auto home = Item(std::make_unique<Home>());
    home->GetAction()->SetComment("origin");
    Bytes buffer(4);
    buffer[0] = 0x10;
    EXPECT_TRUE(quiet.EncodeBody(*home, 0, 0, buffer));
    EXPECT_EQ(texts.Find({1, 1, 0, 0x00010000u}), nullptr);
}

}  // namespace
