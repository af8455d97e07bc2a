#include "drivesim/motion/SerialEncoderFeedback.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigVersion.h"
#include "config/commutation/SerialCommutationConfigs.h"
#include "config/objects/SerialEncoderConfig.h"
#include "drivesim/CatalogueDictionary.h"
#include "drivesim/motion/FeedbackParameters.h"
#include "drivesim/motion/MotorParameters.h"

#include <algorithm>
#include <cmath>

namespace jov::motion::drivesim {

namespace {

using SerialEncoderConfig = drive::config::config::SerialEncoderConfig;

// The serial encoder on port 0 as the feedback source codes name it.
constexpr unsigned short kSerialVelocity = 33;
constexpr unsigned short kSerialPosition = 31;
constexpr unsigned short kSerialCommutates = 32;

constexpr int kCommutationWord = 0;
constexpr int kCountsPerTurn = 1;
constexpr int kNullTorqueAngle = 5;  // 1/65536 of an electrical turn
// The turns the encoder reports beside its position within a turn, as far as the layout's
// total resolution (5 bits) holds them.
constexpr int kMultiTurnBits = 12;
constexpr int kMostTotalBits = 31;
// The capability word's 3-bit device counts start at bit 1; serial kinds follow the Halls (0)
// and the incremental encoder (1), in the order of the interfaces.
constexpr int kFirstSerialKind = 2;

// Writes a value only where the version has the parameter: a look first, which fails quietly.
template <typename T>
void SetIfPresent(drive::config::CacheEditor& editor, int object, int parameter, T value)
{
    T present{};
    if (editor.getValue<T>(object, parameter, present))
        editor.setValue<T>(object, parameter, value);
}

}  // namespace

std::uint64_t SerialEncoderCapabilities(const DriveHardware& hardware)
{
    if (hardware.serialEncoder == 0)
        return 0;
    const int kind = kFirstSerialKind + hardware.serialEncoder - 1;
    return std::uint64_t{1} << (1 + 3 * kind);
}

void WriteSerialEncoderFeedback(CatalogueDictionary& dictionary, const SimulationSettings& settings)
{
    const DriveHardware& hardware = settings.hardware;
    if (hardware.serialEncoder == 0)
        return;
    const int version = dictionary.Version().GetProtocolIndex();
    const auto bits = static_cast<std::uint16_t>(hardware.serialBits);
    const auto multiTurn = static_cast<std::uint16_t>(std::min(kMultiTurnBits, kMostTotalBits - hardware.serialBits));
    const double turn = std::fmod(std::fmod(hardware.electricalOffset, 360.0) + 360.0, 360.0) / 360.0;
    const auto nullTorque = static_cast<unsigned short>(std::lround(turn * 65536) & 0xFFFF);
    const drive::config::SineSerialCommutationConfig commutation(SerialEncoderConfig::kObjectId);
    dictionary.WithEditor([&](drive::config::CacheEditor& editor) {
        for (const int parameter : kVelocityFeedbackCodes)
            SetIfPresent<unsigned short>(editor, kDriveControl, parameter, kSerialVelocity);
        for (const int parameter : kPositionFeedbackCodes)
            SetIfPresent<unsigned short>(editor, kDriveControl, parameter, kSerialPosition);
        SetIfPresent<unsigned short>(editor, kDriveControl, kCommutationSourceCode, kSerialCommutates);

        const int object = SerialEncoderConfig::kObjectId;
        SetIfPresent<std::uint32_t>(editor, object, kCommutationWord, commutation.Encode());
        SetIfPresent<std::uint32_t>(editor, object, kCountsPerTurn, std::uint32_t{1} << hardware.serialBits);
        SetIfPresent<double>(editor, object, kPolePairs, settings.motor.polePairs);
        SetIfPresent<float>(editor, object, kResistance, static_cast<float>(settings.motor.resistance));
        SetIfPresent<float>(editor, object, kInductance, static_cast<float>(settings.motor.inductanceQ));
        SetIfPresent<unsigned short>(editor, object, kNullTorqueAngle, nullTorque);
        // The frame: the position within a turn in all its data bits, then the turns.
        const auto type = static_cast<SerialEncoderConfig::EncoderType>(hardware.serialEncoder);
        SerialEncoderConfig::SetEncoderType(editor, version, type);
        SerialEncoderConfig::SetFormatBits(editor, version, bits);
        SerialEncoderConfig::SetSingleTurnShift(editor, version, 0);
        SerialEncoderConfig::SetMultiTurnDataWidth(editor, version, multiTurn);
        SerialEncoderConfig::SetTotalResolution(editor, version, static_cast<std::uint16_t>(bits + multiTurn));
        return true;
    });
}

}  // namespace jov::motion::drivesim
