/*
 * Converts the PWM command input between cached object 86 and the PWM devices of the drive model,
 * and puts the live readings of object 87 into those same devices. Loading turns raw cache numbers
 * into flags, gain and offset; storing reverses this and then writes the rounded values back to
 * the device, so that model and cache agree. ValueCode builds the selector code from which
 * GetFormat and GetScale find a conversion. The gain's conversion depends on the selected model
 * copy, so the right copy has to be selected first.
 */
#include "transfer/electrical/PWMInputTransfers.h"

#include "config/cache/CacheEditor.h"
#include "config/units/PredefinedUnits.h"
#include "config/units/UnitIds.h"
#include "config/values/FixedPointFormat.h"
#include "model/DriveModel.h"
#include "model/devices/DeviceFactory.h"
#include "model/devices/SimpleDevices.h"
#include "transfer/SelectorCode.h"
#include "transfer/ValueStore.h"

#include <cmath>

namespace jov::motion::drive::transfer::electrical {

namespace {

constexpr int kConfigObject = 86;
constexpr int kFlagsParameter = 0;
constexpr unsigned kInvertPwmField = 0;
constexpr unsigned kInvertDirectionField = 1;
constexpr int kStateObject = 87;
// Object 86 exists below this protocol-version index.
constexpr int kNoObjectVersion = 17;

constexpr std::uint32_t kOffsetItem = 1;
constexpr std::uint32_t kScaleFactorItem = 2;
constexpr double kOffsetScale = 2.0;
constexpr double kStatusScale = 2.0;
constexpr double kStatusScale2 = 200.0;
constexpr int kPositionLoop = model::control::SourceQuantityCode::Position;
constexpr int kVelocityLoop = model::control::SourceQuantityCode::Velocity;

const model::control::ControlSource kPWMSource{model::control::SourceKind::PWMAndDirection, 0};

// Parameters 1 and 2 of object 86 hold the offset and scale factor of configuration 0, 3 and 4
// those of configuration 1. Any other number also lands on configuration 1's pair, so methods that
// read or write the cache check for 0 or 1 first.
int OffsetParameter(int configuration)
{
    return configuration == 0 ? 1 : 3;
}

int ScaleFactorParameter(int configuration)
{
    return configuration == 0 ? 2 : 4;
}

// Null when the device has no sensor 0, or when that sensor has no calibration or one of another
// kind; callers have to test the result.
model::electrical::Calibration_Linear* LinearCalibration(model::Device& device)
{
    model::electrical::Sensor* sensor = device.GetSensor(0);
    return sensor != nullptr ? dynamic_cast<model::electrical::Calibration_Linear*>(sensor->GetCalibration()) : nullptr;
}

// The PWM device of a configuration's list; null when there is none.
model::Device* FindPWMDevice(const model::DriveModel& model, int list)
{
    return model.GetElectrical().GetDeviceSet().GetDevice(kPWMSource, list);
}

}  // namespace

PWMSourceTransfer::PWMSourceTransfer(DriveController* drive, ITransferHost* host)
    : SourceTransfer(drive, kPWMSourceGroup, host)
{}

bool PWMSourceTransfer::HasObject() const
{
    return GetVersionIndex() < kNoObjectVersion;
}

// The loop is looked up in the selected model, so the same item and configuration can give a
// different code after SelectModel or a change of control source. A configuration other than 0 or
// 1 is packed with loop 0 and is not looked up.
int PWMSourceTransfer::ValueCode(int item, int configuration) const
{
    int loop = 0;
    if (configuration == 0 || configuration == 1)
        loop = GetSelectedModel().GetSourceKind(configuration);
    return static_cast<int>(SelectorCode::Pack(0, static_cast<std::uint32_t>(item), static_cast<std::uint32_t>(loop), 0,
                                               static_cast<std::uint32_t>(configuration)));
}

const config::FixedPointFormat* PWMSourceTransfer::GetFormat(int, int code)
{
    const auto selector = static_cast<std::uint32_t>(code);
    switch (SelectorCode::Item(selector)) {
        // The offset format of configuration 0 serves both configurations. Without the object
        // there is no offset format, while the scale factor has one at every version.
        case kOffsetItem: return HasObject() ? ClassTransfer::GetFormat(kConfigObject, OffsetParameter(0)) : nullptr;
        case kScaleFactorItem:
            return &config::FixedPointFormat::Get(true, 32, SelectorCode::Channel(selector) == kPositionLoop ? 2 : 18);
        default: return nullptr;
    }
}

double PWMSourceTransfer::GetScale(int, int code)
{
    const auto selector = static_cast<std::uint32_t>(code);
    switch (SelectorCode::Item(selector)) {
        case kOffsetItem: return kOffsetScale;
        case kScaleFactorItem: {
            if (SelectorCode::Mode(selector) != 0)
                return 1.0;
            model::DriveModel& model = GetSelectedModel();
            const int configuration = static_cast<int>(SelectorCode::Unit(selector));
            if (configuration > 1)
                return 1.0;
            // Without a command loop there is nothing to scale to.
            const model::electrical::Calibration_Linear* calibration = model.GetFeedbackCalibration(configuration);
            if (calibration == nullptr)
                return 1.0;
            // With a base gain of 4 the scale is 0.5 * 4 = 2. A velocity loop also multiplies by
            // half the PWM frequency: at 20000 that is 2 * 10000 = 20000. A frequency of zero
            // gives a scale of zero, which StoreSourceDevice refuses.
            double scale = 0.5 * calibration->GetBaseGain();
            if (SelectorCode::Channel(selector) == kVelocityLoop)
                scale *= 0.5 * model.GetElectrical().GetPowerBoard().GetDefaultPwmFrequency();
            return scale;
        }
        default: return 1.0;
    }
}

// Only the scale factor needs this second factor: it is cached as a raw integer, so the format's
// resolution has to be applied by hand. The offset is cached as a double and gets 1.
double PWMSourceTransfer::GetScale2(int objectId, int code)
{
    if (SelectorCode::Item(static_cast<std::uint32_t>(code)) != kScaleFactorItem)
        return 1.0;
    const config::FixedPointFormat* format = GetFormat(objectId, code);
    return format != nullptr ? 1.0 / format->GetResolution() : 1.0;
}

void PWMSourceTransfer::GetScaledLimits(int objectId, int code, double& step, double& min, double& max)
{
    ClassTransfer::GetScaledLimits(objectId, code, step, min, max);
    if (SelectorCode::Item(static_cast<std::uint32_t>(code)) == kOffsetItem) {
        // The base class has already filled in all three values; for the offset the limits are
        // replaced and the step is kept.
        min = -1.0;
        max = 1.0;
    }
}

double PWMSourceTransfer::GetDisplayValue(int objectId, int code, double factor)
{
    // GetScale works on the selected model, so copy 1 has to be selected before the scale is
    // taken; otherwise the value could come from one copy and its scale from the other.
    SelectModel(1);
    const auto selector = static_cast<std::uint32_t>(code);
    const config::FixedPointFormat* format = GetFormat(objectId, code);
    model::Device* device = FindPWMDevice(GetModel(1), static_cast<int>(SelectorCode::Unit(selector)));
    const model::electrical::Calibration_Linear* calibration = device != nullptr ? LinearCalibration(*device) : nullptr;
    if (format == nullptr || calibration == nullptr)
        return 0.0;
    double value = 0.0;
    if (SelectorCode::Item(selector) == kOffsetItem)
        value = calibration->GetOffset();
    else if (SelectorCode::Item(selector) == kScaleFactorItem)
        value = calibration->GetGain();
    return format->RoundForDisplay(value, GetScale(objectId, code), factor);
}

// Yields exactly one source: a cursor of any other kind is moved to the PWM input, and a cursor
// already there ends the walk.
bool PWMSourceTransfer::NextSource(SourceCursor& source)
{
    if (source.GetKind() == kPWMSource.GetKind())
        return false;
    source = kPWMSource;
    return true;
}

std::unique_ptr<model::Device> PWMSourceTransfer::LoadSourceDevice(const SourceCursor&, int slot, int configuration)
{
    if (slot != 0 || !HasObject() || (configuration != 0 && configuration != 1))
        return nullptr;
    model::DriveModel& selected = GetSelectedModel();
    // A configuration without a feedback calibration gets no device, because GetScale would have
    // no base gain to convert the gain with.
    if (selected.GetFeedbackCalibration(configuration) == nullptr)
        return nullptr;
    std::unique_ptr<model::Device> device = model::CreateDevice(
        model::DeviceType::PWMSensor, 0, 0, &selected.GetDigital().GetSignalSet(), GetConfigVersion());
    auto* pwm = dynamic_cast<model::Device_Simple_PWMSensor*>(device.get());
    if (pwm == nullptr)
        return nullptr;
    pwm->AssignSignal(model::digital::SignalKind::PWMDirInput, 0,
                      selected.GetControl().driveConfiguration.IsOptionActive(model::PWMInputOption));
    auto calibration = std::make_unique<model::electrical::Calibration_Linear>();
    GetModel(0).SetFeedbackCalibration(configuration, pwm, calibration,
                                       config::PredefinedUnits::Get(config::UnitIds::Ratio));

    const config::CacheEditor* editor = GetCacheEditor();
    model::electrical::Calibration_Linear* linear = LinearCalibration(*pwm);
    // Without an editor or a linear calibration the device is still returned, but no flags, gain
    // or offset have been read into it.
    if (editor == nullptr || linear == nullptr)
        return device;
    unsigned short flag = 0;
    if (editor->getField<unsigned short>(kConfigObject, kFlagsParameter, kInvertPwmField, flag))
        pwm->SetFlag(0, flag != 0 ? 1 : 0);
    if (editor->getField<unsigned short>(kConfigObject, kFlagsParameter, kInvertDirectionField, flag))
        pwm->SetFlag(1, flag != 0 ? 1 : 0);
    const int gainCode = ValueCode(kScaleFactorItem, configuration);
    int scaleFactor = 0;
    const config::FixedPointFormat* gainFormat = GetFormat(kConfigObject, gainCode);
    // The gain is raw * scale * resolution: a raw 6 with scale 2 and resolution 0.25 gives 3.0. If
    // the read fails, the calibration keeps the gain it had.
    if (gainFormat != nullptr && editor->getValue<int>(kConfigObject, ScaleFactorParameter(configuration), scaleFactor))
        linear->SetGain(scaleFactor * GetScale(kConfigObject, gainCode) * gainFormat->GetResolution());
    double offset = 0.0;
    // The offset is read as a double, so only the scale is applied and no resolution: a cached
    // 0.25 becomes 0.5.
    if (editor->getValue<double>(kConfigObject, OffsetParameter(configuration), offset))
        linear->SetOffset(offset * GetScale(kConfigObject, ValueCode(kOffsetItem, configuration)));
    return device;
}

bool PWMSourceTransfer::StoreSourceDevice(model::Device& device, int slot, const SourceCursor&, int configuration)
{
    // Has to come before ValueCode and GetScale, which take the loop and the base gain from the
    // selected model.
    SelectModel(1);
    auto* pwm = dynamic_cast<model::Device_Simple_PWMSensor*>(&device);
    config::CacheEditor* editor = GetCacheEditor();
    if (slot != 0 || !HasObject() || pwm == nullptr || editor == nullptr || (configuration != 0 && configuration != 1))
        return false;
    model::electrical::Calibration_Linear* linear = LinearCalibration(*pwm);
    if (linear == nullptr)
        return false;

    // Parameter 0 has one pair of flag bits for both configurations, so the configuration stored
    // last decides them. If the first bit cannot be set the second is not tried, but gain and
    // offset are still written and the result is false.
    bool ok = editor->setField<unsigned short>(kConfigObject, kFlagsParameter, kInvertPwmField, pwm->GetFlag(0)) &&
              editor->setField<unsigned short>(kConfigObject, kFlagsParameter, kInvertDirectionField, pwm->GetFlag(1));

    const int gainCode = ValueCode(kScaleFactorItem, configuration);
    const config::FixedPointFormat* gainFormat = GetFormat(kConfigObject, gainCode);
    const double step = gainFormat->GetResolution() * GetScale(kConfigObject, gainCode);
    // The gain is divided by this step next. Zero, infinity and NaN are all refused here, NaN by
    // the isfinite test because it compares unequal to zero.
    if (!(step != 0.0 && std::isfinite(step)))
        return false;
    const int scaleFactor = ToCachedValue<int>(linear->GetGain() / step, nullptr);
    const bool gainWritten = editor->setValue<int>(kConfigObject, ScaleFactorParameter(configuration), scaleFactor);
    // The model takes back what the cache can hold. With a step of 0.5, a gain of 3.1 is 6.2
    // steps; cached as 6, it becomes 3.0 in the model. A failed write leaves the gain alone.
    if (gainWritten)
        linear->SetGain(scaleFactor * step);

    const int offsetCode = ValueCode(kOffsetItem, configuration);
    const double offsetScale = GetScale(kConfigObject, offsetCode);
    // The reverse of loading: an offset of 0.5 is divided by 2 and cached as 0.25, after rounding
    // to the format if there is one.
    double offset = linear->GetOffset() / offsetScale;
    if (const config::FixedPointFormat* format = GetFormat(kConfigObject, offsetCode))
        offset = format->Quantize(offset);
    offset *= GetScale2(kConfigObject, offsetCode);
    const bool offsetWritten = editor->setValue<double>(kConfigObject, OffsetParameter(configuration), offset);
    if (offsetWritten)
        linear->SetOffset(offset * offsetScale);
    return ok && gainWritten && offsetWritten;
}

// Zeroes the scale factor and offset of one configuration and leaves the flag bits, which the
// other configuration shares. Where there is no object or no such configuration, nothing needs
// clearing and that counts as success; a missing editor is a failure.
bool PWMSourceTransfer::ClearSourceDevice(const SourceCursor&, int configuration)
{
    config::CacheEditor* editor = GetCacheEditor();
    if (!HasObject() || (configuration != 0 && configuration != 1))
        return true;
    if (editor == nullptr)
        return false;
    const bool gain = editor->setValue<int>(kConfigObject, ScaleFactorParameter(configuration), 0);
    const bool offset = editor->setValue<double>(kConfigObject, OffsetParameter(configuration), 0.0);
    return gain && offset;
}

bool PWMSourceTransfer::WriteSources(bool wait)
{
    // Without the object this succeeds and no transfer is started, so a caller need not check the
    // version.
    return !HasObject() || TransferObject(kConfigObject, kDirectionWrite, wait);
}

bool PWMSourceTransfer::Exchange(bool wait)
{
    return !HasObject() || TransferObject(kConfigObject, kDirectionRead, wait);
}

PWMStatusTransfer::PWMStatusTransfer(DriveController* drive, ITransferHost* host)
    : ClassTransfer(drive, kPWMStatusGroup, host)
{}

double PWMStatusTransfer::GetScale(int, int parameter)
{
    return parameter == 0 || parameter == 1 ? kStatusScale : 1.0;
}

double PWMStatusTransfer::GetScale2(int, int parameter)
{
    return parameter == 0 || parameter == 1 ? kStatusScale2 : 1.0;
}

// The result is true in every case, even without an editor, so it says nothing about whether a
// reading arrived or changed.
bool PWMStatusTransfer::FromCache(int model)
{
    SelectModel(model);
    const config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr)
        return true;
    // The object holds a single pair of readings, and both configurations' devices receive it. A
    // configuration without a device or sensor is skipped, and a reading that fails leaves the
    // sensor's old value.
    for (int list : {0, 1}) {
        model::Device* device = FindPWMDevice(GetSelectedModel(), list);
        model::electrical::Sensor* sensor = device != nullptr ? device->GetSensor(0) : nullptr;
        if (sensor == nullptr)
            continue;
        double value = 0.0;
        if (editor->getValue<double>(kStateObject, 0, value))
            sensor->SetValue(value * GetScale(kStateObject, 0));
        if (editor->getValue<double>(kStateObject, 1, value))
            sensor->SetSecondaryValue(value * GetScale(kStateObject, 1));
    }
    return true;
}

bool PWMStatusTransfer::Exchange(bool wait)
{
    return TransferObject(kStateObject, kDirectionRead, wait);
}

double PWMStatusTransfer::GetDisplayValue(int objectId, int parameter, double factor)
{
    // FromCache gives both devices the same readings, so configuration 1's device can stand in
    // when configuration 0 has none. With neither, the display shows 0.
    model::Device* device = FindPWMDevice(GetModel(1), 0);
    if (device == nullptr)
        device = FindPWMDevice(GetModel(1), 1);
    const model::electrical::Sensor* sensor = device != nullptr ? device->GetSensor(0) : nullptr;
    const config::FixedPointFormat* format = GetFormat(objectId, parameter);
    if (sensor == nullptr || format == nullptr)
        return 0.0;
    double value = 0.0;
    if (parameter == 0)
        value = sensor->GetValue();
    else if (parameter == 1)
        value = sensor->GetSecondaryValue();
    return format->RoundForDisplay(value, GetScale(objectId, parameter), factor);
}

}  // namespace jov::motion::drive::transfer::electrical
