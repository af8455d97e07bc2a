/*
 * Moves a waveform between two model copies and the words of object 46 in the configuration cache.
 * FromCache decodes the words into the chosen copy. ToCache encodes copy 1, transfers the object
 * and then records the wave in copy 0, while Sync overwrites copy 1 with copy 0. Both directions
 * share GetScale, reading by multiplying and writing mostly by dividing. Because GetScale looks at
 * the selected copy's wave, the copy must be selected before a conversion, and its period must be
 * set before anything scaled by the period is decoded.
 */
#include "transfer/status/WaveformTransfer.h"

#include "config/cache/CacheEditor.h"
#include "config/values/FixedPointFormat.h"
#include "model/DriveModel.h"
#include "model/control/DriveLevelSources.h"
#include "model/status/Waveform.h"

#include <array>
#include <cmath>
#include <numbers>

namespace jov::motion::drive::transfer::status {

namespace {

// Kept at namespace scope because GetDependencies returns a span onto this array, which must
// outlive the call.
constexpr std::array<int, 3> kWaveformDependencies{38, 18, 59};
constexpr int kWaveformObject = 46;
// Version indexes from 9 up use kNewWaveformLayout and lower ones use kOldWaveformLayout;
// FromCache and ToCache must make the same choice.
constexpr int kFirstNewLayoutVersion = 9;
constexpr int kModeObject = 112;
constexpr unsigned kActiveConfigurationField = 0;

// Parameters by layout (below index 9 / from 9).
struct WaveformLayout {
    // Each member is a parameter number within object 46. The switches in GetScale, GetFormat and
    // GetScaledLimits repeat these numbers as plain case labels, so a changed number has to be
    // changed there as well.
    int type, period, symmetry, amplitude, offset;
};
constexpr WaveformLayout kOldWaveformLayout{0, 1, 2, 3, 4};
constexpr WaveformLayout kNewWaveformLayout{7, 11, 8, 9, 10};
// The two shape parameters have no counterpart in the new layout, so they are read and written
// only below version index 9.
constexpr int kShape1 = 5;
constexpr int kShape2 = 6;
using model::kVelocityFeedbackSource;

using Waveform = model::status::Waveform;

// Gives an exact power of two, including negative exponents: Pow2(-14) is 1/16384.
double Pow2(int exponent)
{
    return std::ldexp(1.0, exponent);
}

}  // namespace

WaveformTransfer::WaveformTransfer(DriveController* drive, ITransferHost* host)
    : ClassTransfer(drive, kWaveformGroup, host)
{}

std::span<const int> WaveformTransfer::GetDependencies() const
{
    return kWaveformDependencies;
}

// Null means that this copy has no wave, so callers test the result before using it.
model::status::Waveform* WaveformTransfer::Wave(int copy) const
{
    return GetModel(copy).GetStatus().GetWaveform();
}

// Works on the selected copy and returns -1 when it has no wave, which sends the target switches
// in GetScale to their default factor of 1. A target other than kActiveCommand is returned
// unchanged.
int WaveformTransfer::ResolvedTarget() const
{
    const Waveform* wave = Wave(GetSelectedModelIndex());
    if (wave == nullptr)
        return -1;
    if (wave->GetTarget() != Waveform::kActiveCommand)
        return wave->GetTarget();
    unsigned short active = 0;
    config::CacheEditor* editor = GetCacheEditor();
    // Without an editor, or when the active configuration's index cannot be read, the target falls
    // back to 0, the same result as for a configuration in neither position nor velocity mode.
    if (editor == nullptr || !editor->getField<unsigned short>(kModeObject, 0, kActiveConfigurationField, active))
        return 0;
    const auto& configuration = GetSelectedModel().GetControl().driveConfiguration.GetConfiguration(active);
    return configuration.IsPositionMode() ? 2 : configuration.IsVelocityMode() ? 1 : 0;
}

// Returns the factor that turns a cached value into the model's value. Other objects, and a
// selected copy without a wave, get 1.
double WaveformTransfer::GetScale(int objectId, int parameter)
{
    const Waveform* wave = Wave(GetSelectedModelIndex());
    if (objectId != kWaveformObject || wave == nullptr)
        return 1.0;
    const double rate = GetSelectedModel().GetElectrical().GetServoTiming().GetVelocityLoopRate();
    // The rated peak current is taken from copy 0 whichever copy is selected, whereas the loop
    // rate comes from the selected copy.
    const double peak = GetModel(0).GetElectrical().GetPowerBoard().ratedPeakCurrent;
    switch (parameter) {
        case 1:
        // Periods are counted in velocity-loop cycles. At a rate of 4000, a word of 400 is 400 /
        // 4000 = 0.1 s. A rate of zero gives a factor of 1 instead of a division by zero.
        case 11: return rate != 0.0 ? 1.0 / rate : 1.0;
        // The old layout states symmetry in cycles of the period, so the factor depends on the
        // wave's own period. With 0.1 s at a rate of 4000, a word of 200 gives 200 / 401, about
        // 0.499. The added 1 keeps the divisor above zero when the period is 0.
        case 2: return 1.0 / (wave->GetPeriod() * rate + 1.0);
        // The new layout stores symmetry as a fraction of 16384, so a word of 8192 means 0.5 and
        // the period plays no part.
        case 8: return Pow2(-14);
        case 3:
            switch (ResolvedTarget()) {
                case 0:
                // The old amplitude is relative to half the peak, while the offset below is
                // relative to the whole peak. With a peak of 20, a cached 0.5 is an amplitude of 5
                // but an offset of 10.
                case 5: return peak * 0.5;
                case 1: return rate * 0.5;
                case 2: return config::FixedPointFormat::Get(true, 32, 16).GetMaximum();
                case 4: return std::numbers::pi;
                default: return 1.0;
            }
        case 9:
            switch (ResolvedTarget()) {
                case 0:
                // The new amplitude is an integer in 1/65536 of the peak: with a peak of 20, a
                // word of 16384 is 5.
                case 5: return peak * Pow2(-16);
                case 1: return rate * Pow2(-16);
                default: return 1.0;
            }
        case 4:
        case 10:
            switch (ResolvedTarget()) {
                case 0:
                case 5: return peak;
                case 1: return rate;
                case 2: return config::FixedPointFormat::Get(false, 32, 16).GetMaximum();
                case 4: return 2.0 * std::numbers::pi;
                default: return 1.0;
            }
        case kShape1:
        // Shape values scale with the period in loop cycles, and 32 times that for a sine. A
        // period of 0.1 s at a rate of 4000 gives 400, or 12800 for a sine.
        case kShape2: return wave->GetPeriod() * rate * (wave->GetType() == Waveform::kSine ? 32.0 : 1.0);
        default: return 1.0;
    }
}

// For object 46 this always returns a format, so FromCache and ToCache dereference the result
// without a null test. Other objects are left to the base class.
const config::FixedPointFormat* WaveformTransfer::GetFormat(int objectId, int parameter)
{
    if (objectId != kWaveformObject)
        return ClassTransfer::GetFormat(objectId, parameter);
    switch (parameter) {
        case 3: return &config::FixedPointFormat::Get(true, 32, 18);
        case 4:
        case 10: return &config::FixedPointFormat::Get(true, 32, 16);
        case kShape1:
        case kShape2: return &config::FixedPointFormat::Get(true, 32, 30);
        default: return &config::FixedPointFormat::Get(true, 32, 0);
    }
}

// Differs from 1 only when the resolved target is 2, where it is 1/65536.
double WaveformTransfer::GetScale2(int, int)
{
    return Wave(GetSelectedModelIndex()) != nullptr && ResolvedTarget() == 2 ? Pow2(-16) : 1.0;
}

void WaveformTransfer::GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max)
{
    // The base class fills in all three values first. The cases below replace only min and max, so
    // step, and the limits of parameters without a case, stay as the base set them.
    ClassTransfer::GetScaledLimits(objectId, parameter, step, min, max);
    if (objectId != kWaveformObject)
        return;
    const double rate = GetSelectedModel().GetElectrical().GetServoTiming().GetVelocityLoopRate();
    const double peak = GetModel(0).GetElectrical().GetPowerBoard().ratedPeakCurrent;
    // The model holds the over-speed limit in the velocity feedback's calibrated unit; a wave's
    // velocities are in counts a second.
    const double velocityScale =
        GetSelectedModel().GetSourceScale(kVelocityFeedbackSource, model::DriveModel::kDriveLevel);
    // Dividing by the source scale brings the limit to counts a second: a limit of 100 at a scale
    // of 0.01 becomes 10000. A scale that is zero, negative, infinite or not a number is replaced
    // by 1.
    const double overSpeed = GetSelectedModel().GetStatus().velocityIndication.overSpeedLimit /
                             (velocityScale > 0.0 && std::isfinite(velocityScale) ? velocityScale : 1.0);
    const bool hasWave = Wave(GetSelectedModelIndex()) != nullptr;
    const int target = ResolvedTarget();
    switch (parameter) {
        case 1:
        case 11:
            min = 0.0;
            // The longest period is 32768 loop cycles, which is 8.192 s at a rate of 4000. With a
            // rate of zero the range collapses to 0.
            max = rate != 0.0 ? 32768.0 / rate : 0.0;
            break;
        case 2:
        case 8:
            min = 0.0;
            max = 1.0;
            break;
        case 3:
        case 9: {
            if (!hasWave)
                break;
            const int raw = Wave(GetSelectedModelIndex())->GetTarget();
            if (raw == 0) {
                min = -peak;
                max = peak;
            } else if (raw == 1) {
                min = -overSpeed;
                max = overSpeed;
            } else {
                const auto& format = config::FixedPointFormat::Get(true, 32, target == 2 ? 2 : 18);
                min = format.GetMinimum();
                max = format.GetMaximum();
            }
            break;
        }
        case 4:
        case 10: {
            // Without a wave the target is unknown: the base's limits stand.
            if (!hasWave)
                break;
            // This bound remains for resolved targets that have no case below, such as 3.
            double bound = config::FixedPointFormat::Get(true, 32, 16).GetMaximum();
            switch (target) {
                case 0:
                case 5: bound = peak; break;
                case 1: bound = overSpeed; break;
                // The largest signed 32-bit integer.
                case 2: bound = 2147483647.0; break;
                case 4: bound = 2.0 * std::numbers::pi; break;
                default: break;
            }
            min = -bound;
            max = bound;
            break;
        }
        default: break;
    }
}

bool WaveformTransfer::FromCache(int model)
{
    // Selecting comes first because GetScale and ResolvedTarget read the wave of the selected
    // copy.
    SelectModel(model);
    config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr)
        return false;
    const bool newLayout = GetVersionIndex() >= kFirstNewLayoutVersion;
    const WaveformLayout& layout = newLayout ? kNewWaveformLayout : kOldWaveformLayout;
    unsigned short type = 0;
    if (!editor->getValue<unsigned short>(kWaveformObject, layout.type, type))
        return false;
    model::Status& status = GetModel(model).GetStatus();
    // Type 0 means the generator is off: the copy's wave is removed, the other parameters are not
    // read, and this counts as success.
    if (type == 0) {
        status.SetWaveform(nullptr);
        return true;
    }
    if (model == 0 || status.GetWaveform() == nullptr) {
        const auto made = model::status::CreateWaveform(type);
        status.SetWaveform(made.get());
    }
    Waveform& wave = *status.GetWaveform();

    unsigned int word = 0;
    // A field the wave's type does not have is set to 0 without reading the cache. The period is
    // decoded before the rest because the old symmetry scale and the shape scales read it back
    // from the wave. If its word cannot be read, the wave keeps the period it has.
    if (!wave.HasPeriod())
        wave.SetPeriod(0.0);
    else if (editor->getValue<unsigned int>(kWaveformObject, layout.period, word))
        wave.SetPeriod(word * GetScale(kWaveformObject, layout.period));

    if (!wave.HasSymmetry()) {
        wave.SetSymmetry(0.0);
    } else if (newLayout) {
        unsigned short symmetry = 0;
        if (!editor->getValue<unsigned short>(kWaveformObject, layout.symmetry, symmetry))
            return false;
        wave.SetSymmetry(symmetry * GetScale(kWaveformObject, layout.symmetry));
    } else {
        // The variable still holds the period's word, so it is cleared; a failed read then gives a
        // symmetry of 0 rather than one computed from the period.
        word = 0;
        editor->getValue<unsigned int>(kWaveformObject, layout.symmetry, word);
        wave.SetSymmetry(word * GetScale(kWaveformObject, layout.symmetry));
    }

    if (!wave.HasAmplitude()) {
        wave.SetAmplitude(0.0);
    } else if (newLayout) {
        int amplitude = 0;
        if (!editor->getValue<int>(kWaveformObject, layout.amplitude, amplitude))
            return false;
        wave.SetAmplitude(amplitude * GetScale(kWaveformObject, layout.amplitude));
    } else {
        // The editor is given the format before the value is read as a double. The scale applies
        // to that decoded value, not to an integer word as in the new layout.
        editor->SetDynamicFormat(kWaveformObject, layout.amplitude, *GetFormat(kWaveformObject, layout.amplitude));
        double amplitude = 0.0;
        if (!editor->getValue<double>(kWaveformObject, layout.amplitude, amplitude))
            return false;
        wave.SetAmplitude(amplitude * GetScale(kWaveformObject, layout.amplitude));
    }

    if (!newLayout) {
        double shape = 0.0;
        if (!wave.HasShape1())
            wave.SetShapeParameter1(0.0);
        else if (editor->getValue<double>(kWaveformObject, kShape1, shape))
            wave.SetShapeParameter1(shape * GetScale(kWaveformObject, kShape1));
        if (!wave.HasShape2())
            wave.SetShapeParameter2(0.0);
        else if (editor->getValue<double>(kWaveformObject, kShape2, shape))
            wave.SetShapeParameter2(shape * GetScale(kWaveformObject, kShape2));
    }

    double offset = 0.0;
    if (!wave.HasOffset()) {
        wave.SetOffset(0.0);
    } else {
        editor->SetDynamicFormat(kWaveformObject, layout.offset, *GetFormat(kWaveformObject, layout.offset));
        if (editor->getValue<double>(kWaveformObject, layout.offset, offset))
            wave.SetOffset(offset * GetScale(kWaveformObject, layout.offset));
    }
    return true;
}

bool WaveformTransfer::ToCache(bool, bool wait)
{
    // The scales must come from the edited wave, whose period and target may differ from those in
    // copy 0.
    SelectModel(1);
    config::CacheEditor* editor = GetCacheEditor();
    model::Status& applied = GetModel(0).GetStatus();
    const Waveform* edited = Wave(1);
    const bool newLayout = GetVersionIndex() >= kFirstNewLayoutVersion;
    const WaveformLayout& layout = newLayout ? kNewWaveformLayout : kOldWaveformLayout;

    if (edited == nullptr) {
        // With no wave in either copy there is nothing to switch off, so this succeeds even
        // without an editor.
        if (applied.GetWaveform() == nullptr)
            return true;
        // Switch the generator off; whether the drive takes it, the copies agree on no wave.
        if (editor == nullptr)
            return false;
        // The chained writes stop at the first failure, and copy 0 then keeps its wave so that a
        // later call tries again.
        bool written = editor->setValue<unsigned short>(kWaveformObject, layout.type, 0);
        if (newLayout) {
            written = written && editor->setValue<int>(kWaveformObject, layout.amplitude, 0) &&
                      editor->setValue<double>(kWaveformObject, layout.offset, 0.0) &&
                      editor->setValue<unsigned int>(kWaveformObject, layout.period, 0);
        } else {
            written = written && editor->setValue<double>(kWaveformObject, layout.offset, 0.0) &&
                      editor->setValue<double>(kWaveformObject, layout.amplitude, 0.0);
        }
        if (!written)
            return false;
        TransferObject(kWaveformObject, kDirectionWrite, wait);
        applied.SetWaveform(nullptr);
        return true;
    }
    // An edited wave equal to the applied one causes no cache write and no transfer.
    if (applied.GetWaveform() != nullptr && *applied.GetWaveform() == *edited)
        return true;
    // Refused before the first cache write, so the cache is left untouched.
    if (edited->GetTarget() >= 6 || editor == nullptr)
        return false;

    const auto scale = [&](int parameter) { return GetScale(kWaveformObject, parameter); };
    // Keeps the conversion to unsigned within range: negative values and not-a-number become 0,
    // and values above 4294967295 are held at that maximum.
    const auto truncated = [](double value) {
        return value > 0.0 ? static_cast<unsigned int>(std::min(value, 4294967295.0)) : 0u;
    };
    if (!editor->setValue<unsigned short>(kWaveformObject, layout.type, static_cast<unsigned short>(edited->GetType())))
        return false;
    // Adding 0.5 before the cut rounds to the nearest cycle: 0.1 s at a rate of 4000 gives 400.5,
    // stored as 400.
    const unsigned int period = edited->HasPeriod() ? truncated(edited->GetPeriod() / scale(layout.period) + 0.5) : 0;
    if (!editor->setValue<unsigned int>(kWaveformObject, layout.period, period))
        return false;
    if (!newLayout) {
        editor->SetDynamicFormat(kWaveformObject, layout.amplitude, *GetFormat(kWaveformObject, layout.amplitude));
        const double amplitude = edited->HasAmplitude() ? edited->GetAmplitude() / scale(layout.amplitude) : 0.0;
        if (!editor->setValue<double>(kWaveformObject, layout.amplitude, amplitude))
            return false;
        const unsigned int symmetry =
            edited->HasSymmetry() ? truncated(edited->GetSymmetry() / scale(layout.symmetry) + 0.5) : 0;
        if (!editor->setValue<unsigned int>(kWaveformObject, layout.symmetry, symmetry))
            return false;
    } else {
        const double raw = edited->HasAmplitude() ? std::round(edited->GetAmplitude() / scale(layout.amplitude)) : 0.0;
        // A peak or rate of zero makes the scale zero and the quotient infinite or not a number,
        // which is sent as 0. Finite values are clamped so that the cast to int stays in range.
        const int amplitude = std::isfinite(raw) ? static_cast<int>(std::clamp(raw, -2147483648.0, 2147483647.0)) : 0;
        if (!editor->setValue<int>(kWaveformObject, layout.amplitude, amplitude))
            return false;
        const double symmetry = edited->HasSymmetry() ? edited->GetSymmetry() / scale(layout.symmetry) : 0.0;
        // A symmetry of 0.5 becomes 0.5 x 16384 = 8192. The clamp keeps the value within 16 bits.
        if (!editor->setValue<unsigned short>(kWaveformObject, layout.symmetry,
                                              static_cast<unsigned short>(std::clamp(symmetry, 0.0, 65535.0))))
            return false;
    }
    editor->SetDynamicFormat(kWaveformObject, layout.offset, *GetFormat(kWaveformObject, layout.offset));
    const double offset = edited->HasOffset() ? edited->GetOffset() / scale(layout.offset) : 0.0;
    if (!editor->setValue<double>(kWaveformObject, layout.offset, offset))
        return false;
    if (!newLayout) {
        // Shape values the format cannot hold are sent as 0.
        const double limit = GetFormat(kWaveformObject, kShape1)->GetMaximum();
        double shape1 =
            edited->HasShape1() ? edited->GetShapeParameter1() / GetScaleRatio(kWaveformObject, kShape1) : 0.0;
        double shape2 = edited->HasShape2() ? edited->GetShapeParameter2() / scale(kShape2) : 0.0;
        editor->setValue<double>(kWaveformObject, kShape1, shape1 > limit ? 0.0 : shape1);
        editor->setValue<double>(kWaveformObject, kShape2, shape2 > limit ? 0.0 : shape2);
    }
    // Copy 0 takes the edited wave only after the transfer succeeds. After a failure the copies
    // still differ, so the next call writes the object again.
    if (!TransferObject(kWaveformObject, kDirectionWrite, wait))
        return false;
    applied.SetWaveform(edited);
    return true;
}

// Does nothing and returns false, whatever the argument.
bool WaveformTransfer::Exchange(bool)
{
    return false;
}

// Replaces the edited wave with the applied one, discarding pending edits; if copy 0 has no wave,
// copy 1 ends up without one too.
void WaveformTransfer::Sync()
{
    GetModel(1).GetStatus().SetWaveform(Wave(0));
}

}  // namespace jov::motion::drive::transfer::status
