/*
 * Carries the user's choices between the scope set-up pane, the shared ScopeSettings and the drive
 * model's trace. Time division, slope, mode, trigger source and trigger level are stored in the
 * settings even when there is no trace to write. Reading can write too: the getters for mode,
 * slope and source bring the trace into line with the settings, and so does the first read of a
 * listed time division. initialize derives the base that scales trigger positions, so it belongs
 * before any change of location. Channel parameters act on the selected signal, the trigger level
 * on the signal the trace triggers on.
 */
#include "gui/scope/ScopeSetupEditor.h"

#include "app/session/CUserUnitsTranslation.h"
#include "daq/categories/SignalCategories.h"
#include "gui/driveconfig/units/SessionUnits.h"
#include "gui/scope/ScopeSettings.h"
#include "model/DriveModel.h"
#include "transfer/TransferSet.h"

#include <cmath>
#include <limits>

namespace jov::setup::qor {

namespace model = motion::drive::model;

namespace {

// The settings and the trace number the modes alike, so this one value is compared with both.
constexpr std::int32_t kRoll = 3;
constexpr std::int32_t kLastScaleRow = ScopeSettings::kScaleRows - 1;
// hasChannel also accepts ids 1025 to 1119. The branches for the selected signal test this limit
// as well, so those ids show an empty scale text and an offset of 0.
constexpr std::int32_t kLastCatalogueSignal = 163;

// Indexed by Param, so the order must follow the enum. RawTriggerLocation has no label, and
// getLabel turns it away.
const char* const kScopeSetupLabels[] = {
    "Time Division",  "Channel Division", "Channel Offset",     "Channel Offset Unit", "Trigger Location",
    "Trigger Source", "Trigger Level",    "Trigger Level Unit", "Trigger Slope",       "Trigger Mode"};

// One row for each Param in enum order, RawTriggerLocation included. A new Param needs its row at
// the same position.
const mfcext::mvc::TransferEditor::ParamRow kScopeSetupParams[] = {
    {193, 1078, 65535, 65535}, {193, 1078, 65535, 65535}, {193, 1078, 65535, 65535}, {193, 1078, 65535, 65535},
    {6, 1078, 4, 65535},       {6, 1078, 1, 65535},       {6, 1078, 2, 65535},       {193, 1078, 65535, 65535},
    {193, 1078, 65535, 65535}, {6, 1078, 0, 65535},       {6, 1078, 4, 65535}};

// The unit of a catalogue signal with the scale row's prefix: "mA".
QString PrefixedUnit(std::int32_t signal, const ScopeSettings::ScaleRow& row)
{
    // A signal the catalogue does not know yields the prefix alone.
    const SignalCategories::Signal* entry = SignalCategories::Instance().findSignal(signal);
    return QString::fromLatin1(row.prefix) + (entry ? QString::fromStdString(entry->unit) : QString());
}

}  // namespace

ScopeSetupEditor::ScopeSetupEditor(mfcext::mvc::IFormSession& session) : TransferEditor(session)
{
    SetParamTable(kScopeSetupParams, static_cast<int>(std::size(kScopeSetupParams)));
}

// Null without model 1. It is looked up on each call and not kept, so callers test the result
// every time.
model::status::Trace* ScopeSetupEditor::trace() const
{
    return GetModel1() ? &GetModel1()->GetStatus().trace : nullptr;
}

bool ScopeSetupEditor::initialize()
{
    if (motion::drive::transfer::TransferSet* set = GetTransferSet())
        for (int transfer : {kTraceTransfer, 45, 38})
            set->EnsureTransfer(transfer);
    if (GetModel1()) {
        // A drive that reports no PWM frequency still steps: never a base of 0. A rate that is no
        // number (a board read without its scale) keeps the default.
        const double pwm = GetModel1()->GetElectrical().GetPowerBoard().GetDefaultPwmFrequency();
        // The upper bound keeps the quotient within 32 bits, since casting a larger double to an
        // integer is undefined. A frequency of 16000 gives a base of 80; one below 200 truncates
        // to 0 and is raised to 1.
        if (std::isfinite(pwm) && pwm < 200.0 * std::numeric_limits<std::int32_t>::max())
            locationBase_ = std::max<std::int32_t>(1, static_cast<std::int32_t>(std::trunc(pwm / 200.0)));
    }
    // The location comes from the shared settings before the trace is written; otherwise the
    // member's initial 5 would replace a choice made earlier.
    locationIndex_ = ScopeSettings::Instance().trigger.triggerLocation;
    writeLocation();
    return true;
}

// Turns the table's percentage into a position in samples, truncated: index 5 with a base of 80
// gives 49.7 / 100 * 80 = 39.76, so 39. The index must lie within the table, 0 to 10.
void ScopeSetupEditor::writeLocation()
{
    if (model::status::Trace* t = trace())
        t->SetTriggerPosition(static_cast<std::int32_t>(kLocationTable[static_cast<std::size_t>(locationIndex_)] /
                                                        100.0 * locationBase_));
}

// The period is ten divisions in seconds, and a hundredth of that in Roll: 1 msec a division gives
// 0.01, 200 msec in Roll gives 0.02. The mode is read from the trace and not from the settings, so
// a change of mode must reach the trace before or together with the period.
void ScopeSetupEditor::writeSamplePeriod()
{
    model::status::Trace* t = trace();
    if (!t)
        return;
    const ScopeSettings& settings = ScopeSettings::Instance();
    const double period = settings.timeDivision.count * settings.timeDivision.unit * 10.0;
    t->SetSamplePeriod(t->GetMode() == kRoll ? period / 100.0 : period);
}

bool ScopeSetupEditor::getLabel(int id, QString& text)
{
    if (id < 0 || id > TriggerMode)
        return false;
    text = QString::fromLatin1(kScopeSetupLabels[id]);
    return true;
}

// Factor between the user's unit and the prefixed unit of the trigger signal's scale row. It is
// 1.0 without a trace or for a signal without a channel record, because channelRecord would throw
// for such an id.
double ScopeSetupEditor::triggerFactor() const
{
    model::status::Trace* t = trace();
    if (!t || !ScopeSettings::hasChannel(t->GetTriggerSignal()))
        return 1.0;
    return ScopeSettings::scaleRow(ScopeSettings::Instance().channelRecord(t->GetTriggerSignal()).scaleStep).factor;
}

bool ScopeSetupEditor::getDoubleParam(int id, double& value)
{
    ScopeSettings& settings = ScopeSettings::Instance();
    model::status::Trace* t = trace();
    switch (id) {
        case ChannelOffset:
            value =
                settings.selectedSignal <= kLastCatalogueSignal && ScopeSettings::hasChannel(settings.selectedSignal)
                    ? settings.channelRecord(settings.selectedSignal).offset
                    : 0.0;
            return true;
        case TriggerLevel: {
            if (!t || t->GetTriggerSignal() == model::status::Trace::kNoTriggerSignal) {
                value = 0.0;
                return true;
            }
            // The trace holds the level in the drive's units. It is converted to user units and
            // then divided by the scale factor: 0.5 at a factor of 0.001 shows as 500.
            // acceptDoubleParam takes the same two steps backwards.
            const auto units = TranslationOf(GetSession());
            const double level =
                units ? units->signalToUser(t->GetTriggerSignal(), t->GetTriggerLevel()) : t->GetTriggerLevel();
            value = level / triggerFactor();
            return true;
        }
        default: return false;
    }
}

bool ScopeSetupEditor::acceptDoubleParam(int id, double value)
{
    if (id != ChannelOffset && id != TriggerLevel)
        return false;
    if (!checkRangeDouble(id, value, std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max(), 0.0))
        return false;
    ScopeSettings& settings = ScopeSettings::Instance();
    if (id == ChannelOffset) {
        if (settings.selectedSignal <= kLastCatalogueSignal && ScopeSettings::hasChannel(settings.selectedSignal))
            settings.channelRecord(settings.selectedSignal).offset = value;
        return true;
    }
    // The settings keep the number as entered, in the prefixed unit; the trace gets it multiplied
    // by the factor and converted to drive units.
    settings.triggerLevel1 = value;
    if (model::status::Trace* t = trace()) {
        const auto units = TranslationOf(GetSession());
        const double raw = value * triggerFactor();
        t->SetTriggerLevel(units ? units->signalFromUser(t->GetTriggerSignal(), raw) : raw);
    }
    return true;
}

bool ScopeSetupEditor::getEnumParam(int id, int& value)
{
    ScopeSettings& settings = ScopeSettings::Instance();
    model::status::Trace* t = trace();
    switch (id) {
        case TimeDivision: {
            // A time division that matches no table row shows as row 0, yet leaves the settings
            // alone and the sync pending. The sample period is written just once here; later
            // changes go through acceptEnumParam.
            const int row = settings.timeDivisionIndex();
            value = row < 0 ? 0 : row;
            if (timeBaseSyncPending_ && row >= 0) {
                writeSamplePeriod();
                timeBaseSyncPending_ = false;
            }
            return true;
        }
        case TriggerSlope:
            // The settings win over the trace. The comparison avoids setting an edge the trace
            // already has; the mode below is handled the same way.
            value = settings.trigger.triggerSlope1;
            if (t && t->GetTriggerEdge() != value)
                t->SetTriggerEdge(value);
            return true;
        case TriggerMode:
            value = settings.trigger.triggerMode;
            if (t && t->GetMode() != value)
                t->SetTriggerMode(value);
            return true;
        default: return false;
    }
}

bool ScopeSetupEditor::acceptEnumParam(int id, int value)
{
    ScopeSettings& settings = ScopeSettings::Instance();
    model::status::Trace* t = trace();
    switch (id) {
        case TimeDivision:
            if (value < 0 || value >= ScopeSettings::kTimeDivisions)
                return false;
            settings.timeDivision = ScopeSettings::timeDivisionRow(value);
            writeSamplePeriod();
            return true;
        case TriggerSlope:
            settings.trigger.triggerSlope1 = value;
            if (t)
                t->SetTriggerEdge(value);
            return true;
        case TriggerMode: {
            if (value < 0 || value > kRoll)
                return false;
            // Read before the new mode overwrites it. Leaving Roll without a stored preset puts
            // the time base back to row 4 (10 msec) for presets 1 and 2 and to row 1 (1 msec) for
            // the others.
            const bool fromRoll = settings.trigger.triggerMode == kRoll;
            settings.trigger.triggerMode = value;
            const bool custom = settings.hasCurrentPreset();
            if (value == kRoll) {
                // A time base outside the table reads as row 0, so it counts as too short for Roll
                // and becomes 200 msec. A stored preset keeps its own time division even when that
                // is shorter.
                int row = 0;
                getEnumParam(TimeDivision, row);
                // Roll draws 200 msec a division or more; the mode goes to the trace with its period.
                if (row < kFirstRollDivision) {
                    if (!custom)
                        settings.timeDivision = ScopeSettings::timeDivisionRow(kFirstRollDivision);
                }
                if (t) {
                    // The same hundredth as in writeSamplePeriod, worked out here because the
                    // trace may still be in its old mode.
                    const double period = settings.timeDivision.count * settings.timeDivision.unit * 10.0 / 100.0;
                    t->SetModeAndPeriod(kRoll, period);
                }
                return true;
            }
            // Roll's time base is its own; between the other modes the one the user chose is kept.
            if (fromRoll && !custom)
                settings.timeDivision =
                    ScopeSettings::timeDivisionRow(settings.presetId == 1 || settings.presetId == 2 ? 4 : 1);
            // Mode and period go in one call, so that the trace does not keep Roll's shorter
            // period in the new mode.
            if (t)
                t->SetModeAndPeriod(value, settings.timeDivision.count * settings.timeDivision.unit * 10.0);
            return true;
        }
        default: return false;
    }
}

bool ScopeSetupEditor::getIntParam(int id, int& value)
{
    if (id != TriggerSource)
        return false;
    ScopeSettings& settings = ScopeSettings::Instance();
    // The settings' value is returned even when the signal table has no such entry; the trace then
    // keeps its present signal.
    value = settings.trigger.triggerSource1;
    model::status::Trace* t = trace();
    if (t && GetModel0() && value >= 0 && static_cast<std::size_t>(value) < GetModel0()->GetStatus().signalTable.Size())
        t->SetTriggerSignal(&GetModel0()->GetStatus().signalTable[static_cast<std::size_t>(value)]);
    return true;
}

bool ScopeSetupEditor::acceptIntParam(int id, int value)
{
    ScopeSettings& settings = ScopeSettings::Instance();
    model::status::Trace* t = trace();
    switch (id) {
        case ChannelDivision: {
            if (settings.selectedSignal > kLastCatalogueSignal || !ScopeSettings::hasChannel(settings.selectedSignal))
                return true;
            ScopeSettings::ChannelRecord& record = settings.channelRecord(settings.selectedSignal);
            // The value is a number of steps and counts down the table: from row 18, a value of 1
            // leads to row 17. A step past either end is accepted but changes nothing.
            const std::int32_t next = record.scaleStep - value;
            if (next < 0 || next > kLastScaleRow)
                return true;
            // The offset is held in the row's prefixed unit, so it is converted to stay at the
            // same physical level: an offset of 2 going from factor 1 to 0.001 becomes 2000. Rows
            // that share a factor need no conversion, which also spares the offset any rounding.
            const double oldFactor = ScopeSettings::scaleRow(record.scaleStep).factor;
            const double newFactor = ScopeSettings::scaleRow(next).factor;
            if (oldFactor != newFactor)
                record.offset = record.offset * oldFactor / newFactor;
            record.scaleStep = next;
            return true;
        }
        case TriggerLocation: {
            // The location moves only in Normal and Single, judged by the trace's mode. In other
            // modes the step is taken without effect and without an error.
            if (!t || (t->GetMode() != model::status::Trace::kNormal && t->GetMode() != model::status::Trace::kSingle))
                return true;
            // A step past either end stays at that end.
            locationIndex_ = std::clamp(locationIndex_ - value, 0, kLocations - 1);
            settings.trigger.triggerLocation = locationIndex_;
            writeLocation();
            return true;
        }
        case TriggerSource:
            settings.trigger.triggerSource1 = value;
            if (t && GetModel0() && value >= 0 &&
                static_cast<std::size_t>(value) < GetModel0()->GetStatus().signalTable.Size())
                t->SetTriggerSignal(&GetModel0()->GetStatus().signalTable[static_cast<std::size_t>(value)]);
            return true;
        case RawTriggerLocation:
            // Goes to the trace as it is, past the table and the base; locationIndex_ and the
            // settings keep their values.
            if (t)
                t->SetTriggerPosition(value);
            return true;
        default: return false;
    }
}

bool ScopeSetupEditor::getStringParam(int id, QString& text)
{
    ScopeSettings& settings = ScopeSettings::Instance();
    const bool catalogue =
        settings.selectedSignal <= kLastCatalogueSignal && ScopeSettings::hasChannel(settings.selectedSignal);
    switch (id) {
        case ChannelDivision: {
            text.clear();
            if (catalogue) {
                const ScopeSettings::ScaleRow& row =
                    ScopeSettings::scaleRow(settings.channelRecord(settings.selectedSignal).scaleStep);
                text = QString::fromLatin1(row.numberText) + PrefixedUnit(settings.selectedSignal, row) +
                       QStringLiteral("/Div");
            }
            return true;
        }
        case ChannelOffsetUnit:
            text =
                catalogue
                    ? PrefixedUnit(settings.selectedSignal,
                                   ScopeSettings::scaleRow(settings.channelRecord(settings.selectedSignal).scaleStep))
                    : QStringLiteral(" ");
            return true;
        // The text counts the opposite way to kLocationTable: index 3 reads "30%" while the table
        // holds 69.3.
        case TriggerLocation: text = QStringLiteral("%1%").arg(10 * locationIndex_); return true;
        case TriggerLevelUnit: {
            model::status::Trace* t = trace();
            // Needs both a catalogue entry for the unit and a channel record for the prefix, since
            // channelRecord throws for an unsupported id.
            if (!t || !SignalCategories::Instance().findSignal(t->GetTriggerSignal()) ||
                !ScopeSettings::hasChannel(t->GetTriggerSignal()))
                return false;
            text = PrefixedUnit(t->GetTriggerSignal(),
                                ScopeSettings::scaleRow(settings.channelRecord(t->GetTriggerSignal()).scaleStep));
            return true;
        }
        default: return false;
    }
}

bool ScopeSetupEditor::getEnumEntries(int id, EnumEntries& entries)
{
    entries.clear();
    switch (id) {
        case TimeDivision: {
            // Parallel to the table behind timeDivisionRow; the order of the two must agree.
            static const char* const kTexts[ScopeSettings::kTimeDivisions] = {
                "500 usec", "1 msec",   "2 msec",   "5 msec",   "10 msec", "20 msec",
                "50 msec",  "100 msec", "200 msec", "500 msec", "1 sec",   "2 sec"};
            model::status::Trace* t = trace();
            // Roll's list starts at row 8, but each entry carries its table row as its value, so
            // acceptEnumParam needs no shift.
            const int first = t && t->GetMode() == kRoll ? kFirstRollDivision : 0;
            for (int row = first; row < ScopeSettings::kTimeDivisions; ++row)
                entries.push_back({row, QString::fromLatin1(kTexts[row])});
            return true;
        }
        case TriggerSlope: entries = {{0, QStringLiteral("Up")}, {1, QStringLiteral("Down")}}; return true;
        case TriggerMode:
            entries = {{0, QStringLiteral("Normal")},
                       {1, QStringLiteral("Single")},
                       {2, QStringLiteral("Auto")},
                       {3, QStringLiteral("Roll")}};
            return true;
        default: return false;
    }
}

// Picks up a location that was changed in the settings by other code. A location outside 0 to 10
// is ignored, and an unchanged one does not mark the editor modified.
bool ScopeSetupEditor::syncTriggerLocation()
{
    const std::int32_t location = ScopeSettings::Instance().trigger.triggerLocation;
    if (location == locationIndex_ || location < 0 || location >= kLocations)
        return false;
    locationIndex_ = location;
    writeLocation();
    setModified(true);
    return true;
}

// With a stored preset the source is read from the settings, so the preset must have been applied
// to them beforehand. Otherwise indexes 0, 1 and 2 give signals 25, 15 and 5, and any other index
// keeps the present source.
void ScopeSetupEditor::applyPresetTriggerSource(int presetIndex)
{
    ScopeSettings& settings = ScopeSettings::Instance();
    static constexpr std::int32_t kDefaults[] = {25, 15, 5};
    const std::int32_t source = settings.hasCurrentPreset()           ? settings.trigger.triggerSource1
                                : presetIndex >= 0 && presetIndex < 3 ? kDefaults[presetIndex]
                                                                      : settings.trigger.triggerSource1;
    setIntParam(TriggerSource, source);
}

}  // namespace jov::setup::qor
