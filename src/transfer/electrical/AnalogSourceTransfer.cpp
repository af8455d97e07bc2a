/*
 * Converts analog input scaling between cached drive objects and the model's command, sensor and
 * feedback devices, whose calibrations hold a gain, an offset and in some cases a deadband.
 * ReadScaling and StoreScaling choose between two parameter layouts by protocol-version index, so
 * the device methods need not know the layout. A selector code packs value, role, class,
 * configuration and input, and GetScale and GetFormat decode it for both directions. Scales come
 * from the selected model, so loading selects model 0 and storing model 1 first. Storing puts the
 * rounded values back into the device; WriteSources sends the cache afterwards.
 */
#include "transfer/electrical/AnalogSourceTransfer.h"

#include "config/cache/ObjectIds.h"
#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigObject.h"
#include "config/cache/ConfigVersion.h"
#include "config/cache/ObjectVersion.h"
#include "config/units/PredefinedUnits.h"
#include "config/units/UnitCatalogue.h"
#include "config/units/UnitIds.h"
#include "config/values/FixedPointFormat.h"
#include "model/DriveModel.h"
#include "model/devices/DeviceFactory.h"
#include "model/devices/SimpleDevices.h"
#include "storage/StorageCacheForms.h"
#include "transfer/SelectorCode.h"
#include "transfer/ValueStore.h"
#include "transfer/electrical/AnalogStatusTransfers.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace jov::motion::drive::transfer::electrical {

namespace {

using model::electrical::Calibration;
using model::electrical::Calibration_Linear;
using model::electrical::Calibration_LinearDeadband;

constexpr int kInputObject = 21;
constexpr int kDeadbandObject = 82;
// The eleven-parameter block replaced the legacy layout at this protocol-version index.
constexpr int kBlockVersion = 10;

constexpr int kInputCount = 4;
// Input and deadband values are in units of 10 V; the output limits are the outputs at ±10 V.
constexpr double kInputVoltsPerUnit = 10.0;
constexpr double kFullScaleVolts = 10.0;

// Selector-code values.
constexpr int kDeadbandValue = 0;
constexpr int kOffsetValue = 1;
constexpr int kGainValue = 2;
constexpr int kCommandClass = 0;
constexpr int kFeedbackClass = 1;
constexpr int kSensorClass = 2;
constexpr int kVelocityRole = 4;

// Roles of the eleven-parameter block, in the order of the block table.
enum BlockRole : int {
    kConfigurationWord = 0,
    kUpperInputLimit,
    kUpperInputWarning,
    kLowerInputLimit,
    kLowerInputWarning,
    kUpperOutputLimit,
    kLowerOutputLimit,
    kFilterCoefficient,
    kDeadbandType,
    kDeadbandWidth,
    kDeadbandSetPoint,
};
// Indexed by BlockRole. The lower input limit and warning are swapped against the enum: role 3
// lies at offset 4 and role 4 at offset 3.
constexpr std::array<int, 11> kBlockOffsets{0, 1, 2, 4, 3, 5, 6, 7, 8, 9, 10};
// Marks a negative gain; the output limits then describe the line of its magnitude.
constexpr unsigned short kInvertedBit = 0x1;
constexpr unsigned short kDeadbandBit = 0x4;

// Rejects inputs outside 0 to 3 and configurations other than 0 and 1 before a parameter number is
// formed. The scaling methods catch the exception and report a result that is not ok.
void CheckInput(int n, int c)
{
    if (n < 0 || n >= kInputCount || c < 0 || c > 1)
        throw std::out_of_range("invalid map<K, T> key");
}

// The blocks start at 16, after the legacy parameters 0 to 15. Input 2, configuration 1, lower
// input limit: 16 + 44 + 11 + 4 = 75.
int BlockParameter(int n, int c, int role)
{
    CheckInput(n, c);
    return 16 + 22 * n + 11 * c + kBlockOffsets[static_cast<std::size_t>(role)];
}

// Offset and gain lie in pairs, four pairs to a configuration. Input 3 of configuration 1 has its
// offset at 8 + 6 = 14 and its gain at 15.
int LegacyOffsetParameter(int n, int c)
{
    CheckInput(n, c);
    return 8 * c + 2 * n;
}

int LegacyGainParameter(int n, int c)
{
    return LegacyOffsetParameter(n, c) + 1;
}

// Parameter 1 or 4. The number does not depend on the input, so all inputs of a configuration
// share one deadband and the last one stored wins.
int LegacyDeadbandParameter(int c)
{
    CheckInput(0, c);
    return 3 * c + 1;
}

// Throws on a failed read, so that a scaling method can give up a whole series of reads in one
// catch block.
template <class T>
T Read(const config::CacheEditor& editor, int objectId, int parameterId)
{
    T value{};
    if (!editor.getValue<T>(objectId, parameterId, value))
        throw std::runtime_error("cache read");
    return value;
}

template <class T>
void Write(config::CacheEditor& editor, int objectId, int parameterId, T value)
{
    if (!editor.setValue<T>(objectId, parameterId, value))
        throw std::runtime_error("cache write");
}

// A missing format gives 0. The store methods test the resulting step for 0 before they divide by
// it.
double Resolution(const config::FixedPointFormat* format)
{
    return format != nullptr ? format->GetResolution() : 0.0;
}

// Null for a device without a first sensor or with a calibration that is not linear. A calibration
// with deadband passes too, as it derives from the linear one.
Calibration_Linear* LinearOf(model::Device& device)
{
    model::electrical::Sensor* sensor = device.GetSensor(0);
    return sensor != nullptr ? dynamic_cast<Calibration_Linear*>(sensor->GetCalibration()) : nullptr;
}

// The sensor's unit quantity and the calibration's output unit of a drive-level sensor slot.
struct SensorUse {
    int slot;
    int role;
    std::int32_t quantity;
};
constexpr std::array<SensorUse, 3> kSensorUses{{
    {1, 1, config::QuantityIds::Ratio},
    {2, 3, config::QuantityIds::Temperature},
    {6, 5, config::QuantityIds::Angle},
}};

// Null means the slot is not a sensor slot, which is how loading and storing tell sensors from
// feedback devices.
const SensorUse* FindSensorUse(int slot)
{
    for (const SensorUse& use : kSensorUses)
        if (use.slot == slot)
            return &use;
    return nullptr;
}

constexpr int kPositionFeedbackSlot = 3;
constexpr int kVelocityFeedbackSlot = 4;
// The storage record keeps the analog feedback's subtype from this protocol index on.
constexpr int kFirstStoredFeedbackVersion = 15;
using jov::motion::drive::config::kFileTransferStructs;
constexpr std::int32_t kFirstFeedbackSubtype = 101;
constexpr std::int32_t kTachometer = 103;

}  // namespace

AnalogSourceTransfer::AnalogSourceTransfer(DriveController* drive, ITransferHost* host)
    : SourceTransfer(drive, kAnalogSourceGroup, host)
{}

// GetScale takes the parts out again under SelectorCode's names: input is Index, value is Item,
// role is Channel, class is Mode and configuration is Unit.
int AnalogSourceTransfer::Code(int value, int role, int deviceClass, int configuration, int input)
{
    return static_cast<int>(SelectorCode::Pack(
        static_cast<std::uint32_t>(input), static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(role),
        static_cast<std::uint32_t>(deviceClass), static_cast<std::uint32_t>(configuration)));
}

bool AnalogSourceTransfer::NewLayout() const
{
    return GetVersionIndex() >= kBlockVersion;
}

// Base gain of the feedback calibration that a configuration's command is measured against. 0
// stands for no such loop or calibration, and GetScale then falls back to 1.
double AnalogSourceTransfer::CommandLoopGain(int configuration)
{
    if (configuration != 0 && configuration != 1)
        return 0.0;
    const Calibration_Linear* calibration = GetSelectedModel().GetFeedbackCalibration(configuration);
    return calibration != nullptr ? calibration->GetBaseGain() : 0.0;
}

// A device being loaded is passed through loadingDevice_ and takes precedence over the one in the
// selected model. The range test keeps an odd configuration from indexing past the device lists.
double AnalogSourceTransfer::CommandDeviceGain(int input, int configuration)
{
    model::Device* device = loadingDevice_;
    if (device == nullptr && configuration >= 0 && configuration < model::DeviceSet::kListCount)
        device = GetSelectedModel().GetElectrical().GetDeviceSet().GetDevice(
            {model::control::SourceKind::AnalogInput, input}, configuration);
    const Calibration_Linear* calibration = device != nullptr ? LinearOf(*device) : nullptr;
    return calibration != nullptr ? calibration->GetBaseGain() : 0.0;
}

// Gives the size of one unit of the coded value; the callers multiply it by the format's
// resolution to get the size of one stored step. The object id is not used, since the code and the
// layout decide alone.
double AnalogSourceTransfer::GetScale(int, int code)
{
    const auto selector = static_cast<std::uint32_t>(code);
    const int value = static_cast<int>(SelectorCode::Item(selector));
    const int role = static_cast<int>(SelectorCode::Channel(selector));
    const int deviceClass = static_cast<int>(SelectorCode::Mode(selector));
    const int configuration = static_cast<int>(SelectorCode::Unit(selector));
    const int input = static_cast<int>(SelectorCode::Index(selector));
    const bool newLayout = NewLayout();
    const auto loopScale = [&]() {
        const double gain = CommandLoopGain(configuration);
        if (gain == 0.0)
            return 1.0;
        const double rate = GetSelectedModel().GetElectrical().GetServoTiming().GetVelocityLoopRate();
        // Velocity commands are scaled per second through the loop rate: a base gain of 0.001 at a
        // rate of 4000 gives 4, while other roles keep 0.001.
        return role == kVelocityRole ? gain * rate : gain;
    };
    switch (value) {
        case kDeadbandValue: {
            if (newLayout)
                return kInputVoltsPerUnit;
            if (deviceClass != kCommandClass)
                return 1.0;
            // The legacy deadband is kept on the loop side of the calibration, and dividing by the
            // device gain brings it back to the input side: a loop scale of 0.001 and a device
            // gain of 0.5 give 0.002.
            const double deviceGain = CommandDeviceGain(input, configuration);
            return deviceGain != 0.0 ? loopScale() / deviceGain : loopScale();
        }
        case kOffsetValue: return kInputVoltsPerUnit;
        case kGainValue:
            if (deviceClass == kCommandClass)
                return loopScale();
            // Legacy sensors get their factor 0.1 here. ReadLegacyScaling and StoreLegacyScaling
            // apply it themselves for the other classes, so that it counts once for each.
            if (deviceClass == kSensorClass && !newLayout)
                return 0.1;
            return 1.0;
        default: return 1.0;
    }
}

// Chooses the format by value, role and layout. A null result means the value has no stored form,
// and Resolution turns it into a step of 0.
const config::FixedPointFormat* AnalogSourceTransfer::GetFormat(int objectId, int code)
{
    const auto selector = static_cast<std::uint32_t>(code);
    const int role = static_cast<int>(SelectorCode::Channel(selector));
    switch (SelectorCode::Item(selector)) {
        case kDeadbandValue:
            // With 14 fraction bits a signed 16-bit number spans about -2 to 2; at 10 V per unit
            // one step is 10 / 16384, about 0.0006 V.
            if (objectId != kDeadbandObject)
                return &config::FixedPointFormat::Get(true, 16, 14);
            if (role == 1 || role == 4)
                return &config::FixedPointFormat::Get(true, 32, 16);
            if (role == 2)
                return &config::FixedPointFormat::Get(true, 32, 0);
            return nullptr;
        case kOffsetValue: return &config::FixedPointFormat::Get(true, 16, 14);
        case kGainValue:
            // In the block layout this is the format of the output limits, from which the gain is
            // worked out, and not of a stored gain.
            if (NewLayout())
                return &config::FixedPointFormat::Get(true, 32, role == 2 ? 0 : 16);
            if (role == 2)
                return &config::FixedPointFormat::Get(true, 32, 2);
            if (role == 5)
                return &config::FixedPointFormat::Get(false, 16, 0);
            return &config::FixedPointFormat::Get(true, 32, 18);
        default: return nullptr;
    }
}

// Apart from the offset this is the number of stored steps per unit: a format with 16 fraction
// bits gives 65536. A value without a format gives 1.
double AnalogSourceTransfer::GetScale2(int objectId, int code)
{
    if (SelectorCode::Item(static_cast<std::uint32_t>(code)) == kOffsetValue)
        return kInputVoltsPerUnit;
    const config::FixedPointFormat* format = GetFormat(objectId, code);
    return format != nullptr ? 1.0 / format->GetResolution() : 1.0;
}

// Takes the base limits first and replaces only those of the deadband, the offset and the gain of
// a role 1 sensor; the step is left as the base class set it.
void AnalogSourceTransfer::GetScaledLimits(int objectId, int code, double& step, double& min, double& max)
{
    ClassTransfer::GetScaledLimits(objectId, code, step, min, max);
    const auto selector = static_cast<std::uint32_t>(code);
    const auto value = SelectorCode::Item(selector);
    if (value == kDeadbandValue || value == kOffsetValue) {
        min = -kFullScaleVolts;
        max = kFullScaleVolts;
    } else if (value == kGainValue && SelectorCode::Mode(selector) == kSensorClass &&
               SelectorCode::Channel(selector) == 1) {
        min = -1.0;
        max = 1.0;
    }
}

double AnalogSourceTransfer::GetDisplayValue(int objectId, int code, double factor)
{
    // The value below comes from model 1, and GetScale reads the selected model, so both have to
    // be the same one.
    SelectModel(1);
    const auto selector = static_cast<std::uint32_t>(code);
    const config::FixedPointFormat* format = GetFormat(objectId, code);
    const int list = static_cast<int>(SelectorCode::Unit(selector));
    // The configuration comes out of the code unchecked, so it is compared with the number of
    // device lists before it is used as one.
    if (format == nullptr || list >= model::DeviceSet::kListCount)
        return 0.0;
    model::Device* device = GetModel(1).GetElectrical().GetDeviceSet().GetDevice(
        {model::control::SourceKind::AnalogInput, static_cast<int>(SelectorCode::Index(selector))}, list);
    const Calibration_Linear* calibration = device != nullptr ? LinearOf(*device) : nullptr;
    if (calibration == nullptr)
        return 0.0;
    double value = 0.0;
    switch (SelectorCode::Item(selector)) {
        case kDeadbandValue:
            // Sensor codes and calibrations without a deadband show 0.
            if (const auto* deadband = dynamic_cast<const Calibration_LinearDeadband*>(calibration);
                deadband != nullptr && SelectorCode::Mode(selector) != kSensorClass)
                value = deadband->GetDeadband();
            break;
        case kOffsetValue: value = calibration->GetOffset(); break;
        case kGainValue: value = calibration->GetGain(); break;
        default: break;
    }
    return format->RoundForDisplay(value, GetScale(objectId, code), factor);
}

// A cursor of another kind starts at input 0; after that the number goes up by one. With two
// inputs the calls give 0, 1 and then false, where the cursor is left one past the last input.
bool AnalogSourceTransfer::NextSource(SourceCursor& source)
{
    const int inputs = GetModel(0).GetDigital().GetSignalSet().GetSignalCount(model::SignalSet::AnalogInputs);
    if (source.GetKind() != model::control::SourceKind::AnalogInput) {
        if (inputs == 0)
            return false;
        source = {model::control::SourceKind::AnalogInput, 0};
        return true;
    }
    source.SetNumber(source.GetNumber() + 1);
    return source.GetNumber() < inputs;
}

// Rebuilds the line from its outputs at -10 V and +10 V. Limits of 5.5 and -4.5 give a gain of 10
// / 20 = 0.5 and an offset of (5.5 - 5) / 0.5 = 1 V. Any failed read returns a result that is not
// ok, with nothing taken from the earlier reads.
AnalogSourceTransfer::Scaling AnalogSourceTransfer::ReadInputScaling(int n, int c, int d, int r)
{
    Scaling result;
    const config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr)
        return result;
    try {
        result.deadband =
            Read<double>(*editor, kInputObject, BlockParameter(n, c, kDeadbandWidth)) * kInputVoltsPerUnit;
        const int code = Code(kGainValue, r, d, c, n);
        const double scale = GetScale(kInputObject, code);
        const double resolution = Resolution(GetFormat(kInputObject, code));
        const double upper =
            Read<int>(*editor, kInputObject, BlockParameter(n, c, kUpperOutputLimit)) * scale * resolution;
        const double lower =
            Read<int>(*editor, kInputObject, BlockParameter(n, c, kLowerOutputLimit)) * scale * resolution;
        Read<double>(*editor, kInputObject, BlockParameter(n, c, kFilterCoefficient));
        result.gain = (upper - lower) / (2.0 * kFullScaleVolts);
        // Equal limits describe no line: gain 0 and no offset.
        result.offset = result.gain != 0.0 ? (upper - kFullScaleVolts * result.gain) / result.gain : 0.0;
        const auto word = Read<unsigned short>(*editor, kInputObject, BlockParameter(n, c, kConfigurationWord));
        // The sign goes on last. The limits were stored for the magnitude of the gain, so the
        // offset above has to be worked out with the positive one.
        if ((word & kInvertedBit) != 0)
            result.gain = -result.gain;
        result.ok = true;
    } catch (const std::exception&) {
        return {};
    }
    return result;
}

// Writes the line as its outputs at both ends of the input range, the reverse of ReadInputScaling.
// A gain of 0 makes both limits 0, so the offset read back is 0 as well.
AnalogSourceTransfer::Scaling AnalogSourceTransfer::StoreInputScaling(int n, int c, int d, int r, double g, double o,
                                                                      double w)
{
    config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr)
        return {};
    try {
        // The offset is added on the input side, in volts, before the gain. A gain of 0.5 or -0.5
        // with an offset of 1 V gives 5.5 and -4.5 in both cases; only the inverted bit differs.
        const double upper = (o + kFullScaleVolts) * std::abs(g);
        const double lower = (o - kFullScaleVolts) * std::abs(g);
        const int wordParameter = BlockParameter(n, c, kConfigurationWord);
        auto word = Read<unsigned short>(*editor, kInputObject, wordParameter);
        // Changes this one bit and keeps the rest of the word, which is why the word is read
        // before it is written.
        word = static_cast<unsigned short>(g < 0.0 ? (word | kInvertedBit) : (word & ~kInvertedBit));
        Write<unsigned short>(*editor, kInputObject, wordParameter, word);
        word = Read<unsigned short>(*editor, kInputObject, wordParameter);
        // The deadband is switched on only for a width other than 0; with width 0 the bit is
        // cleared.
        word = static_cast<unsigned short>(w != 0.0 ? (word | kDeadbandBit) : (word & ~kDeadbandBit));
        Write<unsigned short>(*editor, kInputObject, wordParameter, word);

        Write<double>(*editor, kInputObject, BlockParameter(n, c, kDeadbandWidth), w / kInputVoltsPerUnit);
        Write<double>(*editor, kInputObject, BlockParameter(n, c, kDeadbandSetPoint), o / kInputVoltsPerUnit);
        Write<unsigned short>(*editor, kInputObject, BlockParameter(n, c, kDeadbandType), 1);
        Write<double>(*editor, kInputObject, BlockParameter(n, c, kFilterCoefficient), 1.0);
        // The input limits are the full range, -1 and 1 in units of 10 V. The output limits belong
        // to these two points, so changing one pair without the other would bend the scaling.
        Write<double>(*editor, kInputObject, BlockParameter(n, c, kLowerInputLimit), -1.0);
        Write<double>(*editor, kInputObject, BlockParameter(n, c, kLowerInputWarning), -1.0);
        Write<double>(*editor, kInputObject, BlockParameter(n, c, kUpperInputLimit), 1.0);
        Write<double>(*editor, kInputObject, BlockParameter(n, c, kUpperInputWarning), 1.0);

        const int code = Code(kGainValue, r, d, c, n);
        // Size of one count of the output limits. A feedback of role 4 has scale 1 and 16 fraction
        // bits, so 5.5 becomes 360448 and -4.5 becomes -294912.
        const double step = GetScale(kInputObject, code) * Resolution(GetFormat(kInputObject, code));
        if (step == 0.0)
            return {};
        Write<int>(*editor, kInputObject, BlockParameter(n, c, kLowerOutputLimit),
                   ToCachedValue<int>(lower / step, nullptr));
        Write<int>(*editor, kInputObject, BlockParameter(n, c, kUpperOutputLimit),
                   ToCachedValue<int>(upper / step, nullptr));
    } catch (const std::exception&) {
        return {};
    }
    // Reads the block back, so that the caller gets the gain and offset the rounded limits really
    // describe and not the ones it passed in.
    return ReadInputScaling(n, c, d, r);
}

// This layout stores gain and offset directly, and the deadband in an object of its own. The
// numbers are raw counts, brought to units by the scale and resolution of their selector codes.
AnalogSourceTransfer::Scaling AnalogSourceTransfer::ReadLegacyScaling(int n, int c, int d, int r)
{
    Scaling result;
    const config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr)
        return result;
    try {
        const int deadbandCode = Code(kDeadbandValue, r, d, c, n);
        const double width = Read<int>(*editor, kDeadbandObject, LegacyDeadbandParameter(c));
        result.deadband =
            width * GetScale(kDeadbandObject, deadbandCode) * Resolution(GetFormat(kDeadbandObject, deadbandCode));
        result.offset = kInputVoltsPerUnit * Read<double>(*editor, kInputObject, LegacyOffsetParameter(n, c));
        const int gainCode = Code(kGainValue, r, d, c, n);
        // A feedback of role 4 has scale 1 and 18 fraction bits, so a stored 2621440 is 10, and
        // the factor 0.1 makes it a gain of 1.
        const double factor = Read<int>(*editor, kInputObject, LegacyGainParameter(n, c));
        result.gain = factor * GetScale(kInputObject, gainCode) * Resolution(GetFormat(kInputObject, gainCode)) *
                      (d != kSensorClass ? 0.1 : 1.0);
        result.ok = true;
    } catch (const std::exception&) {
        return {};
    }
    return result;
}

// Writes each value in whole steps and returns the stepped value, so no second read is needed. The
// step has to be built from the same factors as in ReadLegacyScaling, or a stored gain would load
// as another one.
AnalogSourceTransfer::Scaling AnalogSourceTransfer::StoreLegacyScaling(int n, int c, int d, int r, double g, double o,
                                                                       double w)
{
    Scaling result;
    config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr)
        return result;
    try {
        const int offsetCode = Code(kOffsetValue, r, d, c, n);
        double offset = o / kInputVoltsPerUnit;
        // Rounded before the write so that the returned offset matches the stored one: 1 V is 0.1,
        // or 1638 steps of 1 / 16384, and comes back as about 0.99976 V.
        if (const config::FixedPointFormat* format = GetFormat(kInputObject, offsetCode))
            offset = format->Quantize(offset);
        Write<double>(*editor, kInputObject, LegacyOffsetParameter(n, c), offset);
        result.offset = kInputVoltsPerUnit * offset;

        const int gainCode = Code(kGainValue, r, d, c, n);
        const double gainStep = GetScale(kInputObject, gainCode) * Resolution(GetFormat(kInputObject, gainCode)) *
                                (d != kSensorClass ? 0.1 : 1.0);
        // A step of 0 would make the division below meaningless, so the store is reported as
        // failed.
        if (gainStep == 0.0)
            return {};
        const int factor = ToCachedValue<int>(g / gainStep, nullptr);
        Write<int>(*editor, kInputObject, LegacyGainParameter(n, c), factor);
        result.gain = factor * gainStep;

        // Sensors of drive-level sources 2 and 6 have no deadband format: their deadband is
        // neither written nor kept.
        const int deadbandCode = Code(kDeadbandValue, r, d, c, n);
        const double deadbandStep =
            GetScale(kDeadbandObject, deadbandCode) * Resolution(GetFormat(kDeadbandObject, deadbandCode));
        if (deadbandStep != 0.0) {
            const int width = ToCachedValue<int>(w / deadbandStep, nullptr);
            Write<int>(*editor, kDeadbandObject, LegacyDeadbandParameter(c), width);
            result.deadband = width * deadbandStep;
        }
        result.ok = true;
    } catch (const std::exception&) {
        return {};
    }
    return result;
}

// Reading and storing have to choose the layout by the same test, otherwise one would work on
// parameters the other never fills.
AnalogSourceTransfer::Scaling AnalogSourceTransfer::ReadScaling(int n, int c, int d, int r)
{
    return NewLayout() ? ReadInputScaling(n, c, d, r) : ReadLegacyScaling(n, c, d, r);
}

AnalogSourceTransfer::Scaling AnalogSourceTransfer::StoreScaling(int n, int c, int d, int r, double g, double o,
                                                                 double w)
{
    return NewLayout() ? StoreInputScaling(n, c, d, r, g, o, w) : StoreLegacyScaling(n, c, d, r, g, o, w);
}

// Builds a command input whose output unit is that of the configuration's feedback loop; without
// such a calibration or unit there is nothing to scale to, and the result is null. If the scaling
// cannot be read, the device still comes back with the calibration as constructed.
std::unique_ptr<model::Device> AnalogSourceTransfer::LoadCommandDevice(int input, int configuration)
{
    model::DriveModel& reference = GetModel(0);
    const Calibration_Linear* loop = reference.GetFeedbackCalibration(configuration);
    if (loop == nullptr || loop->GetOutputUnit() == nullptr)
        return nullptr;
    const config::UnitCatalogue& catalogue = config::UnitCatalogue::Instance();
    std::int32_t unitId = -1;
    catalogue.FindUnitId(*loop->GetOutputUnit(), unitId);

    std::unique_ptr<model::Device> device = model::CreateDevice(
        model::DeviceType::AnalogGenerator, 0, input, &reference.GetDigital().GetSignalSet(), GetConfigVersion());
    model::electrical::Sensor* sensor = device->GetSensor(0);
    sensor->SetRawUnit(config::QuantityIds::ElectricalPotential);
    sensor->SetUnit(catalogue.GetQuantityOfUnit(unitId));
    auto calibration = std::make_unique<Calibration_LinearDeadband>();
    calibration->setUnit(Calibration::kInputUnit, config::PredefinedUnits::Get(config::UnitIds::Volt));
    calibration->setUnit(Calibration::kOutputUnit, *loop->GetOutputUnit());
    // Kept because ownership of the calibration goes to the sensor on the next line, while gain,
    // offset and deadband are set only after the read.
    Calibration_LinearDeadband* linear = calibration.get();
    sensor->SetCalibration(std::move(calibration));

    // GetScale needs this device's calibration before the device is part of a model. The pointer
    // is cleared right after the read: it does not own the device, and later calls have to find
    // theirs in the selected model.
    loadingDevice_ = device.get();
    const Scaling block = ReadScaling(input, configuration, kCommandClass, reference.GetSourceKind(configuration));
    loadingDevice_ = nullptr;
    if (block.ok) {
        linear->SetGain(block.gain);
        linear->SetOffset(block.offset);
        linear->SetDeadband(block.deadband);
    }
    return device;
}

// The slot has to be one that FindSensorUse knows, since the entry is used without a test;
// LoadSourceDevice checks this before calling.
std::unique_ptr<model::Device> AnalogSourceTransfer::LoadSensorDevice(int input, int slot)
{
    const SensorUse* use = FindSensorUse(slot);
    model::DriveModel& reference = GetModel(0);
    std::unique_ptr<model::Device> device = model::CreateDevice(
        model::DeviceType::AnalogSensor, 0, input, &reference.GetDigital().GetSignalSet(), GetConfigVersion());
    model::electrical::Sensor* sensor = device->GetSensor(0);
    sensor->SetRawUnit(config::QuantityIds::ElectricalPotential);
    sensor->SetUnit(use->quantity);
    auto calibration = std::make_unique<Calibration_Linear>();
    calibration->setUnit(Calibration::kInputUnit, config::PredefinedUnits::Get(config::UnitIds::Volt));
    switch (use->quantity) {
        case config::QuantityIds::Ratio:
            calibration->setUnit(Calibration::kOutputUnit, config::PredefinedUnits::Get(config::UnitIds::Ratio));
            break;
        case config::QuantityIds::Temperature:
            // Temperature has no fixed unit here: it follows the working units of the reference
            // model's application.
            calibration->setUnit(Calibration::kOutputUnit,
                                 reference.GetApplication().workingUnits.GetTemperatureUnit());
            break;
        default:
            calibration->setUnit(Calibration::kOutputUnit, config::PredefinedUnits::Get(config::UnitIds::Radian));
            break;
    }
    Calibration_Linear* linear = calibration.get();
    sensor->SetCalibration(std::move(calibration));
    // Configuration 0 is enough, because StoreSourceDevice writes a sensor's scaling to both
    // configurations.
    const Scaling block = ReadScaling(input, 0, kSensorClass, use->role);
    if (block.ok) {
        linear->SetGain(block.gain);
        linear->SetOffset(block.offset);
    }
    return device;
}

// Gives a subtype from 101 to 103 in every case, so callers need no error path.
std::int32_t AnalogSourceTransfer::StoredFeedbackSubtype(int slot) const
{
    host::FileTransfer::StoredSourceEntry entry;
    const config::CacheEditor* editor = GetCacheEditor();
    // A record that cannot be read, or names no analog feedback, stands for the tachometer.
    if (editor == nullptr ||
        !host::FileTransfer::GetStoredSourceEntry(*editor, slot == kPositionFeedbackSlot, entry, GetVersionIndex()) ||
        entry.kind < kFirstFeedbackSubtype || entry.kind > kTachometer)
        return kTachometer;
    return entry.kind;
}

// Keeps the subtype in the storage record's entry for position or velocity feedback. False means
// no cache or a failed write.
bool AnalogSourceTransfer::StoreFeedbackSubtype(int slot, std::int32_t subtype)
{
    config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr)
        return false;
    const bool position = slot == kPositionFeedbackSlot;
    const host::FileTransfer::StoredSourceEntry entry{static_cast<std::uint16_t>(subtype), 0.0};
    host::FileTransfer::StoredSourceEntry stored;
    // An unchanged entry is not written again and leaves recordChanged_ alone, which spares
    // WriteSources the transfer of the record.
    if (host::FileTransfer::GetStoredSourceEntry(*editor, position, stored, GetVersionIndex()) && stored == entry)
        return true;
    if (!host::FileTransfer::SetStoredSourceEntry(*editor, position, entry, GetVersionIndex()))
        return false;
    recordChanged_ = true;
    return true;
}

// Below index 15 no subtype is looked up and the device is taken for a tachometer. Null from index
// 15 on means that the stored subtype is another one, not that the read failed.
std::unique_ptr<model::Device> AnalogSourceTransfer::LoadFeedbackDevice(int input, int slot)
{
    // This group builds the tachometer only; the potentiometers come from elsewhere.
    if (GetVersionIndex() >= kFirstStoredFeedbackVersion && StoredFeedbackSubtype(slot) != kTachometer)
        return nullptr;
    model::DriveModel& reference = GetModel(0);
    std::unique_ptr<model::Device> device =
        model::CreateDevice(model::DeviceType::AnalogFeedback, kTachometer, input,
                            &reference.GetDigital().GetSignalSet(), GetConfigVersion());
    auto* feedback = dynamic_cast<model::Device_AnalogFeedback*>(device.get());
    if (feedback == nullptr)
        return nullptr;
    // Position feedback uses role 2 and velocity feedback role 4; storing has to use the same
    // pair, as the role picks the number format. If the read fails, the feedback gets gain 1 with
    // no offset and no deadband.
    const Scaling block = ReadScaling(input, 0, kFeedbackClass, slot == kPositionFeedbackSlot ? 2 : kVelocityRole);
    if (block.ok)
        feedback->SetCalibration(block.gain, block.offset, block.deadband, 0);
    else
        feedback->SetCalibration(1.0, 0.0, 0.0, 0);
    return device;
}

std::unique_ptr<model::Device> AnalogSourceTransfer::LoadSourceDevice(const SourceCursor& source, int slot,
                                                                      int configuration)
{
    // CommandLoopGain and GetScale work on the selected model, which has to be the model 0 that
    // the loaders take their units and signals from.
    SelectModel(0);
    const int input = source.GetNumber();
    if (slot == 0)
        return configuration == 0 || configuration == 1 ? LoadCommandDevice(input, configuration) : nullptr;
    // Slot 0 is handled above because a command belongs to configuration 0 or 1; the sensors and
    // feedbacks below exist at drive level only.
    if (configuration != model::DeviceSet::kDriveLevel)
        return nullptr;
    if (FindSensorUse(slot) != nullptr)
        return LoadSensorDevice(input, slot);
    if (slot == kPositionFeedbackSlot || slot == kVelocityFeedbackSlot)
        return LoadFeedbackDevice(input, slot);
    return nullptr;
}

// Stores the calibration by slot, the counterpart of LoadSourceDevice, and replaces it with the
// values as rounded by the drive's format. Unknown slots and devices without the expected
// calibration return false.
bool AnalogSourceTransfer::StoreSourceDevice(model::Device& device, int slot, const SourceCursor&, int configuration)
{
    SelectModel(1);
    // The input number is taken from the device's own signal, the primary one before the key one;
    // the cursor is not used.
    const model::digital::ControlSignal* signal = device.GetPrimarySignal();
    if (signal == nullptr)
        signal = device.GetKeySignal();
    if (signal == nullptr)
        return false;
    const int input = signal->GetNumber();

    if (slot == 0) {
        auto* calibration = dynamic_cast<Calibration_LinearDeadband*>(LinearOf(device));
        if (calibration == nullptr || (configuration != 0 && configuration != 1))
            return false;
        const Scaling stored =
            StoreScaling(input, configuration, kCommandClass, GetModel(1).GetSourceKind(configuration),
                         calibration->GetGain(), calibration->GetOffset(), calibration->GetDeadband());
        // On failure the calibration keeps the values it came with.
        if (stored.ok) {
            calibration->SetGain(stored.gain);
            calibration->SetOffset(stored.offset);
            calibration->SetDeadband(stored.deadband);
        }
        return stored.ok;
    }
    if (const SensorUse* use = FindSensorUse(slot)) {
        Calibration_Linear* calibration = LinearOf(device);
        if (calibration == nullptr)
            return false;
        const double gain = calibration->GetGain();
        const double offset = calibration->GetOffset();
        // A sensor is not tied to a configuration, so both get the same scaling. Both stores run
        // before either is judged, and the device changes only if both went well.
        const Scaling first = StoreScaling(input, 0, kSensorClass, use->role, gain, offset, 0.0);
        const Scaling second = StoreScaling(input, 1, kSensorClass, use->role, gain, offset, 0.0);
        if (!first.ok || !second.ok)
            return false;
        calibration->SetGain(second.gain);
        calibration->SetOffset(second.offset);
        return true;
    }
    if (slot == kPositionFeedbackSlot || slot == kVelocityFeedbackSlot) {
        auto* feedback = dynamic_cast<model::Device_AnalogFeedback*>(&device);
        const Calibration_LinearDeadband* calibration =
            feedback != nullptr ? feedback->GetSensorCalibration(0) : nullptr;
        if (calibration == nullptr)
            return false;
        const int role = slot == kPositionFeedbackSlot ? 2 : kVelocityRole;
        const double gain = calibration->GetGain();
        const double offset = calibration->GetOffset();
        const double deadband = calibration->GetDeadband();
        const Scaling first = StoreScaling(input, 0, kFeedbackClass, role, gain, offset, deadband);
        const Scaling second = StoreScaling(input, 1, kFeedbackClass, role, gain, offset, deadband);
        if (!first.ok || !second.ok)
            return false;
        // The rounded values of configuration 1 stand for both, as both were stored from the same
        // gain, offset and deadband.
        feedback->SetCalibration(second.gain, second.offset, second.deadband, 0);
        // Below index 15 the scaling alone completes the store; from 15 on the subtype has to be
        // kept too, or the next load could not tell which feedback it is.
        return GetVersionIndex() < kFirstStoredFeedbackVersion || StoreFeedbackSubtype(slot, feedback->GetSubtype());
    }
    return false;
}

bool AnalogSourceTransfer::WriteSources(bool wait)
{
    // Fetches the flag and clears it in one step, so that one change of the record is sent by one
    // call.
    const bool recordChanged = std::exchange(recordChanged_, false);
    if (!TransferObject(kInputObject, kDirectionWrite, wait))
        return false;
    // Older firmware keeps the deadband in an object it only reads out: writing it would be
    // refused (and tried again) on every apply.
    if (GetVersionIndex() < kBlockVersion)
        return IsReadOnly(kDeadbandObject) || TransferObject(kDeadbandObject, kDirectionWrite, wait);
    // The record goes out only after StoreFeedbackSubtype has changed it; otherwise the input
    // object is all there is to send.
    return !recordChanged || TransferParameter(kFileTransferStructs, 0, kDirectionWrite, wait);
}

// True only when the configuration version describes the object as read-only. An unknown version
// or object counts as writable, so its transfer is tried.
bool AnalogSourceTransfer::IsReadOnly(int objectId) const
{
    const config::ConfigVersion* version = GetConfigVersion();
    const config::ObjectVersion* object = version != nullptr ? version->FindObjectVersion(objectId) : nullptr;
    return object != nullptr && object->GetObject().GetAccess() == config::ObjectAccess::ReadOnly;
}

bool AnalogSourceTransfer::Exchange(bool wait)
{
    // Read, unlike the write of the stored group: a refresh must not overwrite the drive's scaling.
    if (!TransferObject(kInputObject, kDirectionRead, wait))
        return false;
    // In the block layout the deadband is part of the input object just read; only the legacy
    // layout needs the second transfer.
    return GetVersionIndex() >= kBlockVersion || TransferObject(kDeadbandObject, kDirectionRead, wait);
}

}  // namespace jov::motion::drive::transfer::electrical
