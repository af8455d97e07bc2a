#include "transfer/MovingTransferHost.h"

#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "transfer/status/CurrentIndicationTransfer.h"
#include "config/units/PredefinedUnits.h"
#include "config/units/UnitIds.h"
#include "transfer/status/PositionIndicationTransfer.h"
#include "transfer/status/TemperatureIndicationTransfer.h"
#include "transfer/status/VoltageIndicationTransfer.h"
#include "transfer/status/VelocityIndicationTransfer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace jov::motion::drive::transfer::status {
namespace {

using testing::MovingTransferHost;

// Group transfers of the status part against a simulated drive; the order of the drive's writes
// tells whether a pair of bounds stays valid on the drive after each write.
class IndicationTest : public ::testing::Test {
protected:
    ~IndicationTest() override { model::ReleaseAllDriveModels(); }

    void Start(int protocolIndex)
    {
        model::ReleaseAllDriveModels();
        host = std::make_unique<MovingTransferHost>(protocolIndex);
        ASSERT_TRUE(host->opened);
        for (int copy : {0, 1}) {
            auto& board = Model(copy).GetElectrical().GetPowerBoard();
            board.ratedPeakCurrent = 20.0;
            board.ratedContinuousCurrent = 10.0;
        }
    }
    model::DriveModel& Model(int copy) { return *model::GetDriveModel(drive, copy); }
    // The sub-index through which the drive takes the parameter.
    drivesim::ObjectAddress AddressOf(int objectId, int parameterId)
    {
        config::CommandSet::Select select;
        EXPECT_TRUE(host->commandSet.GetParameterSelect(objectId, parameterId, select));
        return {static_cast<std::uint16_t>(select.index), static_cast<std::uint8_t>(select.subIndex)};
    }
    // Whether the drive took the first parameter's write before the second's.
    bool WrittenBefore(const std::vector<drivesim::ObjectAddress>& writes, drivesim::ObjectAddress first,
                       drivesim::ObjectAddress second)
    {
        const auto a = std::find(writes.begin(), writes.end(), first);
        const auto b = std::find(writes.begin(), writes.end(), second);
        return a != writes.end() && b != writes.end() && a < b;
    }

    DriveController* drive = reinterpret_cast<DriveController*>(0x5182);
    std::unique_ptr<MovingTransferHost> host;
};

TEST_F(IndicationTest, CurrentLimitsKeepPeakAboveContinuousOnTheDrive)
{
    ASSERT_NO_FATAL_FAILURE(Start(16));
    CurrentIndicationTransfer transfer(drive, host.get());
    ASSERT_TRUE(transfer.Exchange(true));
    transfer.FromCache(0);
    transfer.Sync();
    auto& reference = Model(0).GetStatus().currentIndication;
    auto& working = Model(1).GetStatus().currentIndication;

    // From a peak of 10 A and a continuous limit of 5 A.
    working.peakLimit = 10.0;
    working.continuousLimit = 5.0;
    ASSERT_TRUE(transfer.ToCache(true, true));
    EXPECT_DOUBLE_EQ(reference.peakLimit, 10.0);
    host->front.TakeWrites();

    // Raising the peak above the old continuous limit writes the peak first.
    working.peakLimit = 16.0;
    working.continuousLimit = 8.0;
    ASSERT_TRUE(transfer.ToCache(true, true));
    EXPECT_TRUE(WrittenBefore(host->front.TakeWrites(), AddressOf(3, 4), AddressOf(3, 6)));

    // Lowering it to or below the old continuous limit writes the continuous limit first.
    working.peakLimit = 8.0;
    working.continuousLimit = 4.0;
    ASSERT_TRUE(transfer.ToCache(true, true));
    EXPECT_TRUE(WrittenBefore(host->front.TakeWrites(), AddressOf(3, 6), AddressOf(3, 4)));
    // Held as the drive's signed 16-bit fraction of the rated peak current.
    EXPECT_NEAR(reference.continuousLimit, 4.0, 20.0 / 16384);

    // Times are whole milliseconds: 0.2495 s rounds half away from zero.
    working.peakHoldTime = 0.2495;
    ASSERT_TRUE(transfer.ToCache(false, true));
    unsigned short hold = 0;
    ASSERT_TRUE(host->editor.getValue<unsigned short>(3, 5, hold));
    EXPECT_EQ(hold, 250);
    EXPECT_DOUBLE_EQ(reference.peakHoldTime, 0.25);
    EXPECT_EQ(*host->failures, 0);
}

TEST_F(IndicationTest, CurrentLimitsFromIndex17UseTheLimitsObject)
{
    ASSERT_NO_FATAL_FAILURE(Start(42));
    CurrentIndicationTransfer transfer(drive, host.get());
    ASSERT_TRUE(host->editor.setValue<unsigned short>(11, 3, 500));
    transfer.FromCache(0);
    EXPECT_DOUBLE_EQ(Model(0).GetStatus().currentIndication.peakHoldTime, 0.5);
    transfer.Sync();

    auto& working = Model(1).GetStatus().currentIndication;
    working.peakLimit = 6.0;
    working.continuousLimit = 3.0;
    ASSERT_TRUE(transfer.ToCache(true, true));
    // The two currents travel together in one sub-index there.
    EXPECT_EQ(AddressOf(11, 1), AddressOf(11, 2));
    double peak = 0.0;
    ASSERT_TRUE(host->drive.Dictionary().WithEditor(
        [&](config::CacheEditor& editor) { return editor.getValue<double>(11, 1, peak); }));
    EXPECT_NEAR(peak * 20.0, 6.0, 20.0 / 16384);
    EXPECT_DOUBLE_EQ(transfer.GetScaleRatio(11, 1), 1.0);
    EXPECT_DOUBLE_EQ(transfer.GetScaleRatio(11, 3), 0.001);
    EXPECT_EQ(*host->failures, 0);
}

// The current bounds follow the drive's present current limit from index 8 on.
TEST_F(IndicationTest, CurrentClampsFollowTheCurrentStatus)
{
    struct Case {
        int protocolIndex;
        double present;
        double peakMax;
        double continuousMax;
    };
    for (const Case& c : {Case{7, 12.0, 20.0, 10.0}, Case{42, 0.0, 20.0, 10.0}, Case{42, 12.0, 12.0, 6.0}}) {
        SCOPED_TRACE(c.protocolIndex);
        ASSERT_NO_FATAL_FAILURE(Start(c.protocolIndex));
        CurrentIndicationTransfer transfer(drive, host.get());
        Model(0).GetControl().currentStatus.SetValue(14, c.present);
        const int object = c.protocolIndex >= 17 ? 11 : 3;
        double step = 0.0, min = -1.0, max = 0.0;
        transfer.GetScaledLimits(object, object == 11 ? 1 : 4, step, min, max);
        EXPECT_DOUBLE_EQ(min, 0.0);
        EXPECT_DOUBLE_EQ(max, c.peakMax);
        transfer.GetScaledLimits(object, object == 11 ? 2 : 6, step, min, max);
        EXPECT_DOUBLE_EQ(max, c.continuousMax);
        transfer.GetScaledLimits(object, object == 11 ? 3 : 5, step, min, max);
        EXPECT_DOUBLE_EQ(max, Model(0).GetElectrical().GetPowerBoard().GetPeakHoldTime());
    }
}

// Below index 20 each limit has a sub-index of its own (from 20 the pairs travel together).
TEST_F(IndicationTest, PositionLimitsKeepUpperAboveLowerOnTheDrive)
{
    ASSERT_NO_FATAL_FAILURE(Start(19));
    PositionIndicationTransfer transfer(drive, host.get());
    ASSERT_TRUE(host->editor.setValue<unsigned short>(60, 9, 0x10));
    transfer.FromCache(0);
    transfer.Sync();
    auto& working = Model(1).GetStatus().positionIndication;

    // Turning the limits on replaces the whole word.
    working.limitsControl = 1;
    working.upperMeasuredPositionLimit = 1000.0;
    working.lowerMeasuredPositionLimit = -1000.0;
    ASSERT_TRUE(transfer.ToCache(true, true));
    unsigned short control = 0;
    ASSERT_TRUE(host->editor.getValue<unsigned short>(60, 9, control));
    EXPECT_EQ(control, 3);
    host->front.TakeWrites();

    // Lowering both below the old lower limit writes the lower one first.
    working.upperMeasuredPositionLimit = -2000.0;
    working.lowerMeasuredPositionLimit = -3000.0;
    ASSERT_TRUE(transfer.ToCache(true, true));
    EXPECT_TRUE(WrittenBefore(host->front.TakeWrites(), AddressOf(60, 3), AddressOf(60, 2)));

    // Raising the upper limit writes it first.
    working.upperMeasuredPositionLimit = 5000.0;
    working.lowerMeasuredPositionLimit = 0.0;
    ASSERT_TRUE(transfer.ToCache(true, true));
    EXPECT_TRUE(WrittenBefore(host->front.TakeWrites(), AddressOf(60, 2), AddressOf(60, 3)));
    EXPECT_DOUBLE_EQ(Model(0).GetStatus().positionIndication.upperMeasuredPositionLimit, 5000.0);

    double step = 0.0, min = -1.0, max = 0.0;
    for (int window : {4, 5, 6}) {
        transfer.GetScaledLimits(60, window, step, min, max);
        EXPECT_DOUBLE_EQ(min, 0.0) << window;
    }
    EXPECT_EQ(*host->failures, 0);
}

TEST_F(IndicationTest, VelocityOverSpeedIsClampedToTheDrivesRange)
{
    ASSERT_NO_FATAL_FAILURE(Start(42));
    VelocityIndicationTransfer transfer(drive, host.get());
    ASSERT_TRUE(transfer.Exchange(true));
    transfer.FromCache(0);
    transfer.Sync();
    Model(1).GetStatus().velocityIndication.overSpeedLimit = 3e8;
    Model(1).GetStatus().velocityIndication.positiveVelocityLimit = 1000.0;
    ASSERT_TRUE(transfer.ToCache(false, true));
    unsigned int overSpeed = 0;
    ASSERT_TRUE(host->editor.getValue<unsigned int>(180, 3, overSpeed));
    EXPECT_EQ(overSpeed, 268435456u);
    EXPECT_EQ(*host->failures, 0);
}

TEST_F(IndicationTest, VelocityWindowsAreRewrittenWithTheirObjects)
{
    ASSERT_NO_FATAL_FAILURE(Start(18));
    VelocityIndicationTransfer transfer(drive, host.get());
    transfer.FromCache(0);
    transfer.Sync();
    host->front.TakeWrites();
    Model(1).GetStatus().velocityIndication.zeroSpeedWindow = 20.0;
    ASSERT_TRUE(transfer.ToCache(false, true));
    const auto writes = host->front.TakeWrites();
    for (auto address : {AddressOf(170, 0), AddressOf(171, 0), AddressOf(51, 0)})
        EXPECT_NE(std::find(writes.begin(), writes.end(), address), writes.end()) << address.index;
    EXPECT_TRUE(WrittenBefore(writes, AddressOf(170, 0), AddressOf(171, 0)));
    unsigned short window = 0;
    ASSERT_TRUE(host->editor.getValue<unsigned short>(171, 0, window));
    EXPECT_EQ(window, 20);

    double step = 0.0, min = 0.0, max = 1.0;
    transfer.GetScaledLimits(51, 5, step, min, max);
    EXPECT_DOUBLE_EQ(max, 0.0);
    EXPECT_EQ(*host->failures, 0);
}

// A drive whose version keeps no nominal voltage, and that has no record of it, gets the middle of
// its board's limits; a change of the external shunt alone writes the shunt's parameters and
// sends the object.
TEST_F(IndicationTest, VoltageNominalDefaultAndShuntChange)
{
    ASSERT_NO_FATAL_FAILURE(Start(16));
    for (int copy : {0, 1}) {
        auto& board = Model(copy).GetElectrical().GetPowerBoard();
        board.hardwareUnderVoltage = 10.0;
        board.hardwareOverVoltage = 90.0;
        board.perUnitVoltage = 100.0;
        board.SetShuntType(model::electrical::ShuntType::External);
    }
    VoltageIndicationTransfer transfer(drive, host.get());
    ASSERT_TRUE(transfer.Exchange(true));
    transfer.FromCache(0);
    transfer.Sync();
    EXPECT_DOUBLE_EQ(Model(0).GetStatus().voltageIndication.nominalBusVoltage, 50.0);
    double step = 0.0, min = 0.0, max = 0.0;
    ASSERT_TRUE(transfer.GetRange(VoltageIndicationTransfer::kNominalVoltageValue, 0, step, min, max));
    EXPECT_DOUBLE_EQ(step, 0.1);
    EXPECT_DOUBLE_EQ(min, 10.0);
    EXPECT_DOUBLE_EQ(max, 90.0);
    EXPECT_FALSE(transfer.GetRange(1077, 0, step, min, max));

    host->front.TakeWrites();
    Model(1).GetElectrical().GetPowerBoard().GetExternalShunt()->power = 120.0;
    Model(1).GetElectrical().GetPowerBoard().GetExternalShunt()->inductance = 150e-6;
    ASSERT_TRUE(transfer.ToCache(false, true));
    unsigned short word = 0;
    ASSERT_TRUE(host->editor.getValue<unsigned short>(26, 5, word));
    EXPECT_EQ(word, 120);
    ASSERT_TRUE(host->editor.getValue<unsigned short>(26, 6, word));
    EXPECT_EQ(word, 150);
    const auto writes = host->front.TakeWrites();
    EXPECT_NE(std::find(writes.begin(), writes.end(), AddressOf(26, 5)), writes.end());
    EXPECT_EQ(*host->failures, 0);

    // Without an external shunt its display value is 0.
    Model(1).GetElectrical().GetPowerBoard().SetShuntType(model::electrical::ShuntType::None);
    EXPECT_DOUBLE_EQ(transfer.GetDisplayValue(26, 5, 1.0), 0.0);
}

// The nominal voltage: volts in the set-up data below index 15, per unit of the board's voltage in
// the current loop's object from 17 (object 178 from 22), and always in the group's record, which is
// all a drive of index 15 or 16 has; a stored value reloads from the record.
TEST_F(IndicationTest, VoltageNominalByVersionAndRecord)
{
    struct Case {
        int version;
        int objectId;  // 0: none
        bool perUnit;
    };
    for (const Case& c : {Case{13, 36, false}, Case{16, 0, false}, Case{20, 3, true}, Case{42, 178, true}}) {
        SCOPED_TRACE(c.version);
        ASSERT_NO_FATAL_FAILURE(Start(c.version));
        for (int copy : {0, 1}) {
            auto& board = Model(copy).GetElectrical().GetPowerBoard();
            board.hardwareUnderVoltage = 10.0;
            board.hardwareOverVoltage = 90.0;
            board.perUnitVoltage = 100.0;
        }
        if (c.objectId != 0) {
            ASSERT_TRUE(c.perUnit ? host->editor.setValue<double>(c.objectId, 0, 0.48)
                                  : host->editor.setValue<float>(c.objectId, 0, 48.0f));
        }
        VoltageIndicationTransfer transfer(drive, host.get());
        transfer.FromCache(0);
        transfer.Sync();
        EXPECT_NEAR(Model(0).GetStatus().voltageIndication.nominalBusVoltage, c.objectId != 0 ? 48.0 : 50.0,
                    0.01);  // 2^-14 per unit

        Model(1).GetStatus().voltageIndication.nominalBusVoltage = 60.0;
        ASSERT_TRUE(transfer.ToCache(false, true));
        if (c.objectId != 0) {
            double onDrive = 0.0;
            ASSERT_TRUE(host->drive.Dictionary().WithEditor([&](config::CacheEditor& editor) {
                float volts = 0.0f;
                const bool read = c.perUnit ? editor.getValue<double>(c.objectId, 0, onDrive)
                                            : editor.getValue<float>(c.objectId, 0, volts);
                onDrive = c.perUnit ? onDrive * 100.0 : volts;
                return read;
            }));
            EXPECT_NEAR(onDrive, 60.0, 0.01);
        }
        // Reloaded from the record where the drive keeps it nowhere else.
        Model(0).GetStatus().voltageIndication.nominalBusVoltage = 0.0;
        transfer.FromCache(0);
        EXPECT_NEAR(Model(0).GetStatus().voltageIndication.nominalBusVoltage, 60.0, 0.01);
        EXPECT_EQ(*host->failures, 0);
    }
}

TEST(TemperatureWordTest, TimeConstantInTenthsAboveATenth)
{
    EXPECT_EQ(TemperatureIndicationTransfer::TimeConstantWord(2.5), 24);
    EXPECT_DOUBLE_EQ(TemperatureIndicationTransfer::TimeConstantOf(24), 2.5);
    EXPECT_EQ(TemperatureIndicationTransfer::TimeConstantWord(3600.0), 35999);
    EXPECT_EQ(TemperatureIndicationTransfer::TimeConstantWord(0.0), 0);
}

// From index 23 the resume level follows from the disable level and the hysteresis; levels are
// held in single precision.
TEST_F(IndicationTest, TemperatureResumeLevelFollowsTheHysteresis)
{
    ASSERT_NO_FATAL_FAILURE(Start(42));
    TemperatureIndicationTransfer transfer(drive, host.get());
    ASSERT_TRUE(host->editor.setValue<double>(185, 4, 80.0));
    ASSERT_TRUE(host->editor.setValue<double>(185, 5, 65.3));
    ASSERT_TRUE(host->editor.setValue<double>(185, 6, 0.1));
    transfer.FromCache(0);
    const auto& settings = Model(0).GetStatus().temperatureIndication;
    // The drive's hysteresis has 16 fraction bits: 0.1 is held as 0.09999.
    EXPECT_NEAR(settings.GetEnableLevel(), 72.0, 1e-3);
    EXPECT_DOUBLE_EQ(settings.GetRegulatorEnableLevel(),
                     static_cast<double>(static_cast<float>(std::ldexp(std::round(65.3 * 65536), -16))));

    // The enable level's bound follows the disable level, and the board unless a thermistor decides.
    transfer.Sync();
    auto& working = Model(1).GetStatus().temperatureIndication;
    working.SetDisableLevel(100.0);
    working.SetThermistorConfigurationOption(1);
    Model(0).GetElectrical().GetPowerBoard().driveEnableTemperature = 85.0;
    double step = 0.0, min = 0.0, max = 0.0;
    transfer.GetScaledLimits(185, 5, step, min, max);
    EXPECT_DOUBLE_EQ(max, 90.0);
    working.SetThermistorConfigurationOption(2);
    transfer.GetScaledLimits(185, 5, step, min, max);
    EXPECT_DOUBLE_EQ(max, 85.0);
}

// The drive works in degrees Celsius, the model in the user's unit: a level survives a store and
// a reload unchanged, and display shows it as the model holds it.
TEST_F(IndicationTest, TemperatureUnitsAgreeOnLoadStoreAndDisplay)
{
    ASSERT_NO_FATAL_FAILURE(Start(42));
    for (int copy : {0, 1})
        Model(copy).GetApplication().workingUnits.SetTemperatureUnit(
            config::PredefinedUnits::Get(config::UnitIds::DegreeFahrenheit));
    TemperatureIndicationTransfer transfer(drive, host.get());
    ASSERT_TRUE(transfer.Exchange(true));
    transfer.FromCache(0);
    transfer.Sync();
    Model(1).GetStatus().temperatureIndication.SetDisableLevel(176.0);  // 80 degrees Celsius
    ASSERT_TRUE(transfer.ToCache(false, true));

    double celsius = 0.0;
    ASSERT_TRUE(host->drive.Dictionary().WithEditor(
        [&](config::CacheEditor& editor) { return editor.getValue<double>(185, 4, celsius); }));
    EXPECT_NEAR(celsius, 80.0, 1e-4);
    EXPECT_NEAR(Model(0).GetStatus().temperatureIndication.GetDisableLevel(), 176.0, 1e-3);

    transfer.FromCache(0);
    EXPECT_NEAR(Model(0).GetStatus().temperatureIndication.GetDisableLevel(), 176.0, 1e-3);
    EXPECT_NEAR(transfer.GetDisplayValue(185, 4, 1.0), 176.0, 1e-3);
    double step = 0.0, min = 0.0, max = 0.0;
    transfer.GetScaledLimits(185, 4, step, min, max);
    EXPECT_GT(max, 1000.0);  // the degrees Celsius range of the format, in degrees Fahrenheit
    EXPECT_EQ(*host->failures, 0);
}

// Below index 23 the sensor's levels stay at or below the motor's maximum temperature, in the
// motor's own unit there and in the user's unit here; a motor that names none sets no bound.
TEST_F(IndicationTest, TemperatureLevelsCappedByTheMotor)
{
    ASSERT_NO_FATAL_FAILURE(Start(20));
    TemperatureIndicationTransfer transfer(drive, host.get());
    auto& motor = Model(0).GetElectrical().GetMotor();
    double step = 0.0, min = 0.0, max = 0.0;
    transfer.GetScaledLimits(27, 0, step, min, max);
    EXPECT_GT(max, 1000.0);

    motor.fourthValue = 176.0;
    motor.SetConstantUnit2(&config::PredefinedUnits::Get(config::UnitIds::DegreeFahrenheit));
    for (const int parameter : {0, 1}) {
        transfer.GetScaledLimits(27, parameter, step, min, max);
        EXPECT_NEAR(max, 80.0, 1e-9);
        EXPECT_DOUBLE_EQ(min, -273.0);
    }
    for (int copy : {0, 1})
        Model(copy).GetApplication().workingUnits.SetTemperatureUnit(
            config::PredefinedUnits::Get(config::UnitIds::DegreeFahrenheit));
    transfer.GetScaledLimits(27, 0, step, min, max);
    EXPECT_NEAR(max, 176.0, 1e-9);
    transfer.GetScaledLimits(27, 2, step, min, max);
    EXPECT_DOUBLE_EQ(max, 5000.0);
}

// A new disable level at or below the old enable level writes the enable level first.
TEST_F(IndicationTest, TemperatureLevelsKeepTheirOrderOnTheDrive)
{
    ASSERT_NO_FATAL_FAILURE(Start(9));
    TemperatureIndicationTransfer transfer(drive, host.get());
    ASSERT_TRUE(host->editor.setValue<double>(27, 0, 90.0));
    ASSERT_TRUE(host->editor.setValue<double>(27, 1, 70.0));
    transfer.FromCache(0);
    transfer.Sync();
    auto& working = Model(1).GetStatus().temperatureIndication;

    working.SetDisableLevel(60.0);
    working.SetEnableLevel(50.0);
    ASSERT_TRUE(transfer.ToCache(true, true));
    EXPECT_TRUE(WrittenBefore(host->front.TakeWrites(), AddressOf(27, 1), AddressOf(27, 0)));

    working.SetDisableLevel(95.0);
    working.SetEnableLevel(85.0);
    ASSERT_TRUE(transfer.ToCache(true, true));
    EXPECT_TRUE(WrittenBefore(host->front.TakeWrites(), AddressOf(27, 0), AddressOf(27, 1)));
    EXPECT_EQ(*host->failures, 0);
}

}  // namespace
}  // namespace jov::motion::drive::transfer::status
