#include "drivesim/motion/CommutationFeedbackSettings.h"

#include "config/cache/CacheEditor.h"
#include "config/commutation/IncCommutationConfigs.h"
#include "drivesim/CatalogueDictionary.h"
#include "drivesim/FactoryValues.h"
#include "drivesim/FileTransferStore.h"
#include "drivesim/motion/FeedbackParameters.h"
#include "drivesim/motion/MotorParameters.h"
#include "drivesim/motion/SerialEncoderFeedback.h"
#include "storage/StorageCacheForms.h"
#include "storage/StorageRecords.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace jov::motion::drivesim {

namespace {

constexpr int kFirstEncoder = 124;
// Parameters of the encoder's record.
constexpr int kEncoderCounts = 1;
constexpr std::uint32_t kAllHallStates = 0x7E;  // states 1 to 6
// The incremental encoder on port 0 as the commutation and loop feedback source codes name it.
constexpr unsigned short kEncoderPort0Commutates = 8;
constexpr unsigned short kEncoderPort0Velocity = 4;
constexpr unsigned short kEncoderPort0Position = 7;
constexpr unsigned short kPositionAroundVelocity = 4;

}  // namespace

void WriteCommutationFeedback(CatalogueDictionary& dictionary, const SimulationSettings& settings)
{
    if (settings.motor.kind != MotorKind::Brushless)
        return;
    if (settings.hardware.serialEncoder != 0) {
        WriteSerialEncoderFeedback(dictionary, settings);
        return;
    }
    drive::config::SineIncCommutationConfig commutation(kFirstEncoder);
    commutation.SetHallStateMask(kAllHallStates);
    // The first source select stays 0: set, it would make the Halls the velocity feedback.
    dictionary.WithEditor([&](drive::config::CacheEditor& editor) {
        // Only what the version has: a look first, which fails quietly.
        unsigned short code = 0;
        if (editor.getValue<unsigned short>(kDriveControl, kCommutationSourceCode, code))
            editor.setValue<unsigned short>(kDriveControl, kCommutationSourceCode, kEncoderPort0Commutates);
        std::uint32_t word = 0;
        if (editor.getValue<std::uint32_t>(kFirstEncoder, 0, word))
            editor.setValue<std::uint32_t>(kFirstEncoder, 0, commutation.Encode());
        // The motor the drive is set up for, as its encoder's record holds it: the counts a
        // revolution, the pole pairs and the winding.
        std::uint32_t counts = 0;
        if (editor.getValue<std::uint32_t>(kFirstEncoder, kEncoderCounts, counts))
            editor.setValue<std::uint32_t>(kFirstEncoder, kEncoderCounts,
                                           static_cast<std::uint32_t>(4 * settings.hardware.encoderLines));
        double pairs = 0;
        if (editor.getValue<double>(kFirstEncoder, kPolePairs, pairs))
            editor.setValue<double>(kFirstEncoder, kPolePairs, settings.motor.polePairs);
        float winding = 0;
        if (editor.getValue<float>(kFirstEncoder, kResistance, winding) &&
            editor.getValue<float>(kFirstEncoder, kInductance, winding)) {
            editor.setValue<float>(kFirstEncoder, kResistance, static_cast<float>(settings.motor.resistance));
            editor.setValue<float>(kFirstEncoder, kInductance, static_cast<float>(settings.motor.inductanceQ));
        }
        return true;
    });
}

namespace {

// The incremental encoder on port 0 as the velocity and position feedback of both
// configurations, where none is assigned.
void AssignEncoderLoopFeedback(drive::config::CacheEditor& editor)
{
    const auto assign = [&editor](int parameter, unsigned short code) {
        unsigned short present = 1;
        if (editor.getValue<unsigned short>(kControlObject, parameter, present) && present == 0)
            editor.setValue<unsigned short>(kControlObject, parameter, code);
    };
    for (const int parameter : kVelocityFeedbackCodes)
        assign(parameter, kEncoderPort0Velocity);
    for (const int parameter : kPositionFeedbackCodes)
        assign(parameter, kEncoderPort0Position);
}

// Sets a kind's 3-bit port code in a capability word unless the word already gives one.
std::uint64_t WithPortCode(std::uint64_t word, int kind, std::uint64_t code)
{
    const int shift = 1 + 3 * kind;
    return (word >> shift & 7u) != 0 ? word : word | code << shift;
}

}  // namespace

std::uint64_t IncrementalEncoderCapabilities(std::uint64_t word, const SimulationSettings& settings)
{
    if (settings.hardware.serialEncoder != 0)
        return word;
    constexpr int kHallsKind = 0;
    constexpr int kIncrementalKind = 1;
    constexpr std::uint64_t kFirstPortOnly = 1;
    word = WithPortCode(word, kIncrementalKind, kFirstPortOnly);
    if (settings.motor.kind == MotorKind::Brushless)
        word = WithPortCode(word, kHallsKind, kFirstPortOnly);
    return word;
}

void WriteEncoderLoopFeedback(CatalogueDictionary& dictionary, const SimulationSettings& settings)
{
    if (settings.hardware.serialEncoder != 0)
        return;
    dictionary.WithEditor([](drive::config::CacheEditor& editor) {
        AssignEncoderLoopFeedback(editor);
        return true;
    });
}

void WriteMotorRecords(FileTransferStore& files, int protocolIndex, const SimulationSettings& settings)
{
    namespace ft = host::FileTransfer;
    constexpr int kFirstUserRecordIndex = 15;
    // Motor types of the records: 0 brushless, 2 brushed.
    const std::uint16_t type = settings.motor.kind == MotorKind::Brushless ? 0 : 2;
    const double peak = settings.hardware.currentScale;
    const double continuous = peak / 2.0;
    const double speed = NoLoadSpeedRpm(settings);
    const double ke = BackEmfVoltsPerKrpm(settings);
    const double kt = settings.motor.torqueConstant;
    if (protocolIndex >= ft::kFirstVer2ProtocolIndex) {
        ft::QORSharedStorage_DataStruct record;
        record.MotorManufacturer.SetUtf8(kSimulatedMotorMaker);
        record.MotorModel.SetUtf8(settings.motorName);
        ft::SerializableBlock_Motor& motor = record.Motor;
        motor.MotorType = type;
        motor.MotorPeakCurrent.SetValue(static_cast<float>(peak));
        motor.MotorContinuousCurrent.SetValue(static_cast<float>(continuous));
        motor.MotorMaxSpeed.SetValue(static_cast<float>(speed));
        motor.MotorMaxTemp.SetValue(static_cast<float>(kSimulatedMotorMaxTemperature));
        motor.MotorKe.SetValue(static_cast<float>(ke));
        motor.MotorKt.SetValue(static_cast<float>(kt));
        motor.MotorRatedVoltage.SetValue(static_cast<float>(settings.hardware.busVoltage));
        files.SetFile(FileTransferStore::kSharedDataFile, ft::WriteSharedRecordFile(record));
    } else if (protocolIndex >= kFirstUserRecordIndex) {
        ft::QORDataStorage_User_DataStruct record;
        ft::SetText32(record.MotorManufacturer, kSimulatedMotorMaker);
        ft::SetText32(record.MotorModel, settings.motorName);
        record.MotorKe = ke;
        record.MotorKt = kt;
        record.MotorPeakCurrent = peak;
        record.MotorContinuousCurrent = continuous;
        record.MotorMaxSpeed = speed;
        record.MaxMotorTemp = kSimulatedMotorMaxTemperature;
        record.MotorRatedVoltage = settings.hardware.busVoltage;
        files.SetFile(FileTransferStore::kConfigurationFile, ft::WriteUserRecordFile(record));
    }
}

void WritePositionLoopConfiguration(CatalogueDictionary& dictionary)
{
    dictionary.WithEditor([&](drive::config::CacheEditor& editor) {
        editor.setField<unsigned short>(kControlObject, kModeWordParameters[0], kOperatingModeField,
                                        kPositionAroundVelocity);
        AssignEncoderLoopFeedback(editor);
        return true;
    });
}

void WritePowerBoardRating(CatalogueDictionary& dictionary, const SimulationSettings& settings)
{
    constexpr int kPowerBoard = 25;
    const DriveHardware& hardware = settings.hardware;
    // Amperes and volts in the board's tenths.
    const auto tenthsOf = [](double value) {
        return static_cast<std::uint16_t>(std::lround(std::clamp(value * 10, 0.0, 65535.0)));
    };
    // The rated peak current: parameter 11 in the early layout, 57 from the later one.
    const std::uint16_t tenths = tenthsOf(hardware.currentScale);
    const std::uint16_t perUnitTenths = tenthsOf(hardware.busVoltageScale);
    // The bus voltages the board is built for: its rating, and the hardware's under- and
    // over-voltage trips. The host offers nominal bus voltages between the two.
    const std::uint16_t ratedTenths = tenthsOf(hardware.busVoltage);
    const std::uint16_t underTenths = tenthsOf(hardware.UnderVoltageTrip());
    const std::uint16_t overTenths = tenthsOf(hardware.OverVoltageTrip());
    const std::uint16_t overCurrentTenths = tenthsOf(hardware.currentScale * hardware.overCurrentLevel);
    // The switching periods in 100 ns: the drive switches at its current-loop rate by default and
    // takes selections up to four times that.
    const auto periodSteps =
        static_cast<std::uint16_t>(std::lround(std::clamp(1e7 / hardware.currentLoopRate, 1.0, 65535.0)));
    const auto shortestSteps = static_cast<std::uint16_t>(std::max(1, periodSteps / 4));
    dictionary.WithEditor([&](drive::config::CacheEditor& editor) {
        const auto write = [&editor](std::initializer_list<int> parameters, std::uint16_t value) {
            for (const int parameter : parameters) {
                std::uint16_t present = 0;
                if (editor.getValue<std::uint16_t>(kPowerBoard, parameter, present))
                    editor.setValue<std::uint16_t>(kPowerBoard, parameter, value);
            }
        };
        write({11, 57}, tenths);
        // The continuous rating, half the peak as on a servo drive's power stage: parameter 12
        // early, 58 later. (Without one a host caps every continuous current at 0 A.)
        write({12, 58}, static_cast<std::uint16_t>(tenths / 2));
        // The bus voltage that reads as one per unit (the measurement's full
        // scale), in tenths of a volt: parameter 45 early, 55 later.
        write({45, 55}, perUnitTenths);
        // Rated, under- and over-voltage: parameters 6 to 8 early, 52 to 54 later.
        write({6, 52}, ratedTenths);
        write({7, 53}, underTenths);
        write({8, 54}, overTenths);
        write({15, 59}, overCurrentTenths);
        // The later layout's longest, shortest, nominal and default PWM periods.
        write({65, 67, 68}, periodSteps);
        write({66}, shortestSteps);
        // The early layout reports the default PWM frequency in kHz.
        double kilohertz = 0;
        if (editor.getValue<double>(kPowerBoard, 35, kilohertz))
            editor.setValue<double>(kPowerBoard, 35, hardware.currentLoopRate / 1000.0);
        return true;
    });
}

}  // namespace jov::motion::drivesim
