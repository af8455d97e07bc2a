#include "drivesim/motion/CommutationFeedbackSettings.h"

#include "config/cache/CacheEditor.h"
#include "config/commutation/IncCommutationConfigs.h"
#include "drivesim/CatalogueDictionary.h"
#include "drivesim/FactoryValues.h"
#include "drivesim/motion/MotorParameters.h"
#include "drivesim/motion/SerialEncoderFeedback.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace jov::motion::drivesim {

namespace {

constexpr int kDriveControl = 47;
constexpr int kCommutationSourceCode = 32;
constexpr unsigned short kEncoderPort0Commutates = 8;
constexpr int kFirstEncoder = 124;
// Parameters of the encoder's record.
constexpr int kEncoderCounts = 1;
constexpr int kPolePairs = 2;
constexpr int kResistance = 3;
constexpr int kInductance = 4;
constexpr std::uint32_t kAllHallStates = 0x7E;  // states 1 to 6
constexpr std::uint32_t kHallsSelected = 1;
// The loop feedback source codes of both configurations (velocity, then position), and the codes
// of the incremental encoder on port 0.
constexpr int kVelocityFeedbackCodes[] = {5, 6};
constexpr int kPositionFeedbackCodes[] = {7, 8};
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
    commutation.SetSourceSelect1(kHallsSelected);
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

void WritePositionLoopConfiguration(CatalogueDictionary& dictionary)
{
    dictionary.WithEditor([&](drive::config::CacheEditor& editor) {
        editor.setField<unsigned short>(kControlObject, kModeWordParameters[0], kOperatingModeField,
                                        kPositionAroundVelocity);
        const auto assign = [&editor](int parameter, unsigned short code) {
            unsigned short present = 1;
            if (editor.getValue<unsigned short>(kControlObject, parameter, present) && present == 0)
                editor.setValue<unsigned short>(kControlObject, parameter, code);
        };
        for (const int parameter : kVelocityFeedbackCodes)
            assign(parameter, kEncoderPort0Velocity);
        for (const int parameter : kPositionFeedbackCodes)
            assign(parameter, kEncoderPort0Position);
        return true;
    });
}

void WritePowerBoardRating(CatalogueDictionary& dictionary, const SimulationSettings& settings)
{
    constexpr int kPowerBoard = 25;
    // The rated peak current in tenths of an ampere: parameter 11 in the
    // early layout, 57 from the later one.
    const auto tenths =
        static_cast<std::uint16_t>(std::lround(std::clamp(settings.hardware.currentScale * 10, 0.0, 65535.0)));
    const auto perUnitTenths =
        static_cast<std::uint16_t>(std::lround(std::clamp(settings.hardware.busVoltageScale * 10, 0.0, 65535.0)));
    dictionary.WithEditor([&](drive::config::CacheEditor& editor) {
        for (const int parameter : {11, 57}) {
            std::uint16_t present = 0;
            if (editor.getValue<std::uint16_t>(kPowerBoard, parameter, present))
                editor.setValue<std::uint16_t>(kPowerBoard, parameter, tenths);
        }
        // The continuous rating, half the peak as on a servo drive's power stage: parameter 12
        // early, 58 later. (Without one a host caps every continuous current at 0 A.)
        for (const int parameter : {12, 58}) {
            std::uint16_t present = 0;
            if (editor.getValue<std::uint16_t>(kPowerBoard, parameter, present))
                editor.setValue<std::uint16_t>(kPowerBoard, parameter, static_cast<std::uint16_t>(tenths / 2));
        }
        // The bus voltage that reads as one per unit (the measurement's full
        // scale), in tenths of a volt: parameter 45 early, 55 later.
        for (const int parameter : {45, 55}) {
            std::uint16_t present = 0;
            if (editor.getValue<std::uint16_t>(kPowerBoard, parameter, present))
                editor.setValue<std::uint16_t>(kPowerBoard, parameter, perUnitTenths);
        }
        return true;
    });
}

}  // namespace jov::motion::drivesim
