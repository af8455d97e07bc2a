/*
 * Checks the default values written for configuration object 150 and the object's parameter layout
 * around protocol indexes 15 and 22. The tests of the defaults build a drive at one index, write
 * the defaults through its editor and read them back by parameter id, while a reporter collects
 * the writes that failed. The drive and the writer have to be given the same index, since it
 * decides which parameters exist.
 */
#include "config/commutation/MotorFeedbackObjects.h"
#include "config/objects/AnalogInput_MotorFeedback_Config.h"

#include "config/ConfigTestSupport.h"
#include "config/objects/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace jov::motion::drive::config::test {
namespace {

using testing_support::RecordingReporter;
using testing_support::TestDrive;

class AnalogInputMotorFeedbackDefaults : public testing::Test {
protected:
    const config::AnalogInput_MotorFeedback_Config object;
    RecordingReporter reporter;

    // A failed read adds a test failure naming the parameter and returns zero. EXPECT is needed
    // here because ASSERT cannot be used in a function that returns a value.
    template <class T>
    T Value(TestDrive& drive, int parameterId)
    {
        T value{};
        EXPECT_TRUE(drive.editor.getValue(150, parameterId, value)) << parameterId;
        return value;
    }
};

TEST_F(AnalogInputMotorFeedbackDefaults, WrittenInTheirFormsFromIndex15)
{
    TestDrive drive({&object}, 21, kApplication, &reporter);
    WriteAnalogInputMotorFeedbackDefaults(21, drive.editor);
    // Every default passes its parameter's check; parameter 14 is not tried before index 22.
    EXPECT_TRUE(reporter.reports.empty());
    EXPECT_EQ(Value<std::uint32_t>(drive, 0), 1224u);
    EXPECT_EQ(Value<std::int32_t>(drive, 1), 32768);
    EXPECT_EQ(Value<double>(drive, 2), 4.0);
    EXPECT_EQ(Value<double>(drive, 3), 0.5);
    // 0.007507 has no exact binary form, so it is compared within 2^-14 (about 0.00006); the other
    // doubles are multiples of 0.5 and are compared exactly.
    EXPECT_NEAR(Value<double>(drive, 4), 0.007507, 1.0 / (1 << 14));
    EXPECT_EQ(Value<double>(drive, 8), 0.5);
    EXPECT_EQ(Value<double>(drive, 9), -0.5);
    EXPECT_EQ(Value<std::int32_t>(drive, 12), 2147483647);
    EXPECT_EQ(Value<double>(drive, 13), 0.0);

    TestDrive later({&object}, 22, kApplication, &reporter);
    WriteAnalogInputMotorFeedbackDefaults(22, later.editor);
    EXPECT_TRUE(reporter.reports.empty());
    EXPECT_EQ(Value<double>(later, 14), 1.0);
}

TEST_F(AnalogInputMotorFeedbackDefaults, NothingBeforeIndex15AndReportsWhereTheObjectIsMissing)
{
    TestDrive early({&object}, 14, kApplication, &reporter);
    WriteAnalogInputMotorFeedbackDefaults(14, early.editor);
    EXPECT_TRUE(reporter.reports.empty());

    // The catalogue has no prototype of object 150: every write fails, is reported, and the writes
    // after it still run.
    const testing_support::DebugCapture debug;
    TestDrive drive({}, 22, kApplication, &reporter);
    WriteAnalogInputMotorFeedbackDefaults(22, drive.editor);
    // The drive at index 14 left nothing in the shared reporter, so all 15 reports come from here:
    // one for each of parameters 0 to 14.
    EXPECT_EQ(reporter.reports.size(), 15u);
}

TEST_F(AnalogInputMotorFeedbackDefaults, ObjectLayout)
{
    EXPECT_TRUE(OfferedParameterIds(object, 14).empty());
    EXPECT_EQ(OfferedParameterIds(object, 21), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(OfferedParameterIds(object, 22).back(), 14);
    EXPECT_EQ(object.GetIndex(), -1);
    EXPECT_FALSE(object.IsStored());
    EXPECT_EQ(WordOffset(object, 11, 22), 13);
    EXPECT_EQ(FindParameter(object, 9, 22)->GetGroupKey(), 1);
    EXPECT_EQ(FindParameter(object, 12, 22)->GetGroupKey(), 2);
}

}  // namespace
}  // namespace jov::motion::drive::config::test
