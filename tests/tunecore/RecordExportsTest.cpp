/*
 * Checks the exported create, destroy and last-error functions through their status codes, where 0
 * is success and 2 a refused argument. A create function wants the address of a null pointer; one
 * that already holds a record is refused and left unchanged, so that record is not lost. Records
 * with arrays share one templated sequence of calls, and further tests cover zeroed contents,
 * freeing and records without arrays.
 */
#include "tunecore/AutoTuneDLL.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Record appears in no parameter, so it cannot be deduced and each caller names it. The sequence
// covers a null address, a count of zero, a second create on a held pointer, destroying null and a
// count above zero.
template <typename Record, typename Create, typename Destroy>
void checkCreateWithCount(Create create, Destroy destroy)
{
    EXPECT_EQ(create(nullptr, 3u), 2);

    Record* record = nullptr;
    ASSERT_EQ(create(&record, 0u), 0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->count, 0u);
    Record* same = record;
    EXPECT_EQ(create(&record, 3u), 2);
    EXPECT_EQ(record, same);
    destroy(record);
    destroy(nullptr);

    // Destroy receives the pointer by value and cannot clear it. Without this reset the next
    // create would see a held pointer and return 2.
    record = nullptr;
    ASSERT_EQ(create(&record, 3u), 0);
    EXPECT_EQ(record->count, 3u);
    destroy(record);
}

TEST(RecordExports, CreateAndDestroyArrayRecords)
{
    checkCreateWithCount<AutoTuneDLL_TransferFunction>(AutoTuneDLL_CreateTransferFunction,
                                                       AutoTuneDLL_DestroyTransferFunction);
    checkCreateWithCount<AutoTuneDLL_FrequencyRespData>(AutoTuneDLL_CreateFrequencyRespData,
                                                        AutoTuneDLL_DestroyFrequencyRespData);
    checkCreateWithCount<AutoTuneDLL_OpenLoopData>(AutoTuneDLL_CreateOpenLoopData, AutoTuneDLL_DestroyOpenLoopData);
    checkCreateWithCount<AutoTuneDLL_ComplexArray>(AutoTuneDLL_CreateComplexArray, AutoTuneDLL_DestroyComplexArray);
    checkCreateWithCount<AutoTuneDLL_MagPhaseArray>(AutoTuneDLL_CreateMagPhaseArray, AutoTuneDLL_DestroyMagPhaseArray);
    checkCreateWithCount<AutoTuneDLL_DoubleArray>(AutoTuneDLL_CreateDoubleArray, AutoTuneDLL_DestroyDoubleArray);
}

TEST(RecordExports, CreatedRecordsAreZeroed)
{
    AutoTuneDLL_TransferFunction* tf = nullptr;
    ASSERT_EQ(AutoTuneDLL_CreateTransferFunction(&tf, 4), 0);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(tf->num[i] + tf->den[i], 0.0);
    EXPECT_EQ(tf->sampleTime, 0.0);
    AutoTuneDLL_DestroyTransferFunction(tf);

    AutoTuneDLL_OpenLoopData* openLoop = nullptr;
    ASSERT_EQ(AutoTuneDLL_CreateOpenLoopData(&openLoop, 0), 0);
    // A count of zero allocates no arrays, so the pointers stay null.
    EXPECT_EQ(openLoop->time, nullptr);
    EXPECT_EQ(openLoop->input, nullptr);
    EXPECT_EQ(openLoop->output, nullptr);
    EXPECT_EQ(openLoop->frequency, 0.0);
    AutoTuneDLL_DestroyOpenLoopData(openLoop);
}

TEST(RecordExports, DestroyFreesArraysWhateverTheCountSays)
{
    // The leak checker of the sanitizer build fails this test if the arrays stay.
    AutoTuneDLL_FrequencyRespData* record = nullptr;
    ASSERT_EQ(AutoTuneDLL_CreateFrequencyRespData(&record, 5), 0);
    // The two arrays of five are still attached, so destroy has to go by the pointers and not by
    // the count.
    record->count = 0;
    AutoTuneDLL_DestroyFrequencyRespData(record);
}

TEST(RecordExports, CreateAndDestroyPlainRecords)
{
    AutoTuneDLL_CurrentLoopGains* current = nullptr;
    EXPECT_EQ(AutoTuneDLL_CreateCurrentLoopGains(nullptr), 2);
    ASSERT_EQ(AutoTuneDLL_CreateCurrentLoopGains(&current), 0);
    EXPECT_EQ(current->kp + current->kiFrequency, 0.0);
    // The rule about held pointers applies to records without arrays too; current still owns the
    // first record, which is destroyed next.
    EXPECT_EQ(AutoTuneDLL_CreateCurrentLoopGains(&current), 2);
    AutoTuneDLL_DestroyCurrentLoopGains(current);

    AutoTuneDLL_VelocityLoopGains* velocity = nullptr;
    AutoTuneDLL_PositionLoopGains* position = nullptr;
    AutoTuneDLL_CurrentLoopID* currentId = nullptr;
    AutoTuneDLL_VelocityLoopID* velocityId = nullptr;
    AutoTuneDLL_PositionLoopID* positionId = nullptr;
    EXPECT_EQ(AutoTuneDLL_CreateVelocityLoopGains(&velocity), 0);
    EXPECT_EQ(AutoTuneDLL_CreatePositionLoopGains(&position), 0);
    EXPECT_EQ(AutoTuneDLL_CreateCurrentLoopID(&currentId), 0);
    EXPECT_EQ(AutoTuneDLL_CreateVelocityLoopID(&velocityId), 0);
    EXPECT_EQ(AutoTuneDLL_CreatePositionLoopID(&positionId), 0);
    EXPECT_EQ(currentId->dampingTerm, 0.0);
    AutoTuneDLL_DestroyVelocityLoopGains(velocity);
    AutoTuneDLL_DestroyPositionLoopGains(position);
    AutoTuneDLL_DestroyCurrentLoopID(currentId);
    AutoTuneDLL_DestroyVelocityLoopID(velocityId);
    AutoTuneDLL_DestroyPositionLoopID(positionId);
    // Destroying null must do nothing here as well.
    AutoTuneDLL_DestroyVelocityLoopGains(nullptr);
    AutoTuneDLL_DestroyPositionLoopID(nullptr);
}

TEST(RecordExports, GetLastErrorChecksItsBuffer)
{
    // The buffer has no terminator, so it is checked by character and never read as a string.
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(AutoTuneDLL_GetLastError(nullptr, 4), 2);
    EXPECT_EQ(AutoTuneDLL_GetLastError(buffer, 0), 2);
    // Refusing a size of zero means writing nothing, not even a terminator.
    EXPECT_EQ(buffer[0], 'x');
}

}  // namespace
