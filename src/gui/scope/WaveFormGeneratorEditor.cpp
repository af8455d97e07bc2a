/*
 * Edits the test wave held in the working model (GetModel1), while the command configuration,
 * units and motor kind come from GetModel0. A stored value reaches the user through
 * toDisplayUnits; an entered one is range-checked by validate, converted back by fromDisplayUnits
 * and stored in the wave. Choosing a target creates or drops that wave, so a target has to come
 * before any number. The wave's target, for an active command together with the configuration's
 * mode, decides which units both conversions use. The edited wave goes on to the transfer cache in
 * apply.
 */
#include "gui/scope/WaveFormGeneratorEditor.h"

#include "gui/driveconfig/units/SessionUnits.h"
#include "model/DriveModel.h"
#include "model/status/Waveform.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <array>
#include <cmath>

namespace jov::setup::qor {

namespace model = motion::drive::model;
namespace transfer = motion::drive::transfer;
using model::status::Waveform;

namespace {

// Unit set numbers passed to UnitLabel, ToUser, FromUser and countScale. Label, conversion and
// calibration of one value must use the same set.
constexpr int kPositionSet = 0;
constexpr int kVelocitySet = 1;
// Drive-level sources 3 and 4 calibrate the position and velocity feedback.
constexpr int kPositionScaleSource = 3;
constexpr int kVelocityScaleSource = 4;
// The waveform object's fields, as the range checks find them.
constexpr int kWaveformObject = 46;
// Rows follow the order of Param, 0 to 5. The third column picks the field of the waveform object:
// 3 for Amplitude, 4 for Offset, 2 for DutyCycle. Target and Frequency name no object; validate
// checks Frequency against two constants instead.
const std::array<mfcext::mvc::TransferEditor::ParamRow, 6> kWaveformParams{{
    {mfcext::mvc::TransferEditor::kNoClass, mfcext::mvc::TransferEditor::kNoObject, 0xFFFF, 0xFFFF},
    {mfcext::mvc::TransferEditor::kNoClass, kWaveformObject, 0, 0xFFFF},
    {mfcext::mvc::TransferEditor::kNoClass, mfcext::mvc::TransferEditor::kNoObject, 0xFFFF, 0xFFFF},
    {mfcext::mvc::TransferEditor::kNoClass, kWaveformObject, 3, 0xFFFF},
    {mfcext::mvc::TransferEditor::kNoClass, kWaveformObject, 4, 0xFFFF},
    {mfcext::mvc::TransferEditor::kNoClass, kWaveformObject, 2, 0xFFFF},
}};
// getLabel indexes this array by Param id, so a parameter that is added or moved needs its label
// at the same position.
const std::array<const char*, 6> kWaveformLabels{"Loop Target", "Signal Type", "Frequency",
                                                 "Amplitude",   "Offset",      "Duty Cycle"};

}  // namespace

WaveFormGeneratorEditor::WaveFormGeneratorEditor(mfcext::mvc::IFormSession& session) : TransferEditor(session)
{
    // The table is passed as pointer and length. It has static storage, so the pointer stays good
    // for the editor's whole life.
    SetParamTable(kWaveformParams.data(), static_cast<int>(kWaveformParams.size()));
}

bool WaveFormGeneratorEditor::initialize()
{
    if (transfer::TransferSet* set = GetTransferSet()) {
        // The wave that apply writes, the configuration that decides targets and units, and the
        // position a position wave starts from each need their own transfer.
        set->EnsureTransfer(transfer::kWaveformGroup);
        set->EnsureTransfer(transfer::kDriveConfigurationGroup);
        set->EnsureTransfer(transfer::kPositionStatusGroup);
    }
    return true;
}

int WaveFormGeneratorEditor::GetTransferIndex(int /*id*/)
{
    return transfer::kWaveformGroup;
}

Waveform* WaveFormGeneratorEditor::waveform() const
{
    // Null stands for "Not Connected" as well as for a missing model, so callers have to test the
    // result before they use it.
    return GetModel1() ? GetModel1()->GetStatus().GetWaveform() : nullptr;
}

const model::CommandConfiguration* WaveFormGeneratorEditor::configuration() const
{
    return GetModel0() ? &GetModel0()->GetControl().driveConfiguration.GetConfiguration(configurationIndex_) : nullptr;
}

std::int32_t WaveFormGeneratorEditor::operatingMode() const
{
    const model::CommandConfiguration* config = configuration();
    return config ? config->GetMode() : 0;
}

bool WaveFormGeneratorEditor::isPositionTarget() const
{
    const Waveform* wave = waveform();
    if (!wave)
        return false;
    const model::CommandConfiguration* config = configuration();
    // An active command drives whatever loop the configuration runs, so its mode has to be asked;
    // without a configuration it does not count as a position.
    return wave->GetTarget() == Waveform::kPosition ||
           (wave->GetTarget() == Waveform::kActiveCommand && config && config->IsPositionMode());
}

bool WaveFormGeneratorEditor::isVelocityTarget() const
{
    const Waveform* wave = waveform();
    if (!wave)
        return false;
    return wave->GetTarget() == Waveform::kVelocity ||
           (wave->GetTarget() == Waveform::kActiveCommand && operatingMode() == model::OperatingMode::Velocity);
}

QString WaveFormGeneratorEditor::amplitudeUnit() const
{
    const Waveform* wave = waveform();
    if (!wave)
        return {};
    const model::CommandConfiguration* config = configuration();
    switch (wave->GetTarget()) {
        case Waveform::kCurrent: return QStringLiteral("Amps");
        case Waveform::kVelocity: return UnitLabel(GetModel0(), kVelocitySet);
        case Waveform::kPosition: return UnitLabel(GetModel0(), kPositionSet);
        case Waveform::kActiveCommand:
            if (config && config->IsPositionMode())
                return UnitLabel(GetModel0(), kPositionSet);
            if (config && config->IsVelocityMode())
                return UnitLabel(GetModel0(), kVelocitySet);
            // An active command that is neither a position nor a velocity, or has no configuration
            // to tell, is labelled as a current.
            return QStringLiteral("Amps");
        default: return {};
    }
}

double WaveFormGeneratorEditor::measuredPositionInUserUnits() const
{
    if (!GetModel0())
        return 0.0;
    // Where the motor stands now: the model's copy is only as fresh as its last read, and a position
    // wave around a stale position would first jump the motor there.
    if (transfer::TransferSet* set = GetTransferSet();
        set != nullptr && set->ExchangeTransfer(transfer::kPositionStatusGroup, true))
        set->TransferFromCache(transfer::kPositionStatusGroup, 0);
    // A failed exchange is no error here: the value then comes from the model's last read.
    return ToUser(GetModel0(), kPositionSet, GetModel0()->GetControl().positionStatus.values[0]);
}

bool WaveFormGeneratorEditor::apply()
{
    Waveform* wave = waveform();
    if (!wave)
        return true;
    // The shape has to be derived before the wave is copied to the cache, or the cache would get
    // shape values of an earlier duty cycle.
    wave->DeriveShapeFromSymmetry();
    return GetTransferSet() && GetTransferSet()->TransferToCache(transfer::kWaveformGroup, false, true);
}

bool WaveFormGeneratorEditor::isValid()
{
    return GetTransferSet() && GetTransferSet()->NotifyChanged(transfer::kWaveformGroup);
}

void WaveFormGeneratorEditor::syncTransfer()
{
    if (GetTransferSet())
        GetTransferSet()->SyncTransfer(transfer::kWaveformGroup);
}

bool WaveFormGeneratorEditor::getLabel(int id, QString& text)
{
    // The check comes before the cast to an unsigned index, where -1 would turn into a huge
    // number.
    if (id < 0 || id >= static_cast<int>(kWaveformLabels.size()))
        return false;
    text = QString::fromLatin1(kWaveformLabels[static_cast<std::size_t>(id)]);
    return true;
}

bool WaveFormGeneratorEditor::getDoubleParam(int id, double& value)
{
    const Waveform* wave = waveform();
    switch (id) {
        // The wave stores a period, the user sees its reciprocal: 0.02 shows as 50. A missing wave
        // or a zero period shows 1 instead of dividing by zero.
        case Frequency: value = (wave && wave->GetPeriod() != 0.0) ? 1.0 / wave->GetPeriod() : 1.0; return true;
        case Amplitude: value = wave ? toDisplayUnits(id, wave->GetAmplitude()) : 0.0; return true;
        case Offset: value = wave ? toDisplayUnits(id, wave->GetOffset()) : 0.0; return true;
        // Symmetry is a fraction and the duty cycle a percentage: 0.25 shows as 25. Without a wave
        // it reads 50.
        case DutyCycle: value = wave ? wave->GetSymmetry() * 100.0 : 50.0; return true;
        default: return false;
    }
}

bool WaveFormGeneratorEditor::getEnumParam(int id, int& value)
{
    const Waveform* wave = waveform();
    switch (id) {
        // A missing wave and a stored target of 6 both read as NotConnected. Otherwise the choice
        // is the target plus one: stored 1 gives VelocityLoop, 2.
        case Target: value = (!wave || wave->GetTarget() == 6) ? NotConnected : wave->GetTarget() + 1; return true;
        // The type comes from the editor and not from the wave, so it can be shown and chosen
        // while no wave exists.
        case Type: value = signalType_; return true;
        default: return false;
    }
}

// The wave holds positions and velocities in the drive's counts (a count, a count a second); the
// feedback's calibration takes them to the base unit the user's units convert from.
double WaveFormGeneratorEditor::countScale(int set) const
{
    const auto model = GetModel0();
    // Without working units the user sees the drive's counts.
    if (WorkingUnitsOf(model) == nullptr)
        return 1.0;
    const int source = set == kVelocitySet ? kVelocityScaleSource : kPositionScaleSource;
    const double scale = model != nullptr ? model->GetSourceScale(source, model::DriveModel::kDriveLevel) : 1.0;
    // A zero, negative, infinite or NaN calibration falls back to 1 (NaN > 0.0 is false), which
    // also keeps fromDisplayUnits from dividing by zero.
    return scale > 0.0 && std::isfinite(scale) ? scale : 1.0;
}

double WaveFormGeneratorEditor::toDisplayUnits(int /*id*/, double value)
{
    // Calibration comes first, then the user's units: at a scale of 0.001, 5000 counts become 5
    // base units, which ToUser converts. Targets that are neither position nor velocity pass the
    // value through unchanged.
    if (isPositionTarget())
        return ToUser(GetModel0(), kPositionSet, value * countScale(kPositionSet));
    if (isVelocityTarget())
        return ToUser(GetModel0(), kVelocitySet, value * countScale(kVelocitySet));
    return value;
}

// The exact inverse of toDisplayUnits, so that a range check compares values in drive units.
double WaveFormGeneratorEditor::fromDisplayUnits(int /*id*/, double value)
{
    // The steps are undone in reverse order: 5 base units at a scale of 0.001 give 5000 counts
    // again.
    if (isPositionTarget())
        return FromUser(GetModel0(), kPositionSet, value) / countScale(kPositionSet);
    if (isVelocityTarget())
        return FromUser(GetModel0(), kVelocitySet, value) / countScale(kVelocitySet);
    return value;
}

bool WaveFormGeneratorEditor::validate(int id, double value)
{
    switch (id) {
        case Frequency: return checkRangeDouble(id, value, kLowestFrequency, kHighestFrequency, 0.0);
        case Amplitude:
        case Offset:
        case DutyCycle:
            // The ranges follow the wave being edited, that of the working copy.
            if (GetTransferSet())
                GetTransferSet()->SetTransferFlag(transfer::kWaveformGroup, 1);
            // The limits apply to the stored form, so a duty cycle of 25 is checked as 0.25 and a
            // position amplitude in counts.
            return validateDoubleRange(id, id == DutyCycle ? value / 100.0 : fromDisplayUnits(id, value));
        default: return false;
    }
}

bool WaveFormGeneratorEditor::acceptDoubleParam(int id, double value)
{
    Waveform* wave = waveform();
    if (!wave) {
        setMessage(QString::fromLatin1(kNotActivated));
        return false;
    }
    // Nothing is stored before the check has passed, so a refused value leaves the wave as it was.
    if (!validate(id, value))
        return false;
    switch (id) {
        // The range check with its lowest frequency of 0.061 comes ahead of this division. A
        // frequency of 50 is stored as a period of 0.02.
        case Frequency: wave->SetPeriod(1.0 / value); return true;
        case Amplitude: wave->SetAmplitude(fromDisplayUnits(id, value)); return true;
        case Offset: wave->SetOffset(fromDisplayUnits(id, value)); return true;
        case DutyCycle: wave->SetSymmetry(value / 100.0); return true;
        default: return false;
    }
}

bool WaveFormGeneratorEditor::acceptEnumParam(int id, int value)
{
    if (!GetModel1())
        return false;
    model::Status& status = GetModel1()->GetStatus();
    if (id == Target) {
        // Dropping the wave also drops its amplitude, offset and period; signalType_ stays and
        // shapes the next wave.
        if (value == NotConnected) {
            status.SetWaveform(nullptr);
            return true;
        }
        if (!status.GetWaveform())
            status.SetWaveform(model::status::CreateWaveform(signalType_).get());
        // The pointer is fetched from the status because the object created above is a temporary
        // that ends with its statement.
        Waveform* wave = status.GetWaveform();
        // The target is set before the offset, since isPositionTarget and the unit conversions
        // read it from the wave. PositionLoop, 3, is stored as 2.
        wave->SetTarget(value - 1);
        // Old numbers would mean something else in the new target's units, so both start at zero,
        // even when the same target is chosen again.
        wave->SetOffset(0.0);
        wave->SetAmplitude(0.0);
        // A position wave swings around where the motor stands.
        if (isPositionTarget())
            setDoubleParam(Offset, measuredPositionInUserUnits());
        return true;
    }
    if (id == Type) {
        const Waveform* wave = status.GetWaveform();
        if (wave && wave->GetType() != value) {
            // The new shape takes over the old wave's settings. For DC the amplitude is zeroed
            // after Assign, so that nothing copied can bring it back.
            std::unique_ptr<Waveform> replaced = model::status::CreateWaveform(value);
            replaced->Assign(*wave);
            if (value == Waveform::kDC)
                replaced->SetAmplitude(0.0);
            status.SetWaveform(replaced.get());
        }
        // Remembered without a wave too: the next target chosen then creates a wave of this type.
        signalType_ = value;
        return true;
    }
    return false;
}

bool WaveFormGeneratorEditor::getEnumEntries(int id, EnumEntries& entries)
{
    entries.clear();
    if (id == Type) {
        entries = {{Waveform::kDC, QStringLiteral("DC")},
                   {Waveform::kSquare, QStringLiteral("Square")},
                   {Waveform::kSawtooth, QStringLiteral("Triangle")},
                   {Waveform::kSine, QStringLiteral("Sinusoidal")}};
        return true;
    }
    if (id != Target)
        return false;
    entries = {{NotConnected, QStringLiteral("Not Connected")}, {CurrentLoop, QStringLiteral("Current Loop")}};
    // The loops offered follow the operating mode: Velocity adds the velocity loop,
    // PositionOverCurrent the position loop, and PositionOverVelocity both.
    const std::int32_t mode = operatingMode();
    if (mode == model::OperatingMode::Velocity || mode == model::OperatingMode::PositionOverVelocity)
        entries.push_back({VelocityLoop, QStringLiteral("Velocity Loop")});
    if (mode == model::OperatingMode::PositionOverCurrent || mode == model::OperatingMode::PositionOverVelocity)
        entries.push_back({PositionLoop, QStringLiteral("Position Loop")});
    // The limiter is offered only when a configuration exists and its limiter type is not 1.
    if (const model::CommandConfiguration* config = configuration(); config && config->GetLimiterType() != 1)
        entries.push_back({CommandLimiter, QStringLiteral("Command Limiter")});
    if (GetModel0() && GetModel0()->GetElectrical().GetMotor().GetDynamics().GetKind() == 1)
        entries.push_back({FluxReference, QStringLiteral("Flux Reference Current Loop")});
    return true;
}

}  // namespace jov::setup::qor
