/*
 * Packs a motion program into the storage area image of a drive and reads it back, with the drive
 * replaced by byte vectors. BuildProgram fills the cache, the packer writes the image to the drive
 * and the texts to a record store, and a second packer unpacks the image into a cache of its own.
 * Writer and reader share the record store, because names and comments travel there. The other
 * tests pin down header bytes, word counts and offsets, the immediate area for single moves, and
 * that refused or damaged programs leave things as they were.
 */
#include "programs/ProgramPacker.h"

#include "comm/IStorageTransfer.h"
#include "storage/Crc16.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using namespace jov::motion::drive::programs;
using namespace jov::motion::drive::programs::action;
using Bytes = std::vector<std::uint8_t>;

/// Storage areas 1 and 2 of a drive, held in memory.
class AreaMemory : public jov::motion::drive::IStorageTransfer {
public:
    explicit AreaMemory(int scriptAreaSize) : size(scriptAreaSize) {}
    // Area 2 has the size under test, area 1 is fixed at 56 bytes, and other areas report 0.
    int GetStorageAreaSize(int area) override { return area == 2 ? size : (area == 1 ? 56 : 0); }
    int GetStorageAreaDataSize(int area) override { return GetStorageAreaSize(area); }
    bool ReadStorageArea(int area, void* buffer, std::size_t length) override
    {
        // Nothing can be read before the first write, since the vector starts empty. Area 1 is
        // write-only here; tests look at its bytes directly.
        if (area != 2 || length > stored.size())
            return false;
        std::memcpy(buffer, stored.data(), length);
        return true;
    }
    bool WriteStorageArea(int area, const void* data, std::size_t length) override
    {
        if (area == 1 && length <= 56) {
            // The bytes are kept without padding, so the vector's size shows how many the packer
            // really sent.
            immediate.assign(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + length);
            return true;
        }
        if (area != 2 || length > static_cast<std::size_t>(size))
            return false;
        // Counts accepted writes to area 2 only, so a test can prove that a refused program never
        // reached the drive.
        ++writes;
        stored.assign(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + length);
        // Fills the rest of the area with zeros, so that a reader asking for the full area gets it
        // even when the image was shorter, and nothing of an earlier image remains behind it.
        stored.resize(static_cast<std::size_t>(size), 0);
        return true;
    }

    // Open to the tests, which shrink it to make a program too big for the area.
    int size;
    Bytes stored;
    Bytes immediate;  // storage area 1
    int writes = 0;
};

// Every packer in these tests gets the same scales, so that a reader turns the stored values back
// into the units they were written from.
constexpr MotionScales kScales{0.001, 4000.0};

// The record store is counted through its visitor: the local worker adds one for each record it is
// shown.
std::size_t RecordCount(const jov::persist::storagearea::RecordStore& store)
{
    struct Counter : jov::persist::storagearea::RecordWorker {
        void Visit(const jov::persist::storagearea::Record&) override { ++count; }
        std::size_t count = 0;
    } counter;
    store.Visit(counter);
    return counter.count;
}

// An absolute index with its fields filled, including a name and a comment, so that a round trip
// has to carry both numbers and texts.
std::unique_ptr<index::AbsoluteIndex> Park(int number)
{
    auto index = std::make_unique<index::AbsoluteIndex>(number);
    index->SetTarget(12.5);
    index->SetStart(2.0);
    index->SetVelocity(100.0);
    index->SetAcceleration(1000.0);
    index->SetDeceleration(1000.0);
    index->SetDwell(0.5);
    index->SetName("park");
    index->SetComment("out of the way");
    return index;
}

class PackerTest : public ::testing::Test {
protected:
    // Step 0 of sequence 1 ends up with these items, which the tests address by position: 0 home,
    // 1 move, 2 label, 3 wait, 4 bit test, 5 jump, 6 sequence start. The label is referred to from
    // two later items, and the start points ahead to step 4.
    void BuildProgram()
    {
        auto table = std::make_unique<MoveStep>();
        table->AdoptIndex(Park(2));
        // Taken before the step is moved into the cache. The index lives on the heap and the step
        // object owns it, so the pointer stays good after the move.
        index::Index* parkIndex = table->GetIndex();
        cache.GetStep(0, 2)->Append(std::move(table));

        SequenceStep* first = cache.GetStep(1, 0);
        first->SetComment("start up");
        first->Append(MakeMotionItem(1));
        static_cast<ActionStep&>(*first->Items().back()).GetAction()->SetComment("find home");
        auto move = std::make_unique<MoveStep>();
        // This move only refers to the index; the move in step 2 of sequence 0 owns it and has to
        // stay in the cache as long as this one does.
        move->ReferIndex(parkIndex);
        first->Append(std::move(move));
        auto label = std::make_unique<StepLabel>();
        label->SetLabel("again");
        Step* labelItem = first->Append(std::make_unique<ActionStep>(std::move(label)));
        auto wait = std::make_unique<WaitTime>();
        wait->SetTime(0.75);
        first->Append(std::make_unique<ActionStep>(std::move(wait)));
        auto test = std::make_unique<BitSetTest>();
        test->SetPrimarySelector(0);
        test->SetBits(1);
        test->SetComparison(std::make_unique<BitSetCompare>(0));
        // The action goes in before the outcome item: on a RegisterTest, choosing this action
        // drops an outcome step that was set earlier.
        test->SetOutcomeAction(3);
        test->SetOutcomeItem(labelItem);
        first->Append(std::make_unique<ActionStep>(std::move(test)));
        auto jump = std::make_unique<StepJump>();
        jump->SetTarget(labelItem);
        first->Append(std::make_unique<ActionStep>(std::move(jump)));

        // The pointer to the first step is used again after this call creates another, so a
        // sequence must keep its steps at fixed addresses while it grows.
        SequenceStep* last = cache.GetStep(1, 4);
        last->Append(MakeSequenceItem(7, 0, 0));
        auto start = std::make_unique<SeqStart>();
        start->SetTargetSequence(1);
        start->SetTargetStep(last);
        first->Append(std::make_unique<ActionStep>(std::move(start)));
    }

    AreaMemory drive{4096};
    MotionCache cache;
    jov::persist::storagearea::RecordStore texts;
    // Declared after the drive, cache and texts it is built from, since members are initialised in
    // order of declaration. It works on the live objects, so a test may fill the cache or change
    // the drive's size afterwards.
    ProgramPacker packer{drive, cache, texts, kScales, 1024};
    std::string error;
};

TEST_F(PackerTest, EmptyProgramIsTheBareHeaderWithTwoEmptySections)
{
    ASSERT_TRUE(packer.PackAndStore(error)) << error;
    Bytes header(drive.stored.begin(), drive.stored.begin() + 150);
    Bytes expected(150, 0);
    std::memcpy(expected.data(), "Packed I1S1", 11);
    expected[32] = 1;
    expected[34] = 1;
    expected[37] = 0x04;  // page size 1024
    expected[38] = 2;
    // Offsets count 16-bit words from the start of the image: 75 words are the 150 bytes of the
    // header. With section 0 empty, section 1 starts at the same word.
    expected[128] = 75;  // section 0 at word 75, length 0
    expected[136] = 75;  // section 1 right after it
    // The sum covers the first 128 bytes, so the section table behind them is not part of it. It
    // is stored high byte first, unlike the page size, whose 0x0400 has its high byte at 37.
    const std::uint16_t crc = jov::persist::storagearea::Crc16(expected.data(), 128);
    expected[148] = static_cast<std::uint8_t>(crc >> 8);
    expected[149] = static_cast<std::uint8_t>(crc);
    EXPECT_EQ(header, expected);

    MotionCache back;
    ProgramPacker reader(drive, back, texts, kScales, 1024);
    EXPECT_TRUE(reader.Unpack());
    EXPECT_EQ(back.HeaderName(), "Packed I1S1");
    EXPECT_TRUE(back.GetSequence(0)->Steps().empty());
    EXPECT_TRUE(back.GetSequence(1)->Steps().empty());
}

TEST_F(PackerTest, ProgramPacksAndUnpacksEqual)
{
    BuildProgram();
    ASSERT_TRUE(packer.PackAndStore(error)) << error;

    MotionCache back;
    ProgramPacker reader(drive, back, texts, kScales, 1024);
    ASSERT_TRUE(reader.Unpack());
    for (unsigned n = 0; n < 2; ++n)
        for (const auto& step : cache.GetSequence(n)->Steps()) {
            // FindStep rather than GetStep, which would create a missing step and hide the loss.
            const SequenceStep* read = back.GetSequence(n)->FindStep(static_cast<unsigned>(step.Number()));
            ASSERT_NE(read, nullptr) << n << "/" << step.Number();
            EXPECT_EQ(read->Comment(), step.Comment());
            ASSERT_EQ(read->Items().size(), step.Items().size()) << n << "/" << step.Number();
            for (std::size_t i = 0; i < step.Items().size(); ++i) {
                // Moves are compared field by field instead of through Equals, as the velocity is
                // allowed a difference of 1e-6. The one index in the program is the one Park
                // makes, so its values can be written out here.
                if (const auto* move = dynamic_cast<const MoveStep*>(step.Items()[i].get())) {
                    const auto* readMove = dynamic_cast<const MoveStep*>(read->Items()[i].get());
                    ASSERT_NE(readMove, nullptr);
                    const auto* index = dynamic_cast<const index::AbsoluteIndex*>(readMove->GetIndex());
                    ASSERT_NE(index, nullptr);
                    // The table move must come back as the owner and the move in sequence 1 as a
                    // mere reference.
                    EXPECT_EQ(readMove->OwnsIndex(), move->OwnsIndex());
                    EXPECT_EQ(index->Name(), "park");
                    EXPECT_DOUBLE_EQ(index->Target(), 12.5);
                    EXPECT_DOUBLE_EQ(index->Start(), 2.0);
                    EXPECT_NEAR(index->Velocity(), 100.0, 1e-6);
                    continue;
                }
                EXPECT_TRUE(read->Items()[i]->Equals(*step.Items()[i])) << n << "/" << step.Number() << "/" << i;
            }
        }
    // The references come back bound to the items and steps read.
    const auto& items = back.GetStep(1, 0)->Items();
    // Comparing addresses shows that the jump and the test point at the label just read, not at an
    // equal item elsewhere.
    Step* label = items[2].get();
    EXPECT_EQ(static_cast<const StepJump*>(static_cast<ActionStep&>(*items[5]).GetAction())->Target(), label);
    EXPECT_EQ(static_cast<const action::Test*>(static_cast<ActionStep&>(*items[4]).GetAction())->OutcomeItem(), label);
    EXPECT_EQ(static_cast<const SeqStart*>(static_cast<ActionStep&>(*items[6]).GetAction())->TargetStep(),
              back.GetStep(1, 4));
    // Both moves must share one index object, as they did when written.
    EXPECT_EQ(static_cast<const MoveStep&>(*items[1]).GetIndex(),
              static_cast<const MoveStep&>(*back.GetStep(0, 2)->Items().front()).GetIndex());
    MotionCache::StepValidator validator;
    back.VisitAll(validator);
    EXPECT_TRUE(validator.AllValid());
}

TEST_F(PackerTest, WordCountsAndOffsetsFollowTheRecordSizes)
{
    BuildProgram();
    // A program of minor version 0 counts only its index records.
    EXPECT_EQ(packer.SequenceWords(1), 16);
    // Storing changes what SequenceWords counts: before it only the 16 words of the move,
    // afterwards all records, 2 + 16 + 0 + 6 + 6 + 2 + 2 + 2 = 36.
    ASSERT_TRUE(packer.PackAndStore(error)) << error;
    // Home 2, move 16, label 0, wait 6, test 6, jump 2, start 2; step 4: one sequence item of 2.
    EXPECT_EQ(packer.SequenceWords(1), 36);
    EXPECT_EQ(packer.SequenceWords(0), 16);
    EXPECT_EQ(packer.SequenceWords(2), 0);
    const auto& items = cache.GetStep(1, 0)->Items();
    const struct {
        std::size_t item;
        std::uint16_t words;
    } offsets[] = {{0, 0}, {1, 2}, {2, 18}, {3, 18}, {4, 24}, {6, 32}};
    // An offset is the sum of the words before the item in its step. The label takes none, so it
    // and the wait both stand at 2 + 16 = 18, and the start at 18 + 6 + 6 + 2 = 32.
    for (const auto& expected : offsets)
        EXPECT_EQ(packer.ItemWordOffset(1, 0, items[expected.item].get()), expected.words) << expected.item;
    // A miss gives 0, which is also the offset of a step's first item, so the result alone does
    // not tell the two apart.
    EXPECT_EQ(packer.ItemWordOffset(1, 4, items[3].get()), 0);  // not an item of that step
    EXPECT_EQ(packer.ItemWordOffset(1, 9, items[3].get()), 0);  // no such step
    EXPECT_EQ(packer.ItemWordOffset(5, 0, items[3].get()), 0);  // no such sequence
}

TEST_F(PackerTest, SingleMovesGoToTheImmediateArea)
{
    BuildProgram();
    ASSERT_TRUE(packer.PackAndStore(error)) << error;
    const auto& tableMove = *cache.GetStep(0, 2)->Items().front();
    // Counted after the whole program was stored, so that only the single move could change the
    // number.
    const std::size_t texts0 = RecordCount(texts);
    ASSERT_TRUE(packer.PackImmediate(tableMove));
    ASSERT_EQ(drive.immediate.size(), 56U);
    EXPECT_EQ(drive.immediate[0], 0x20);
    EXPECT_EQ(drive.immediate[1], 0);
    // The index record is the one the index table holds (section 0 at byte 150, three step entries).
    EXPECT_EQ(Bytes(drive.immediate.begin() + 2, drive.immediate.begin() + 32),
              Bytes(drive.stored.begin() + 168, drive.stored.begin() + 198));
    // Two leading bytes and the 30 compared ones end at 32; the other 24 bytes of the area must go
    // out as zeros.
    EXPECT_TRUE(std::all_of(drive.immediate.begin() + 32, drive.immediate.end(), [](auto b) { return b == 0; }));
    EXPECT_EQ(RecordCount(texts), texts0);  // a single move keeps no texts

    ASSERT_TRUE(packer.PackImmediate(*cache.GetStep(1, 0)->Items().front()));
    EXPECT_EQ(drive.immediate[0], 0x10);
    // Emptied so that a write by the refused call below would show.
    drive.immediate.clear();
    EXPECT_FALSE(packer.PackImmediate(*cache.GetStep(1, 0)->Items()[3]));  // a wait is no single move
    EXPECT_TRUE(drive.immediate.empty());

    ASSERT_TRUE(packer.ClearAndStore(error)) << error;
    MotionCache back;
    ProgramPacker reader(drive, back, texts, kScales, 1024);
    ASSERT_TRUE(reader.Unpack());
    EXPECT_TRUE(back.GetSequence(1)->Steps().empty());
}

TEST_F(PackerTest, RefusedProgramsChangeNothing)
{
    texts.SetSingleItem({1, 0, 0, 0x01010000u}, Bytes{'o', 'l', 'd', 0});
    // Set directly rather than through a write, so the write counter stays at 0. The pattern makes
    // a change to the area visible.
    drive.stored = Bytes(16, 0xAB);
    BuildProgram();

    // Too big for the area.
    drive.size = 200;
    // The records alone take 16 + 36 = 52 words, or 104 bytes, and with the 150 bytes of header
    // that is 254, more than the 200 available.
    EXPECT_FALSE(packer.PackAndStore(error));
    EXPECT_NE(error.find("bytes"), std::string::npos);
    // Too big for the page.
    drive.size = 4096;
    // Shares the drive, cache and texts with the fixture's packer and differs in its page size
    // alone, so the refusal must come from the page.
    ProgramPacker smallPage(drive, cache, texts, kScales, 16);
    EXPECT_FALSE(smallPage.PackAndStore(error));
    EXPECT_NE(error.find("page"), std::string::npos);
    // Items the records cannot hold.
    cache.GetStep(1, 4)->Append(MakeMotionItem(3));
    // Area and page are large enough again; this time the added stop item is the reason, and the
    // message names it.
    EXPECT_FALSE(packer.PackAndStore(error));
    EXPECT_NE(error.find("Stop"), std::string::npos);

    EXPECT_EQ(drive.writes, 0);
    EXPECT_EQ(drive.stored, Bytes(16, 0xAB));
    // The texts follow the same rule as the area: the old record is still there and the new
    // program's has not been added, so a refusal must come before either is touched.
    ASSERT_NE(texts.Find({1, 0, 0, 0x01010000u}), nullptr);
    EXPECT_EQ(texts.Find({0, 2, 0, 0x00020002u}), nullptr);
}

TEST_F(PackerTest, StoreProblemsNameWhatTheRecordsCannotHold)
{
    auto rotary = std::make_unique<MoveStep>();
    rotary->AdoptIndex(std::make_unique<index::RotaryIndex>(0));
    cache.GetStep(0, 0)->Append(std::move(rotary));
    auto longDwell = Park(1);
    // 65.536 is 65536 thousandths, one more than 16 bits can count.
    longDwell->SetDwell(65.536);
    auto dwellMove = std::make_unique<MoveStep>();
    dwellMove->AdoptIndex(std::move(longDwell));
    cache.GetStep(0, 1)->Append(std::move(dwellMove));
    cache.GetStep(1, 0)->Append(MakeSequenceItem(9, 0, 0));
    cache.GetStep(1, 0)->Append(MakeSequenceItem(9, 0, 0));
    auto next = std::make_unique<TestNext>();
    next->SetComparison(std::make_unique<DataCompare>(5));
    cache.GetStep(1, 0)->Append(std::make_unique<ActionStep>(std::move(next)));
    // One call gathers the problems of both sequences instead of stopping at the first.
    EXPECT_EQ(packer.StoreProblems().size(), 4u);
}

TEST_F(PackerTest, DamagedAreasAreNotTakenForPrograms)
{
    BuildProgram();
    ASSERT_TRUE(packer.PackAndStore(error)) << error;
    MotionCache back;
    ProgramPacker reader(drive, back, texts, kScales, 1024);

    // The damage goes into a copy, so the drive's image stays whole and the later cases can start
    // from it again.
    Bytes damaged = drive.stored;
    damaged[160] ^= 0x01;  // inside section 0: the CRC no longer holds
    EXPECT_FALSE(reader.UnpackImage(damaged, damaged.size()));
    EXPECT_TRUE(back.GetSequence(1)->Steps().empty());

    damaged = drive.stored;
    damaged[0] = 'X';  // another header name with the drive's page size is still read
    damaged[38] = 3;   // but three sections are not
    // True does not mean that a program was read: the name is not the image's altered one, and the
    // cache stays without steps.
    EXPECT_TRUE(reader.UnpackImage(damaged, damaged.size()));
    EXPECT_EQ(back.HeaderName(), "Packed I1S1");
    EXPECT_TRUE(back.GetSequence(1)->Steps().empty());

    // A section table that points past the image.
    damaged = drive.stored;
    damaged[140] = 0xFF;
    damaged[141] = 0x03;
    // The altered bytes lie in section 1's entry, which starts at 136, and read 0x03FF, or 1023.
    // As words that is 2046 bytes, while the image given has 400; the area size passed beside it
    // does not make up for the missing bytes.
    EXPECT_FALSE(reader.UnpackImage(Bytes(damaged.begin(), damaged.begin() + 400), 4096));
}

}  // namespace
