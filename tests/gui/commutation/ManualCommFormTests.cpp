// Manual commutation on a simulated drive with a motor that runs in real time: the controller's
// ranges, what marks the form modified and what the Hall record becomes.

#include "gui/commutation/ManualCommutationController.h"
#include "model/devices/SimpleDevices.h"

#include "CommutationFormFixture.h"

#include <cmath>

namespace jov::setup::qor {
namespace {

namespace model = motion::drive::model;
using MCC = ManualCommutationController;

class ManualCommController : public guitest::MovingDriveForm {
protected:
    void SetUp() override
    {
        MovingDriveForm::SetUp();
        if (HasFatalFailure())
            return;
        EnterMotorData();
        controller = std::make_unique<MCC>(*formSession);
        ASSERT_TRUE(controller->initialize());
    }
    void TearDown() override
    {
        controller.reset();
        MovingDriveForm::TearDown();
    }
    QString Message()
    {
        QString text;
        controller->takeMessage(text);
        return text;
    }
    // The Hall angle of a state in whole degrees.
    double HallDegrees(int state)
    {
        return std::round(controller->FindHallCommutation()->GetHallAngle(state) * 180.0 / M_PI);
    }

    std::unique_ptr<MCC> controller;
};

TEST_F(ManualCommController, RefusesValuesOutsideTheirRangesAndMarksOnlyTheOffset)
{
    for (const int copy : {0, 1})
        Model(copy).GetElectrical().GetServoTiming().SetServoPeriod(50e-6);  // a 10 kHz velocity loop
    Model(0).GetStatus().currentIndication.peakLimit = 9.6;
    struct Case {
        const char* name;
        int id;
        double value;
        bool accepted;
    };
    // 360 / (32768 / 10000) / 10 rounds to 11 degrees a second.
    const Case cases[] = {
        {"a rate below the loop's minimum", MCC::kRate, 5, false},
        {"the slowest rate", MCC::kRate, 11, true},
        {"the fastest rate", MCC::kRate, 80, true},
        {"above it", MCC::kRate, 80.5, false},
        {"the peak current rounded up", MCC::kCurrent, 10, true},
        {"above it", MCC::kCurrent, 10.5, false},
        {"a negative current", MCC::kCurrent, -1, false},
        {"an offset beyond 59 degrees", MCC::kOffset, 60, false},
        {"below -59 degrees", MCC::kOffset, -59.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(controller->setDoubleParam(c.id, c.value), c.accepted && c.id == MCC::kOffset);
        EXPECT_EQ(Message().startsWith(QStringLiteral("Allowed range is")), !c.accepted);
        EXPECT_FALSE(controller->isModified());
    }
    double rate = 0;
    ASSERT_TRUE(controller->getDoubleParam(MCC::kRate, rate));
    EXPECT_DOUBLE_EQ(rate, 80);
    EXPECT_NEAR(Model(1).GetStatus().trace.GetSamplePeriod(), 1.0 / 80, 1e-6) << "one sample a degree";
    double current = 0;
    ASSERT_TRUE(controller->getDoubleParam(MCC::kCurrent, current));
    EXPECT_DOUBLE_EQ(current, 10);

    EXPECT_TRUE(controller->setDoubleParam(MCC::kOffset, 12.6));
    EXPECT_TRUE(controller->isModified());
    double offset = 0;
    ASSERT_TRUE(controller->getDoubleParam(MCC::kOffset, offset));
    EXPECT_DOUBLE_EQ(offset, 13);
}

TEST_F(ManualCommController, AHallSequenceKeepsTheOffsetFound)
{
    ASSERT_NE(controller->FindHallCommutation(), nullptr) << "the drive commutates on Halls";
    model::Device_Simple_CommutationSensor& halls = *controller->FindHallCommutation();
    ASSERT_TRUE(controller->setDoubleParam(MCC::kOffset, -20));
    ASSERT_TRUE(controller->setEnumParam(MCC::kSequence, 3));
    EXPECT_EQ(halls.GetSequence(), 3);
    for (int state = 1; state <= 6; ++state) {
        SCOPED_TRACE(state);
        double expected =
            std::fmod(model::electrical::PolePhaseCommutation::TableAngle(halls.GetMethod(), 3, state) - 20, 360.0);
        if (expected < 0)
            expected += 360;
        EXPECT_DOUBLE_EQ(HallDegrees(state), std::round(expected));
    }
    double offset = 0;
    ASSERT_TRUE(controller->getDoubleParam(MCC::kOffset, offset));
    EXPECT_DOUBLE_EQ(offset, -20);

    MCC::EnumEntries entries;
    ASSERT_TRUE(controller->getEnumEntries(MCC::kSequence, entries));
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[3].text, QStringLiteral("Sequence3 (ABC)"));
    ASSERT_TRUE(controller->getEnumEntries(MCC::kDirection, entries));
    EXPECT_EQ(entries.front().text, QStringLiteral("Standard"));
    EXPECT_EQ(entries.front().value, 1);

    // A custom Hall table has no offset to show.
    halls.SetMethod(model::electrical::PolePhaseCommutation::kCustom);
    EXPECT_FALSE(controller->getDoubleParam(MCC::kOffset, offset));
}

}  // namespace
}  // namespace jov::setup::qor
