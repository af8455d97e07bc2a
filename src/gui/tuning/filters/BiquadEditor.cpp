/*
 * Edits one biquad filter stage of one drive configuration, either an ordinary stage or one that
 * stands in for a dedicated current filter. The stage has to be chosen with select, which loads it
 * into working_; a low-pass or notch design then gets its coefficients from a calculator, while a
 * custom one takes them as typed. Each accepted coefficient is written to the working model at
 * once, and apply sends the groups to the drive. Which stage shows a dedicated filter is held in
 * one state common to all editors, and ShownDedicated consults it to direct reads and writes to
 * the right record.
 */
#include "gui/tuning/filters/BiquadEditor.h"

#include "analysis/filters/BiQuadCalculator.h"
#include "app/session/FormTransaction.h"
#include "config/objects/BiquadConfig.h"
#include "config/objects/CurrentParametersConfig.h"
#include "control/controller/DriveLookups.h"
#include "control/resources/HostResources.h"
#include "framework/IFormSession.h"
#include "framework/views/FormMessageBox.h"
#include "model/DriveModel.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;
namespace groups = motion::drive::transfer;
using motion::analysis::drive::BiQuadCalculatorBase;
using motion::analysis::drive::LowPassBiQuadCalculator;
using motion::analysis::drive::NotchBiQuadCalculator;

// Which stage shows each dedicated current filter, shared by every biquad editor: a choice made
// in one form is seen by the other form's editors before it is applied.
struct PendingCurrentFilters {
    // Indexed by Monitor and Redundant; kNoStage means that no stage shows the filter.
    int stage[2] = {BiquadEditor::kNoStage, BiquadEditor::kNoStage};
};

// The single instance is created on the first call and lives until the program ends. Destroying an
// editor does not clear it, so choices outlast a form unless ResetSelection is called.
PendingCurrentFilters& Pending()
{
    static PendingCurrentFilters pending;
    return pending;
}

struct LocationEntry {
    int value;
    const char* text;
};
// In the order the location combo lists them.
constexpr LocationEntry kLocations[] = {
    {BiquadEditor::Disabled, "Disabled"},
    {BiquadEditor::VelocityFeedback, "Velocity Feedback"},
    {BiquadEditor::CommandSource, "Command Source"},
    {BiquadEditor::VelocityCommand, "Velocity Command "},
    {BiquadEditor::CurrentCommand, "Current Command"},
    {BiquadEditor::PositionFeedback, "Position Feedback"},
    {BiquadEditor::CurrentMonitor, "Current Monitor"},
    {BiquadEditor::RedundantCurrent, "Redundant Current Sense"},
};

// Indexed directly by parameter id from Location to A2, so the order here has to follow the ids.
constexpr const char* kLabels[] = {"Location", "K", "B0", "B1", "B2", "A1", "A2"};

// The place of a coefficient among a stage's parameter ids (gain, B0, B1, B2, A1, A2).
constexpr int PlaceOf(int id)
{
    return id - BiquadEditor::K;
}

// Picks the member through a table of member pointers ordered by place. The id must lie between K
// and A2, which acceptDoubleParam checks before it calls this.
double& CoefficientOf(model::BiquadCoefficients& c, int id)
{
    return c.*motion::drive::config::config::kBiquadCoefficientsById[static_cast<std::size_t>(PlaceOf(id))];
}

}  // namespace

BiquadEditor::BiquadEditor(mfcext::mvc::IFormSession& session) : TransferEditor(session)
{}

BiquadEditor::~BiquadEditor() = default;

// Clears the choice for every editor in the program, not for one instance.
void BiquadEditor::ResetSelection()
{
    Pending() = PendingCurrentFilters{};
}

int BiquadEditor::PendingMonitorStage()
{
    return Pending().stage[Monitor];
}

int BiquadEditor::PendingRedundantStage()
{
    return Pending().stage[Redundant];
}

int BiquadEditor::ProtocolIndex() const
{
    auto* resources = motion::host::HostResources::Find(GetDriveController());
    return resources != nullptr ? resources->GetProtocolIndex() : -1;
}

// Gives the object id under which the drive keeps the dedicated filter, or -1 when there is no
// controller or the drive has no such object. The two tests for the filters' presence rest on that
// -1.
int BiquadEditor::ObjectOf(int which) const
{
    if (GetDriveController() == nullptr)
        return -1;
    const auto* object = which == Monitor ? motion::host::GetCurrentParametersOf(*GetDriveController())
                                          : motion::host::GetRedundantCurrentParametersOf(*GetDriveController());
    return object != nullptr ? object->GetObjectId() : -1;
}

bool BiquadEditor::hasMonitorFilter() const
{
    return ObjectOf(Monitor) >= 0;
}

bool BiquadEditor::hasRedundantFilter() const
{
    return ObjectOf(Redundant) >= 0;
}

// Requests the groups that select reads from. The group of the dedicated filters is requested only
// when the drive has at least one of them.
bool BiquadEditor::initialize()
{
    auto* transfers = GetTransferSet();
    if (transfers == nullptr)
        return false;
    transfers->EnsureTransfer(groups::kDriveConfigurationGroup);
    transfers->EnsureTransfer(groups::kBiquadFilterGroup);
    if (hasMonitorFilter() || hasRedundantFilter())
        transfers->EnsureTransfer(groups::kCurrentBiquadFilterGroup);
    return true;
}

model::CommandConfiguration* BiquadEditor::Configuration() const
{
    if (GetModel1() == nullptr)
        return nullptr;
    return &GetModel1()->GetControl().driveConfiguration.GetConfiguration(configuration_);
}

// There is one record per dedicated filter and not one per configuration, so an edit made under
// either configuration changes the same record.
model::BiquadStage* BiquadEditor::DedicatedRecord(int which) const
{
    if (GetModel1() == nullptr)
        return nullptr;
    model::Control& control = GetModel1()->GetControl();
    return which == Monitor ? &control.currentStage1 : &control.currentStage2;
}

// Returns Monitor, Redundant or -1 for an ordinary stage. The transfer group, object, field,
// sample rate and target record all follow from this answer, so changing the pending stage
// redirects all of them together.
int BiquadEditor::ShownDedicated() const
{
    for (int which : {Monitor, Redundant})
        if (Pending().stage[which] == stage_)
            return which;
    return -1;
}

void BiquadEditor::LoadFrom(const model::BiquadStage& stage)
{
    working_.coefficients = stage.GetCoefficients();
    // Coefficients without a design are edited as custom ones.
    working_.type = stage.GetType() == None ? Custom : stage.GetType();
    working_.frequency = stage.GetFrequency();
    working_.q = stage.GetQ();
    RebuildCalculator();
}

// Tries to let the selected stage show a dedicated filter; a stage with a location of its own
// never does. If the filter is active and pending on this stage or a higher one, this stage takes
// it over: with 3 pending, selecting stage 1 moves both the pending stage and the owner to 1,
// whereas selecting stage 5 changes nothing.
bool BiquadEditor::TakeDedicated(int which)
{
    model::CommandConfiguration* configuration = Configuration();
    model::BiquadStage* record = DedicatedRecord(which);
    if (configuration == nullptr || record == nullptr || configuration->GetFilterLocation(stage_) != Disabled)
        return false;
    int& pending = Pending().stage[which];
    if (record->IsFiltering() && pending >= stage_) {
        LoadFrom(*record);
        pending = stage_;
        configuration->SetCurrentFilterLocation(which + 1, stage_);
        return true;
    }
    // A filter that is not active is shown only by the stage already pending for it, and its owner
    // is left as it is.
    if (stage_ == kNoStage || pending != stage_)
        return false;
    LoadFrom(*record);
    return true;
}

void BiquadEditor::select(int configuration, int stage)
{
    // The stage must exist both among the filters and in the configuration's location list. The
    // check comes before any member changes, so a refused selection leaves the editor on its
    // previous stage.
    if (GetModel1() == nullptr || stage < 0 || stage >= GetModel1()->GetControl().biquadFilters.GetStageCount() ||
        stage >= model::CommandConfiguration::kFilterStageCount)
        throw std::invalid_argument("Invalid Biquad filter assignment.");
    configuration_ = configuration == 1 ? 1 : 0;
    stage_ = stage;
    // Emptied first, because a stage that is disabled and shows no dedicated filter loads nothing
    // below and must not keep the previous stage's values.
    working_ = WorkingStage{};
    calculator_.reset();
    model::CommandConfiguration* config = Configuration();
    const bool present[2] = {hasMonitorFilter(), hasRedundantFilter()};
    for (int which : {Monitor, Redundant}) {
        if (!present[which]) {
            // A choice left over from a drive that had this filter would otherwise make
            // ShownDedicated point to a filter this drive lacks.
            Pending().stage[which] = kNoStage;
            continue;
        }
        if (config->GetCurrentFilterLocation(which + 1) >= stage_ && GetTransferSet() != nullptr)
            GetTransferSet()->SyncTransfer(groups::kCurrentBiquadFilterGroup);
        // The monitor filter is tried first, and the first one taken ends the search, so a stage
        // never loads both.
        if (TakeDedicated(which))
            return;
    }
    if (config->GetFilterLocation(stage_) != Disabled)
        LoadFrom(GetModel1()->GetControl().biquadFilters.GetStages()[static_cast<std::size_t>(stage_)]);
}

// A filter's coefficients hold only for the rate at which it runs, and that rate depends on the
// loop in which the stage sits.
double BiquadEditor::sampleRate() const
{
    const model::CommandConfiguration* config = Configuration();
    if (config == nullptr)
        return 1.0;
    const model::ServoTiming& timing = GetModel1()->GetElectrical().GetServoTiming();
    // This has to come before the switch: a stage that shows a dedicated filter has its own
    // location set to Disabled, which would give the fallback of 1.0.
    if (ShownDedicated() >= 0)
        return timing.GetCurrentLoopRate();
    switch (config->GetFilterLocation(stage_)) {
        case VelocityFeedback:
        case VelocityCommand: return timing.GetVelocityLoopRate();
        case CommandSource:
            // The command enters at the outermost loop of the configuration, so its filter runs at
            // the position, velocity or current loop rate according to the mode.
            if (config->IsPositionMode())
                return timing.GetPositionLoopRate();
            return config->IsVelocityMode() ? timing.GetVelocityLoopRate() : timing.GetCurrentLoopRate();
        case PositionFeedback: return timing.GetPositionLoopRate();
        case CurrentCommand: return timing.GetCurrentLoopRate();
        default: return 1.0;
    }
}

// The result is 0 when there is no calculator, as for a custom design or an empty stage.
double BiquadEditor::nyquistFrequency() const
{
    return calculator_ != nullptr ? calculator_->GetNyquistFrequency() : 0.0;
}

// Makes the calculator match the design type and the current sample rate. An existing one is kept
// when both still fit; a cast of a null pointer gives null, so the first creation takes the same
// path as a change of type. Custom designs end up without a calculator, which other methods read
// as a sign that frequency and Q do not apply.
void BiquadEditor::RebuildCalculator()
{
    const double rate = sampleRate();
    const bool stale = calculator_ != nullptr && calculator_->GetSampleFrequency() != rate;
    switch (working_.type) {
        case LowPass:
            if (stale || dynamic_cast<LowPassBiQuadCalculator*>(calculator_.get()) == nullptr)
                calculator_ = std::make_unique<LowPassBiQuadCalculator>(rate);
            break;
        case Notch:
            if (stale || dynamic_cast<NotchBiQuadCalculator*>(calculator_.get()) == nullptr)
                calculator_ = std::make_unique<NotchBiQuadCalculator>(rate);
            break;
        default: calculator_.reset(); return;
    }
    // The calculator starts from the stage's own design where the design is one it can run.
    try {
        calculator_->SetFrequency(working_.frequency);
        calculator_->SetQ(working_.q);
    } catch (const std::invalid_argument&) {
        // A design beyond this rate stays as stored; the user sets a new one.
    }
}

// Replaces the whole stage in the working model, in the dedicated record or among the ordinary
// stages. Nothing goes to the drive until apply.
void BiquadEditor::WriteWorkingToModel()
{
    model::BiquadStage stage;
    stage.SetCoefficients(working_.coefficients);
    // After the coefficients: the pass-through set would reset the design.
    stage.SetDesign(working_.q, working_.frequency, working_.type);
    const int shown = ShownDedicated();
    if (shown >= 0) {
        if (model::BiquadStage* record = DedicatedRecord(shown))
            *record = stage;
    } else if (GetModel1() != nullptr) {
        GetModel1()->GetControl().biquadFilters.SetStage(stage, stage_);
    }
}

bool BiquadEditor::getLabel(int id, QString& text)
{
    if (id < Location || id > A2)
        return false;
    text = QString::fromLatin1(kLabels[id]);
    return true;
}

bool BiquadEditor::getEnumEntries(int id, EnumEntries& entries)
{
    entries.clear();
    if (id == Location) {
        // A dedicated filter is offered only where the drive has it.
        for (const LocationEntry& location : kLocations) {
            if ((location.value == CurrentMonitor && !hasMonitorFilter()) ||
                (location.value == RedundantCurrent && !hasRedundantFilter()))
                continue;
            entries.push_back({location.value, QString::fromLatin1(location.text), false});
        }
        return true;
    }
    if (id == Type) {
        const std::pair<std::uint32_t, const char*> types[] = {
            {LowPass, "Low-Pass"}, {Notch, "Notch"}, {Custom, "Custom"}};
        for (const auto& [value, text] : types)
            entries.push_back({static_cast<int>(value), QString::fromLatin1(text), value == working_.type});
        // The location may have changed since the calculator was made, so listing the types also
        // brings it to the present rate.
        RebuildCalculator();
        return true;
    }
    return false;
}

bool BiquadEditor::getEnumParam(int id, int& value)
{
    if (id == Type) {
        value = static_cast<int>(working_.type);
        return true;
    }
    const model::CommandConfiguration* config = Configuration();
    if (id != Location || config == nullptr)
        return false;
    // The dedicated filter is reported before the configuration's location, which reads Disabled
    // for a stage that shows one.
    switch (ShownDedicated()) {
        case Monitor: value = CurrentMonitor; break;
        case Redundant: value = RedundantCurrent; break;
        default: value = config->GetFilterLocation(stage_);
    }
    return true;
}

bool BiquadEditor::acceptEnumParam(int id, int value)
{
    model::CommandConfiguration* config = Configuration();
    if (config == nullptr)
        return false;
    if (id == Type) {
        const auto type = static_cast<std::uint32_t>(value);
        // A negative value becomes a very large unsigned number in the cast (-1 becomes
        // 4294967295), so this one comparison refuses it too.
        if (type > Custom)
            return false;
        if (type == working_.type)
            return true;
        working_.type = type;
        // A new type starts from a fresh design. Both values must be set before RebuildCalculator,
        // which hands them to the calculator whose coefficients are then pushed.
        working_.frequency = 1.0;
        working_.q = model::BiquadStage::kDefaultQ;
        RebuildCalculator();
        return pushCoefficients();
    }
    if (id != Location)
        return false;
    const bool known = std::any_of(std::begin(kLocations), std::end(kLocations),
                                   [value](const LocationEntry& entry) { return entry.value == value; });
    if (!known)
        return false;
    // Tells apply that the drive configuration has to be written along with the filter.
    assignmentChanged_ = true;
    if (value == CurrentMonitor || value == RedundantCurrent) {
        const int which = value == CurrentMonitor ? Monitor : Redundant;
        config->SetFilterLocation(stage_, Disabled);
        // A stage shows one dedicated filter at most.
        if (Pending().stage[1 - which] == stage_)
            Pending().stage[1 - which] = kNoStage;
        // Only the pending stage changes here; the owner kept in the configuration follows in
        // apply.
        Pending().stage[which] = stage_;
        // The stage edits what the dedicated filter holds.
        if (const model::BiquadStage* record = DedicatedRecord(which))
            LoadFrom(*record);
        return true;
    }
    const int shown = ShownDedicated();
    if (shown >= 0) {
        // The dedicated filter the stage gives up is left passing its input.
        model::BiquadStage fresh;
        fresh.SetDesign(model::BiquadStage::kDefaultQ, 1.0, value != Disabled ? Custom : None);
        *DedicatedRecord(shown) = fresh;
        Pending().stage[shown] = kNoStage;
    }
    // The pending stage has been released and the location is set before the calculator is
    // rebuilt, because sampleRate reads both. The release also makes WriteWorkingToModel below
    // write to the ordinary stage and not to the dedicated record.
    config->SetFilterLocation(stage_, value);
    if (value == Disabled) {
        working_ = WorkingStage{};
        calculator_.reset();
    } else {
        RebuildCalculator();
        // A stage without a calculator, whether custom or previously empty, starts over as a
        // custom one with initial coefficients.
        if (calculator_ == nullptr) {
            working_ = WorkingStage{};
            working_.type = Custom;
        }
    }
    WriteWorkingToModel();
    return true;
}

int BiquadEditor::GetTransferIndex(int /*id*/)
{
    return ShownDedicated() >= 0 ? groups::kCurrentBiquadFilterGroup : groups::kBiquadFilterGroup;
}

// A dedicated filter has an object of its own, while the ordinary stages share one and differ by
// field. kNoObject is returned when the drive has no such object.
int BiquadEditor::GetParamObjectId(int /*id*/)
{
    const int shown = ShownDedicated();
    const int object = shown >= 0 ? ObjectOf(shown) : motion::drive::config::config::BiquadConfig::kObjectId;
    return object >= 0 ? object : kNoObject;
}

// In a dedicated object the field is simply the coefficient's place, from 0 for K to 5 for A2. In
// the shared object it depends on the stage as well as on the drive's protocol.
int BiquadEditor::GetParamFieldId(int id)
{
    if (ShownDedicated() >= 0)
        return PlaceOf(id);
    const auto range = motion::drive::config::config::BiquadConfig::GetCoefficientRange(ProtocolIndex());
    return range.IdOf(stage_, PlaceOf(id));
}

// Frequency and Q are design inputs and come from working_. The coefficients are asked of the
// transfer set, under the group, object and field given by the three methods above.
bool BiquadEditor::getDoubleParam(int id, double& value)
{
    if (id == Frequency) {
        value = working_.frequency;
        return true;
    }
    if (id == Q) {
        value = working_.q;
        return true;
    }
    if (id < K || id > A2 || GetTransferSet() == nullptr)
        return false;
    const int object = GetParamObjectId(id);
    if (object == kNoObject)
        return false;
    value = GetTransferSet()->ConvertValue(GetTransferIndex(id), object, GetParamFieldId(id), 1.0);
    return true;
}

// Takes coefficients only; frequency and Q go through setDesign. A refused value changes neither
// working_ nor the model, and an accepted one stores the entire stage, design included.
bool BiquadEditor::acceptDoubleParam(int id, double value)
{
    if (id < K || id > A2 || !validateDoubleRange(id, value))
        return false;
    // A gain of 0 would let nothing through whatever the other coefficients are, so it is refused
    // even when the range allows it.
    if (id == K && value == 0.0) {
        setMessage(QStringLiteral("Gain K cannot be 0."));
        return false;
    }
    CoefficientOf(working_.coefficients, id) = value;
    WriteWorkingToModel();
    return true;
}

// The calculator is set first, so if it throws, working_ keeps the previous value and the
// exception reaches the caller. The coefficients are not updated here: pushCoefficients has to
// follow.
bool BiquadEditor::setDesign(int id, double value)
{
    if (calculator_ == nullptr)
        return false;
    if (id == Frequency) {
        calculator_->SetFrequency(value);
        working_.frequency = value;
    } else if (id == Q) {
        calculator_->SetQ(value);
        working_.q = value;
    } else {
        return false;
    }
    return true;
}

bool BiquadEditor::pushCoefficients()
{
    const BiQuadCalculatorBase::Coefficients c =
        calculator_ != nullptr ? calculator_->GetCoefficients() : BiQuadCalculatorBase::Coefficients{};
    bool all = true;
    for (const auto& [id, value] : {std::pair{K, c.K}, {A1, c.A1}, {A2, c.A2}, {B0, c.B0}, {B1, c.B1}, {B2, c.B2}})
        all = acceptDoubleParam(id, value) && all;
    return all;
}

bool BiquadEditor::isValid()
{
    const model::BiquadCoefficients& c = working_.coefficients;
    // Both signs of the sum are refused: -1.6 and 0.6 add up to -1.0, whose absolute value differs
    // from 1 by 0.
    if (std::fabs(1.0 - std::fabs(c.a1 + c.a2)) <= model::BiquadStage::kValidityLimit) {
        setMessage(QStringLiteral("Sum of A1 and A2 cannot be 1."));
        return false;
    }
    // With a sum of zero the filter blocks a constant input completely, as with 1, -2 and 1.
    if (std::fabs(c.b0 + c.b1 + c.b2) <= model::BiquadStage::kValidityLimit) {
        setMessage(QStringLiteral("Sum of B0, B1 and B2 cannot be zero."));
        return false;
    }
    return GetTransferSet() == nullptr || GetTransferSet()->NotifyChanged(groups::kDriveConfigurationGroup);
}

bool BiquadEditor::apply()
{
    model::CommandConfiguration* config = Configuration();
    if (config == nullptr || GetSession() == nullptr)
        return false;
    // The stage that shows a dedicated filter owns it; one that gave it up with nobody taking it
    // over leaves it to no stage.
    bool ownerChanged = false;
    bool dedicated = false;
    for (int which : {Monitor, Redundant}) {
        const int pending = Pending().stage[which];
        const int owner = config->GetCurrentFilterLocation(which + 1);
        // Three cases arise. A filter pending here becomes this stage's; one owned here and
        // pending nowhere is released; one owned here but pending on another stage is left alone.
        // With owner 2 and pending 4, the editor of stage 2 does nothing and that of stage 4 takes
        // the filter over.
        if (pending == stage_ && pending != kNoStage) {
            ownerChanged = ownerChanged || owner != stage_;
            config->SetCurrentFilterLocation(which + 1, stage_);
            dedicated = true;
        } else if (owner == stage_ && pending == kNoStage) {
            config->SetCurrentFilterLocation(which + 1, kNoStage);
            ownerChanged = true;
            dedicated = true;
        }
    }
    mfcext::mvc::FormTransaction::Plan plan;
    // Both lists are emptied so that the plan carries nothing but the write steps added below.
    plan.editKinds.clear();
    plan.changedGroups.clear();
    if (assignmentChanged_ || ownerChanged)
        plan.steps.push_back({mfcext::mvc::FormTransaction::Step::Kind::Write, groups::kDriveConfigurationGroup});
    if (dedicated)
        plan.steps.push_back({mfcext::mvc::FormTransaction::Step::Kind::Write, groups::kCurrentBiquadFilterGroup});
    // The ordinary stages are written in every case, even when this stage shows a dedicated
    // filter, since it may have held an ordinary one before.
    plan.steps.push_back({mfcext::mvc::FormTransaction::Step::Kind::Write, groups::kBiquadFilterGroup});
    const auto outcome = mfcext::mvc::FormTransaction(*GetSession()).Apply(plan);
    if (dedicated && outcome.Failed(groups::kCurrentBiquadFilterGroup))
        mfcext::mvc::FormMessageBox(QStringLiteral("Failed Store CurrentBiquadFilter.\n"), QMessageBox::Ok,
                                    QMessageBox::Critical);
    if (!outcome.Succeeded())
        return false;
    // Reached only after success, so a failed attempt keeps the flag and the next one writes the
    // configuration again.
    assignmentChanged_ = false;
    MarkEditorGroupsChanged(*this);
    return true;
}

void BiquadEditor::revertChanges()
{
    auto* transfers = GetTransferSet();
    model::CommandConfiguration* config = Configuration();
    if (transfers == nullptr || config == nullptr)
        return;
    transfers->SyncTransfer(groups::kDriveConfigurationGroup);
    for (int which : {Monitor, Redundant}) {
        const int owner = config->GetCurrentFilterLocation(which + 1);
        int& pending = Pending().stage[which];
        // Only a choice that points to this stage is undone: with owner 4 and pending 2, the
        // editor of stage 2 sets pending back to 4. Choices made for other stages stay, and one
        // match ends the loop because a stage shows one dedicated filter at most.
        if (owner != pending && pending == stage_) {
            pending = owner;
            transfers->SyncTransfer(groups::kCurrentBiquadFilterGroup);
            break;
        }
    }
    transfers->SyncTransfer(groups::kBiquadFilterGroup);
    assignmentChanged_ = false;
}

void BiquadEditor::collectGroups(std::vector<int>& groups)
{
    TransferEditor::collectGroups(groups);
}

}  // namespace jov::setup::qor
