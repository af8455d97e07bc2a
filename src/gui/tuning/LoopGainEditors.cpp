/*
 * Turns edits of current, flux, velocity and position loop gains into range-checked changes of the
 * session's working model (model1), and moves them between that model, the parameter cache and the
 * drive. The factories at the end pick variants by the drive's protocol index; each editor's
 * constructor then records its transfer groups, reads the gain ranges, loads the values and takes
 * a snapshot. setValue relies on those ranges, discard puts the snapshot back into model1 and
 * stores it, and hasChangesToSend compares model1 with model0 instead. The current and flux
 * editors work on one CurrentLoop struct, and velocity and position editors of the same number on
 * one GainSet, so an edit made through one also shows in the other's hasChangesToSend.
 */
#include "gui/tuning/LoopGainEditors.h"

#include "config/cache/ObjectIds.h"
#include "config/values/Rounding.h"
#include "control/resources/HostResources.h"
#include "framework/IFormSession.h"
#include "model/DriveModel.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <cmath>

namespace jov::setup::qor {

namespace config = motion::drive::config;
namespace model = motion::drive::model;
namespace transfer = motion::drive::transfer;

namespace {

// Protocol version indexes where the loops changed.
constexpr int kLastLegacyCurrentLoop = 21;
// Up to and including this index, CurrentLoopEditor::load fetches the power-bridge status group
// along with the gains.
constexpr int kLastPowerBridgeStatusUpload = 5;
constexpr int kLastVelocityLoop2 = 23;
constexpr int kLastLegacyPositionLoop = 23;

constexpr int kFieldWeakeningParameter = 4;
constexpr double kFieldWeakeningTop = 65535.0;
constexpr int kPositionFeedbackDrivesCurrent = 3;  // operating mode: position loop into current loop
constexpr int kVelocityFeedbackSource = 4;

// Parameter numbers of the four current-loop gains inside the configuration object. The torque
// gains keep numbers 1 and 2 in both layouts; the flux gains move from 10 and 11 to 5 and 6, so
// the table and the object id must be chosen together.
struct CurrentLoopParameters {
    int kp, ki, fluxKp, fluxKi;
};
constexpr CurrentLoopParameters kLegacyCurrentParameters{1, 2, 10, 11};
constexpr CurrentLoopParameters kNewCurrentParameters{1, 2, 5, 6};

// Inclusive bound: index 21 is legacy, 22 is not. The -1 that stands for missing host resources
// also counts as legacy. The velocity factory uses the same test for its oldest variant.
bool IsLegacyCurrentLoop(int protocolIndex)
{
    return protocolIndex <= kLastLegacyCurrentLoop;
}

}  // namespace

// With a parameter maximum of 100 and a step of 0.5, the slider runs from 0.5 to 100.5. A value of
// 0.4 is refused, 100 is stored as 100, and anything above 100, such as 100.5, is stored as 0.
// FromStored turns that 0 back into 100.5, so the slider returns to its top.
bool OffTopGain::ToStored(double value, double& stored) const
{
    if (value < resolution || value > Maximum())
        return false;
    // The comparison is with Maximum() less one step, which is the drive's own maximum: a value
    // anywhere in the extra step means off and never reaches the drive as an oversized number.
    stored = value > Maximum() - resolution ? 0.0 : config::RoundToStep(value, resolution, 0, Maximum());
    return true;
}

// --- common ---

LoopGainEditor::LoopGainEditor(mfcext::mvc::IFormSession& session) : session_(session)
{}

LoopGainEditor::~LoopGainEditor() = default;

double LoopGainEditor::maximum(int gain) const
{
    // at() throws std::out_of_range for a gain whose range was never read; a negative gain becomes
    // a huge index and throws as well.
    return ranges_.at(static_cast<std::size_t>(gain)).maximum;
}

double LoopGainEditor::resolution(int gain) const
{
    return ranges_.at(static_cast<std::size_t>(gain)).resolution;
}

double LoopGainEditor::sliderMinimum(int) const
{
    return 0.0;
}

// The resources are looked up at each call, so the answer follows the session's present
// controller. Code that compares the index with an upper bound treats -1 as the oldest protocol.
int LoopGainEditor::protocolIndex() const
{
    auto* resources = motion::host::HostResources::Find(session_.GetDriveController());
    return resources != nullptr ? resources->GetProtocolIndex() : -1;
}

// To be asked before calls that use the model or the transfers once the drive may have gone:
// model1() and transfers() do no null check of their own.
bool LoopGainEditor::isAvailable() const
{
    return session_.GetDriveModel1() != nullptr &&
           transfer::TransferSet::Find(session_.GetDriveController()) != nullptr;
}

transfer::TransferSet* LoopGainEditor::transfers() const
{
    return transfer::TransferSet::Get(session_.GetDriveController());
}

// The drive's side of the comparison in hasChangesToSend; the setters here write to model1 and
// leave this copy alone. The session must hold the model, as the pointer is dereferenced
// unchecked.
model::DriveModel& LoopGainEditor::model0() const
{
    return *session_.GetDriveModel0();
}

model::DriveModel& LoopGainEditor::model1() const
{
    return *session_.GetDriveModel1();
}

// Grows ranges_ up to `gain`, and gainCount() is the size of ranges_, so the number of sliders
// follows from the highest gain read. The parameter's minimum is fetched but not kept, since the
// setters bound values below by 0 or by one step.
void LoopGainEditor::readRange(int gain, int group, int objectId, int parameter, double factor)
{
    double step = 0;
    double minimum = 0;
    double maximum = 0;
    transfers()->GetValueInfo(group, objectId, parameter, step, minimum, maximum);
    if (static_cast<int>(ranges_.size()) <= gain)
        ranges_.resize(static_cast<std::size_t>(gain) + 1);
    // A range the drive's ratings cannot give (no peak current yet) offers no value at all.
    const bool usable = std::isfinite(maximum * factor) && std::isfinite(step * factor) && maximum * factor >= 0;
    // An unusable range becomes {0, 0}, which setRounded answers by refusing every value but 0. An
    // infinite or NaN limit would otherwise reach the slider.
    ranges_[static_cast<std::size_t>(gain)] = usable ? GainRange{maximum * factor, step * factor} : GainRange{};
}

bool LoopGainEditor::setRounded(int gain, double value, double& field) const
{
    // Written as a negated "inside" test so that NaN, for which both comparisons are false, is
    // refused too. `field` is a reference into the working model and stays as it was on a refusal.
    if (!(value >= 0 && value <= maximum(gain)))
        return false;
    field = config::RoundToStep(value, resolution(gain), 0, maximum(gain));
    return true;
}

// --- current loop ---

CurrentLoopEditor::CurrentLoopEditor(mfcext::mvc::IFormSession& session, int objectId) : LoopGainEditor(session)
{
    // The object id passed by the derived class also selects the parameter numbers, so the two
    // cannot disagree.
    const CurrentLoopParameters& parameters =
        objectId == config::kCurrentLoopConfig ? kLegacyCurrentParameters : kNewCurrentParameters;
    groups_.push_back(transfer::kCurrentLoopGroup);
    // The exchange with the drive comes before load(), which copies the cached group into the
    // model; the snapshot comes last, so that discard returns to the loaded gains and not to the
    // zeros snapshot_ starts with.
    transfers()->ExchangeTransfer(transfer::kCurrentLoopGroup, true);
    readRange(Kp, transfer::kCurrentLoopGroup, objectId, parameters.kp);
    readRange(Ki, transfer::kCurrentLoopGroup, objectId, parameters.ki);
    load();
    takeSnapshot();
}

bool CurrentLoopEditor::load()
{
    transfer::TransferSet* set = transfers();
    // A session without host resources has index -1 and takes this branch too.
    if (protocolIndex() <= kLastPowerBridgeStatusUpload) {
        set->ExchangeTransfer(transfer::kPowerBridgeStatusGroup, true);
        set->TransferFromCache(transfer::kPowerBridgeStatusGroup, 0);
        set->SyncTransfer(transfer::kPowerBridgeStatusGroup);
    }
    set->TransferFromCache(transfer::kCurrentLoopGroup, 0);
    set->SyncTransfer(transfer::kCurrentLoopGroup);
    return true;
}

bool CurrentLoopEditor::store(bool wait)
{
    return transfers()->TransferToCache(transfer::kCurrentLoopGroup, true, wait);
}

// Restores the two torque gains and leaves the flux gains alone, since those sit in the same
// struct but belong to FluxLoopEditor. The store does not wait for the drive, so its result does
// not tell whether the drive answered.
bool CurrentLoopEditor::discard()
{
    model::CurrentLoop& loop = model1().GetControl().currentLoop;
    loop.torqueProportionalGain = snapshot_[Kp];
    loop.torqueIntegralGain = snapshot_[Ki];
    return store(false);
}

bool CurrentLoopEditor::uploadFromDrive()
{
    return transfers()->ExchangeTransfer(transfer::kCurrentLoopGroup, false);
}

void CurrentLoopEditor::takeSnapshot()
{
    const model::CurrentLoop& loop = model1().GetControl().currentLoop;
    snapshot_[Kp] = loop.torqueProportionalGain;
    snapshot_[Ki] = loop.torqueIntegralGain;
}

// Compares the whole struct, so a changed flux gain counts here as well: both editors store the
// same transfer group.
bool CurrentLoopEditor::hasChangesToSend() const
{
    return !(model0().GetControl().currentLoop == model1().GetControl().currentLoop);
}

// Puts the snapshot gains into a copy of the present loop and compares the two. The other fields
// are equal by construction, so only a change of Kp or Ki since the last snapshot makes the answer
// true.
bool CurrentLoopEditor::isModified() const
{
    const model::CurrentLoop& loop = model1().GetControl().currentLoop;
    model::CurrentLoop taken = loop;
    taken.torqueProportionalGain = snapshot_[Kp];
    taken.torqueIntegralGain = snapshot_[Ki];
    return !(taken == loop);
}

double CurrentLoopEditor::value(int gain) const
{
    const model::CurrentLoop& loop = model1().GetControl().currentLoop;
    return gain == Kp ? loop.torqueProportionalGain : loop.torqueIntegralGain;
}

bool CurrentLoopEditor::setValue(int gain, double value)
{
    model::CurrentLoop& loop = model1().GetControl().currentLoop;
    // The conditional yields a reference to the chosen field, which setRounded then writes in
    // place.
    return setRounded(gain, value, gain == Kp ? loop.torqueProportionalGain : loop.torqueIntegralGain);
}

CurrentLoopEditor_Legacy::CurrentLoopEditor_Legacy(mfcext::mvc::IFormSession& session)
    : CurrentLoopEditor(session, config::kCurrentLoopConfig)
{}

std::string CurrentLoopEditor_Legacy::title(int gain) const
{
    return gain == Kp ? "Kp:" : "Ki:";
}

std::string CurrentLoopEditor_Legacy::units(int gain) const
{
    return gain == Kp ? "(%Vbus)/A " : "(%Vbus)/(A*s)";
}

// Works out both gains in local variables first and writes the model only after the range checks,
// which is what leaves it unchanged on a refusal.
bool CurrentLoopEditor_Legacy::calculateGains()
{
    model::DriveModel& model = model1();
    const model::electrical::MotorDynamics& dynamics = model.GetElectrical().GetMotor().GetDynamics();
    const double resistance = dynamics.electricalValue1;
    const double inductance = dynamics.electricalValue2;
    const double peakCurrent = model.GetElectrical().GetPowerBoard().ratedPeakCurrent;
    const double busVoltage = model.GetStatus().voltageIndication.nominalBusVoltage;
    const double rate = model.GetElectrical().GetServoTiming().GetCurrentLoopRate();
    // The rate is a divisor in both exponents and in Ki, so without a positive rate there is
    // nothing to compute.
    if (rate <= 0)
        return false;

    // A zero inductance would divide by zero, so a and b become 0 instead. Then p and kp are 0
    // too, and the range check below refuses the result.
    const double a = inductance == 0 ? 0.0 : std::exp(-resistance / (inductance * rate));
    const double b = inductance == 0 ? 0.0 : std::exp(-busVoltage / (inductance * rate));
    // exp(-1/3) is about 0.717, so the first factor is at most about 0.283. It shrinks once b is
    // larger, which happens when bus voltage / (inductance * rate) falls below 1/3: at 0.3, b is
    // about 0.741 and the factor about 0.259. A zero resistance makes a equal to 1 and k 0/0, a
    // NaN that carries into kp and is refused by the negated test `!(kp > 0)`.
    const double k = busVoltage == 0 ? 0.0
                                     : (1 - std::max(std::exp(-1.0 / 3.0), b)) *
                                           (1.6 * resistance * 0.5 * peakCurrent) / ((1 - a) * busVoltage);
    const double p = a * k;
    const double q = (1 - a) * k;
    const double kp = busVoltage == 0 ? 0.0 : peakCurrent * p / busVoltage;
    const double ki = 2 * M_PI * q * p / rate;
    // The drive's Ki is what goes to the drive, so it is what the range bounds.
    if (!(kp > 0) || kp >= maximum(Kp) || q < 0 || ki > maximum(Ki))
        return false;
    // The gains are written as computed, not through setRounded, so they need not lie on a step of
    // the gain's resolution.
    model::CurrentLoop& loop = model.GetControl().currentLoop;
    loop.torqueProportionalGain = kp;
    loop.torqueIntegralGain = ki;
    return true;
}

CurrentLoopEditor_New::CurrentLoopEditor_New(mfcext::mvc::IFormSession& session)
    : CurrentLoopEditor(session, config::kCurrentLoopConfig2)
{}

std::string CurrentLoopEditor_New::title(int gain) const
{
    return gain == Kp ? "Gain:" : "Cutoff:";
}

std::string CurrentLoopEditor_New::units(int gain) const
{
    return gain == Kp ? "(%Vbus)/A" : "Hz";
}

// --- flux loop ---

FluxLoopEditor::FluxLoopEditor(mfcext::mvc::IFormSession& session, double fieldWeakeningScale)
    : LoopGainEditor(session),
      scale_(fieldWeakeningScale > 0 && std::isfinite(fieldWeakeningScale) ? fieldWeakeningScale : 1.0)
{
    // The layout is chosen here from the protocol index, with the same bound
    // CreateCurrentLoopEditor uses, so both editors read their ranges from the same configuration
    // object.
    const bool legacy = IsLegacyCurrentLoop(protocolIndex());
    const int objectId = legacy ? config::kCurrentLoopConfig : config::kCurrentLoopConfig2;
    const CurrentLoopParameters& parameters = legacy ? kLegacyCurrentParameters : kNewCurrentParameters;
    groups_.push_back(transfer::kCurrentLoopGroup);
    readRange(Kp, transfer::kCurrentLoopGroup, objectId, parameters.fluxKp);
    readRange(Ki, transfer::kCurrentLoopGroup, objectId, parameters.fluxKi);
    // The factor 1 / scale_ turns the range into rpm, the unit the slider shows. With a scale of
    // 2, the fallback below gives a maximum of 32767.5 rpm in steps of 0.5. scale_ was forced to a
    // positive finite value in the initialiser list, so the division is defined.
    readRange(FieldWeakening, transfer::kCurrentLoopGroup, config::kACInductionConfig, kFieldWeakeningParameter,
              1.0 / scale_);
    // The speed is a plain unsigned 16-bit value, without a fixed-point format that would give
    // its range: the range is the type's, in whole drive units.
    if (ranges_[FieldWeakening].maximum == 0)
        ranges_[FieldWeakening] = {kFieldWeakeningTop / scale_, 1.0 / scale_};
    // These are the values the parameter cache holds already: unlike CurrentLoopEditor, this
    // constructor does not exchange the group with the drive first.
    load();
    takeSnapshot();
}

// Stops at a failed read from the cache, before the group is synced, and reports it;
// CurrentLoopEditor::load answers true in any case.
bool FluxLoopEditor::load()
{
    if (!transfers()->TransferFromCache(transfer::kCurrentLoopGroup, 1))
        return false;
    transfers()->SyncTransfer(transfer::kCurrentLoopGroup);
    return true;
}

bool FluxLoopEditor::store(bool wait)
{
    const bool stored = transfers()->TransferToCache(transfer::kCurrentLoopGroup, true, wait);
    takeSnapshot();
    return stored;
}

bool FluxLoopEditor::discard()
{
    model::CurrentLoop& loop = model1().GetControl().currentLoop;
    loop.fluxProportionalGain = snapshot_[Kp];
    loop.fluxIntegralGain = snapshot_[Ki];
    // The snapshot holds the speed in model units, not in rpm, so it goes back without passing
    // through scale_ and without any rounding.
    loop.fifthValue = snapshot_[FieldWeakening];
    return store(false);
}

bool FluxLoopEditor::uploadFromDrive()
{
    return transfers()->ExchangeTransfer(transfer::kCurrentLoopGroup, false);
}

void FluxLoopEditor::takeSnapshot()
{
    const model::CurrentLoop& loop = model1().GetControl().currentLoop;
    snapshot_[Kp] = loop.fluxProportionalGain;
    snapshot_[Ki] = loop.fluxIntegralGain;
    snapshot_[FieldWeakening] = loop.fifthValue;
}

bool FluxLoopEditor::hasChangesToSend() const
{
    return !(model0().GetControl().currentLoop == model1().GetControl().currentLoop);
}

bool FluxLoopEditor::isModified() const
{
    const model::CurrentLoop& loop = model1().GetControl().currentLoop;
    model::CurrentLoop taken = loop;
    taken.fluxProportionalGain = snapshot_[Kp];
    taken.fluxIntegralGain = snapshot_[Ki];
    taken.fifthValue = snapshot_[FieldWeakening];
    return !(taken == loop);
}

// Gives the speed in rpm and the flux gains as the model holds them. With a scale of 2, a model
// value of 3000 reads as 1500 rpm, and setValue(FieldWeakening, 1500) stores 3000 again.
double FluxLoopEditor::value(int gain) const
{
    const model::CurrentLoop& loop = model1().GetControl().currentLoop;
    switch (gain) {
        case Kp: return loop.fluxProportionalGain;
        case Ki: return loop.fluxIntegralGain;
        default: return loop.fifthValue / scale_;
    }
}

bool FluxLoopEditor::setValue(int gain, double value)
{
    // For the speed, both `value` and maximum() are in rpm here; the conversion to model units
    // comes after the check. NaN is refused, as in setRounded.
    if (!(value >= 0 && value <= maximum(gain)))
        return false;
    model::CurrentLoop& loop = model1().GetControl().currentLoop;
    // The flux gains go as they are; the drive's own format quantises them.
    switch (gain) {
        case Kp: loop.fluxProportionalGain = value; break;
        case Ki: loop.fluxIntegralGain = value; break;
        default: loop.fifthValue = value * scale_; break;
    }
    return true;
}

std::string FluxLoopEditor::title(int gain) const
{
    switch (gain) {
        case Kp: return "Kp:";
        case Ki: return "Ki:";
        // The field-weakening speed has no title of its own, only the unit rpm.
        default: return "";
    }
}

std::string FluxLoopEditor::units(int gain) const
{
    switch (gain) {
        case Kp: return "%V/A";
        case Ki: return "%V/(A*s)";
        default: return "rpm";
    }
}

// --- gain sets ---

GainSetEditor::GainSetEditor(mfcext::mvc::IFormSession& session, int number)
    : LoopGainEditor(session), number_(number),
      group_(number == 0 ? transfer::kGainSet0Group : transfer::kGainSet1Group)
{
    // The gain set's group comes first in groups_; a derived constructor may add more before it
    // calls load(). Loading and the snapshot are left to the derived classes, because load() walks
    // groups_ and the list must be complete by then.
    groups_.push_back(group_);
    transfers()->ExchangeTransfer(group_, true);
}

// Defined here because the header only forward-declares GainSet, and destroying the unique_ptr
// snapshot needs the complete type.
GainSetEditor::~GainSetEditor() = default;

// Number 0 selects set 0 and any other number set 1; driveGainSet and the group chosen in the
// constructor follow the same rule and must stay in step with it.
model::GainSet& GainSetEditor::gainSet() const
{
    model::Control& control = model1().GetControl();
    return number_ == 0 ? control.gainSet0 : control.gainSet1;
}

const model::GainSet& GainSetEditor::driveGainSet() const
{
    const model::Control& control = model0().GetControl();
    return number_ == 0 ? control.gainSet0 : control.gainSet1;
}

// Two passes: every group is read from the cache before the first one is synced.
bool GainSetEditor::load()
{
    for (const int group : groups_)
        transfers()->TransferFromCache(group, 0);
    for (const int group : groups_)
        transfers()->SyncTransfer(group);
    return true;
}

bool GainSetEditor::store(bool wait)
{
    bool stored = true;
    // The transfer stands left of &&, so a failure in one group does not keep the later ones from
    // being written. The result is true only when each group succeeded.
    for (const int group : groups_)
        stored = transfers()->TransferToCache(group, true, wait) && stored;
    return stored;
}

bool GainSetEditor::uploadFromDrive()
{
    return transfers()->ExchangeTransfer(group_, false);
}

void GainSetEditor::takeSnapshot()
{
    // Copies the whole gain set, velocity and position gains alike; each editor's discard picks
    // its own fields from it.
    snapshot_ = std::make_unique<model::GainSet>(gainSet());
}

bool GainSetEditor::hasChangesToSend() const
{
    return !(driveGainSet() == gainSet());
}

bool GainSetEditor::isModified() const
{
    // Without a snapshot there is nothing to compare with, and the editor counts as modified.
    return snapshot_ == nullptr || !(*snapshot_ == gainSet());
}

namespace {

// Drive velocity per user velocity unit.
double VelocityUnitFactor(const model::DriveModel& model)
{
    const model::WorkingUnits* units = model.GetApplication().workingUnits.GetWorkingUnits();
    const double user = units != nullptr ? units->ToUserUnits(model::WorkingUnits::kVelocitySet, 1.0) : 1.0;
    const double factor = 1.0 / (user * model.GetSourceScale(kVelocityFeedbackSource, model::DriveModel::kDriveLevel));
    return std::isfinite(factor) && factor != 0 ? factor : 1.0;
}

struct GainParameters {
    int objectId;
    int parameters[5];
};

}  // namespace

VelocityLoopEditor::VelocityLoopEditor(mfcext::mvc::IFormSession& session, int number, Variant variant)
    : GainSetEditor(session, number), variant_(variant)
{
    // Added before load(), so that the loop settings with the filter are loaded and later stored
    // together with the gain set.
    groups_.push_back(transfer::kVelocityLoopGroup);
    load();
    // Calls this class's override even in the constructor, so the filter settings are captured
    // too. It must follow load() and precede any discard(), which dereferences the snapshot.
    takeSnapshot();
    velocityFactor_ = VelocityUnitFactor(model1());
    // Parameter numbers behind gains 0 to 3, in slider order. V2_0 and V3_0 use the same object
    // and differ in the third gain alone: parameter 2 (Kd) against parameter 3 (damping). The
    // fifth array slot stays 0 and is not read.
    const GainParameters parameters =
        variant == Variant::V1_0   ? GainParameters{config::kVelocityLoopConfig, {2, 3, 4, 5}}
        : variant == Variant::V2_0 ? GainParameters{config::kVelocityLoopConfig2, {0, 1, 2, 4}}
                                   : GainParameters{config::kVelocityLoopConfig2, {0, 1, 3, 4}};
    for (int gain = 0; gain < 4; ++gain)
        readRange(gain, group(), parameters.objectId, parameters.parameters[gain]);
}

// Restores the velocity gains and the filter settings but not the set's position gains, so edits
// made by a position editor on the same set survive.
bool VelocityLoopEditor::discard()
{
    model::GainSet& gains = gainSet();
    gains.velocityGain1 = snapshot().velocityGain1;
    gains.velocityGain2 = snapshot().velocityGain2;
    gains.velocityGain3 = snapshot().velocityGain3;
    gains.velocityAccelerationFeedForward = snapshot().velocityAccelerationFeedForward;
    model::VelocityLoop& loop = model1().GetControl().velocityLoop;
    loop.feedbackFilter = filterSnapshot_;
    loop.filterActive = filterActiveSnapshot_;
    return store(false);
}

void VelocityLoopEditor::takeSnapshot()
{
    GainSetEditor::takeSnapshot();
    const model::VelocityLoop& loop = model1().GetControl().velocityLoop;
    filterSnapshot_ = loop.feedbackFilter;
    filterActiveSnapshot_ = loop.filterActive;
}

// The filter settings live outside the gain set, so the base comparison alone would miss a change
// of cutoff or of the on/off state.
bool VelocityLoopEditor::hasChangesToSend() const
{
    return GainSetEditor::hasChangesToSend() ||
           !(model0().GetControl().velocityLoop == model1().GetControl().velocityLoop);
}

double VelocityLoopEditor::value(int gain) const
{
    const model::GainSet& gains = gainSet();
    switch (gain) {
        case Gain1: return gains.velocityGain1;
        case Gain2: return gains.velocityGain2;
        case Gain3:
            return variant_ == Variant::V3_0
                       ? OffTopGain{ranges_[Gain3].maximum, resolution(Gain3)}.FromStored(gains.velocityGain3)
                       : gains.velocityGain3;
        default: return gains.velocityAccelerationFeedForward;
    }
}

bool VelocityLoopEditor::setValue(int gain, double value)
{
    model::GainSet& gains = gainSet();
    switch (gain) {
        case Gain1: return setRounded(gain, value, gains.velocityGain1);
        case Gain2: return setRounded(gain, value, gains.velocityGain2);
        case Gain3:
            if (variant_ == Variant::V3_0)
                return OffTopGain{ranges_[Gain3].maximum, resolution(Gain3)}.ToStored(value, gains.velocityGain3);
            return setRounded(gain, value, gains.velocityGain3);
        default: return setRounded(gain, value, gains.velocityAccelerationFeedForward);
    }
}

double VelocityLoopEditor::maximum(int gain) const
{
    if (gain == Gain3 && variant_ == Variant::V3_0)
        return OffTopGain{ranges_[Gain3].maximum, resolution(Gain3)}.Maximum();
    return LoopGainEditor::maximum(gain);
}

// The non-zero minimum is also what makes offAtTop() true for the damping gain.
double VelocityLoopEditor::sliderMinimum(int gain) const
{
    return gain == Gain3 && variant_ == Variant::V3_0 ? resolution(Gain3) : 0.0;
}

std::string VelocityLoopEditor::title(int gain) const
{
    switch (gain) {
        case Gain1: return variant_ == Variant::V1_0 ? "Kp:" : "Gain:";
        case Gain2: return variant_ == Variant::V1_0 ? "Ki:" : "Cutoff:";
        case Gain3: return variant_ == Variant::V3_0 ? "Damping:" : "Kd:";
        default: return "Aff:";
    }
}

std::string VelocityLoopEditor::units(int gain) const
{
    switch (gain) {
        case Gain1: return "A/(ct/s)";
        case Gain2: return variant_ == Variant::V1_0 ? "(A/(ct/s))/s" : "Hz";
        case Gain3: return variant_ == Variant::V3_0 ? "Hz" : "(A/(ct/s))*s";
        default: return "A/((ct/s)/s)";
    }
}

// Both ends are excluded: 0 and 5000 are refused, 4999.9 is taken. NaN fails the test as well. The
// value goes to the working model unrounded and reaches the drive with the next store.
bool VelocityLoopEditor::setFilterCutoff(double hertz)
{
    if (!(hertz > 0 && hertz < kFilterCutoffLimit))
        return false;
    model1().GetControl().velocityLoop.feedbackFilter = hertz;
    return true;
}

double VelocityLoopEditor::filterCutoff() const
{
    return model1().GetControl().velocityLoop.feedbackFilter;
}

void VelocityLoopEditor::setFilterActive(bool on)
{
    model1().GetControl().velocityLoop.filterActive = on ? 1 : 0;
}

bool VelocityLoopEditor::filterActive() const
{
    // Any non-zero value read from the drive counts as on, while setFilterActive writes exactly 1
    // or 0.
    return model1().GetControl().velocityLoop.filterActive != 0;
}

PositionLoopEditor::PositionLoopEditor(mfcext::mvc::IFormSession& session, int number, Variant variant)
    : GainSetEditor(session, number), variant_(variant)
{
    load();
    takeSnapshot();
    const model::DriveConfiguration& configuration = model1().GetControl().driveConfiguration;
    // Looks for the command configuration that uses this gain set: configuration 0 if it selects
    // `number`, otherwise configuration 1 is taken without checking its selection. For set 1 with
    // configuration 0 selecting set 0, the mode is read from configuration 1.
    const int used = configuration.GetConfiguration(0).GetGainSetSelect() == number ? 0 : 1;
    drivesCurrent_ = configuration.GetConfiguration(used).GetMode() == kPositionFeedbackDrivesCurrent;
    const int objectId = variant == Variant::Legacy ? config::kPositionLoopConfig : config::kPositionLoopConfig2;
    for (int gain = 0; gain < 5; ++gain) {
        const double factor =
            gain == AccelerationFeedForward && variant == Variant::Legacy ? VelocityUnitFactor(model1()) : 1.0;
        // The gain index doubles as the parameter number: parameters 0 to 4 stand in slider order
        // in both position-loop objects.
        readRange(gain, group(), objectId, gain, factor);
    }
}

// Restores the five position gains only; velocity gains in the same set keep their present values.
bool PositionLoopEditor::discard()
{
    model::GainSet& gains = gainSet();
    gains.positionGain1 = snapshot().positionGain1;
    gains.positionGain2 = snapshot().positionGain2;
    gains.positionGain3 = snapshot().positionGain3;
    gains.positionVelocityFeedForward = snapshot().positionVelocityFeedForward;
    gains.positionAccelerationFeedForward = snapshot().positionAccelerationFeedForward;
    return store(false);
}

double PositionLoopEditor::value(int gain) const
{
    const model::GainSet& gains = gainSet();
    switch (gain) {
        case Gain1: return gains.positionGain1;
        case Gain2: return gains.positionGain2;
        case Gain3:
            return variant_ == Variant::New
                       ? OffTopGain{ranges_[Gain3].maximum, resolution(Gain3)}.FromStored(gains.positionGain3)
                       : gains.positionGain3;
        case VelocityFeedForward: return gains.positionVelocityFeedForward;
        default: return gains.positionAccelerationFeedForward;
    }
}

bool PositionLoopEditor::setValue(int gain, double value)
{
    model::GainSet& gains = gainSet();
    switch (gain) {
        case Gain1: return setRounded(gain, value, gains.positionGain1);
        case Gain2: return setRounded(gain, value, gains.positionGain2);
        // The later variant's damping has an "off" top and is stored through OffTopGain, so 0 in
        // the model means off; the legacy derivative gain takes 0 as an ordinary value.
        case Gain3:
            if (variant_ == Variant::New)
                return OffTopGain{ranges_[Gain3].maximum, resolution(Gain3)}.ToStored(value, gains.positionGain3);
            return setRounded(gain, value, gains.positionGain3);
        case VelocityFeedForward: return setRounded(gain, value, gains.positionVelocityFeedForward);
        default: return setRounded(gain, value, gains.positionAccelerationFeedForward);
    }
}

double PositionLoopEditor::maximum(int gain) const
{
    if (gain == Gain3 && variant_ == Variant::New)
        return OffTopGain{ranges_[Gain3].maximum, resolution(Gain3)}.Maximum();
    return LoopGainEditor::maximum(gain);
}

// One step instead of 0 for damping, because 0 is how "off" is stored and off sits at the slider's
// top.
double PositionLoopEditor::sliderMinimum(int gain) const
{
    return gain == Gain3 && variant_ == Variant::New ? resolution(Gain3) : 0.0;
}

std::string PositionLoopEditor::title(int gain) const
{
    const bool legacy = variant_ == Variant::Legacy;
    switch (gain) {
        case Gain1: return legacy ? "Kp:" : "Gain:";
        case Gain2: return legacy ? "Ki:" : "Cutoff:";
        case Gain3: return legacy ? "Kd:" : "Damping:";
        case VelocityFeedForward: return "Vff:";
        default: return "Aff:";
    }
}

// drivesCurrent_ decides the unit of the first gain in both variants, but that of the second and
// third only for legacy drives; the later ones show cutoff and damping in Hz either way.
std::string PositionLoopEditor::units(int gain) const
{
    const bool legacy = variant_ == Variant::Legacy;
    switch (gain) {
        case Gain1: return drivesCurrent_ ? "A/ct" : "(ct/s)/ct";
        // The integral and the derivative gain carry the proportional gain's units over and times
        // a second, whichever loop the position loop commands.
        case Gain2: return !legacy ? "Hz" : drivesCurrent_ ? "(A/ct)/s" : "((ct/s)/ct)/s";
        case Gain3: return !legacy ? "Hz" : drivesCurrent_ ? "(A/ct)*s" : "((ct/s)/ct)*s";
        case VelocityFeedForward: return "(ct/s)/(ct/s)";
        default: return "A/((ct/s)/s)";
    }
}

// --- factories ---

std::unique_ptr<CurrentLoopEditor> CreateCurrentLoopEditor(mfcext::mvc::IFormSession& session)
{
    auto* resources = motion::host::HostResources::Find(session.GetDriveController());
    const int index = resources != nullptr ? resources->GetProtocolIndex() : -1;
    if (IsLegacyCurrentLoop(index))
        return std::make_unique<CurrentLoopEditor_Legacy>(session);
    return std::make_unique<CurrentLoopEditor_New>(session);
}

std::unique_ptr<FluxLoopEditor> CreateFluxLoopEditor(mfcext::mvc::IFormSession& session)
{
    // The drive counts the field-weakening speed in its own scale; the form shows rpm.
    auto* transfers = motion::drive::transfer::TransferSet::Get(session.GetDriveController());
    // A scale that is zero, negative or not finite is replaced by 1 in the constructor, so the
    // form then shows the drive's own units.
    return std::make_unique<FluxLoopEditor>(
        session,
        transfers->GetScale(transfer::kCurrentLoopGroup, config::kACInductionConfig, kFieldWeakeningParameter));
}

std::unique_ptr<VelocityLoopEditor> CreateVelocityLoopEditor(mfcext::mvc::IFormSession& session, int gainSet)
{
    auto* resources = motion::host::HostResources::Find(session.GetDriveController());
    const int index = resources != nullptr ? resources->GetProtocolIndex() : -1;
    // Up to 21 gives V1_0, 22 and 23 give V2_0, 24 and later V3_0. The order of the tests matters:
    // the second one would also match every V1_0 index.
    const auto variant = IsLegacyCurrentLoop(index)    ? VelocityLoopEditor::Variant::V1_0
                         : index <= kLastVelocityLoop2 ? VelocityLoopEditor::Variant::V2_0
                                                       : VelocityLoopEditor::Variant::V3_0;
    return std::make_unique<VelocityLoopEditor>(session, gainSet, variant);
}

std::unique_ptr<PositionLoopEditor> CreatePositionLoopEditor(mfcext::mvc::IFormSession& session, int gainSet)
{
    auto* resources = motion::host::HostResources::Find(session.GetDriveController());
    const int index = resources != nullptr ? resources->GetProtocolIndex() : -1;
    // The position loop changes at 24, not at 22 like the current loop, so a drive with index 22
    // gets a V2_0 velocity editor together with a legacy position editor.
    return std::make_unique<PositionLoopEditor>(session, gainSet,
                                                index <= kLastLegacyPositionLoop ? PositionLoopEditor::Variant::Legacy
                                                                                 : PositionLoopEditor::Variant::New);
}

}  // namespace jov::setup::qor
