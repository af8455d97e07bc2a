/*
 * Connects the high-resolution scope's setup panel to the stored scope settings and the
 * acquisition engine. Values are asked for and accepted by parameter id; an accepted value goes
 * into ScopeSettings and, where it concerns the acquisition, on to the engine, directly or through
 * the trigger configurator. Several getters also send the stored value on, so filling the panel
 * brings the engine in line with the settings. load() has to run before trigger levels, slopes and
 * sources can reach the engine, since it creates the configurator. Trigger mode, sample rate and
 * time division depend on each other, and acceptMode keeps them matched.
 */
#include "gui/scope/HiResScopeSetup.h"

#include "channel/SerialChannel.h"
#include "daq/DataAcquisitionException.h"
#include "daq/acquisition/IDataAcquisition.h"
#include "daq/categories/SignalCategories.h"
#include "daq/signals/BitfieldSignals.h"
#include "daq/signals/SignalCatalogue.h"
#include "config/support/DebugLog.h"
#include "gui/scope/ScopeEditor.h"
#include "gui/scope/ScopeSettings.h"
#include "gui/scope/TriggerConfigurator.h"

#include <array>
#include <cmath>
#include <limits>

namespace jov::setup::qor {

namespace daq = motion::host::DataAcquisition;

namespace {

// The position of a text is the rate code stored in the settings and given to the engine, so the
// order must not change.
constexpr std::array<const char*, 15> kSampleRateTexts = {"50 usec",  "100 usec", "200 usec", "500 usec", "1 msec",
                                                          "2 msec",   "5 msec",   "10 msec",  "20 msec",  "50 msec",
                                                          "100 msec", "200 msec", "500 msec", "1 sec",    "2 sec"};
// Row i pairs with sample rate i at ten samples per division: row 4 is "10 msec" and rate 4 is "1
// msec". acceptEnumParam uses the same number for both, so the two tables must stay aligned.
constexpr std::array<const char*, ScopeSettings::kTimeDivisions> kTimeDivisionTexts = {
    "500 usec", "1 msec",   "2 msec",   "5 msec",   "10 msec", "20 msec",
    "50 msec",  "100 msec", "200 msec", "500 msec", "1 sec",   "2 sec"};
// Positions are the stored mode values. Roll has to stay last, because a slow serial link is
// offered entries 0 to 2.
constexpr std::array<const char*, 4> kModeTexts = {"Normal", "Single", "Auto", "Roll"};
constexpr std::array<const char*, 2> kSlopeTexts = {"Up", "Down"};
constexpr std::array<const char*, 4> kQualifierTexts = {"Greater than Min", "Less than Max", "In Window",
                                                        "Out of Window"};
// Indexed by parameter id in getLabel; an id beyond the table has no label here.
constexpr std::array<const char*, 12> kHiResSetupLabels = {
    "Sample Rate",         "Time Division",    "Channel Division", "Channel Offset",
    "Channel Offset Unit", "Trigger Location", "Trigger Source",   "Trigger Level",
    "Trigger Level Unit",  "Trigger Slope",    "Trigger Mode",     "Trigger Count"};
// Roll mode runs at 1 msec per sample, or as slow as 50 msec where the link needs it, and offers
// 200 msec to 2 sec per division.
constexpr int kFirstRollRate = ScopeSettings::kDefaultRollRateCode;
constexpr int kLastRollRate = ScopeSettings::kSlowestRollRateCode;
constexpr int kFirstRollDivision = 8;
// Each preset's trigger source by default: the first of its default channels.
constexpr std::array<std::int32_t, 3> kPresetTriggerSources = {25, 15, 5};
// The hundred percent trigger position is not a location the drive takes.
constexpr std::uint32_t kLastLocation = 9;

// Both bounds are inclusive. An entry's value is its position in the full table, not in the list
// shown: Roll's first time division carries 8, not 0, so it can be stored without conversion.
template <std::size_t N>
void AddEntries(mfcext::mvc::JOVDataEditor::EnumEntries& entries, const std::array<const char*, N>& texts,
                std::size_t first = 0, std::size_t last = N - 1)
{
    for (std::size_t i = first; i <= last; ++i)
        entries.push_back({static_cast<int>(i), QString::fromLatin1(texts[i]), false});
}

// Points into the settings store, so a write through it changes the stored channel. Null when the
// selected signal is not a channel; callers have to check.
ScopeSettings::ChannelRecord* CurrentChannel()
{
    ScopeSettings& settings = ScopeSettings::Instance();
    if (!ScopeSettings::hasChannel(settings.selectedSignal))
        return nullptr;
    return &settings.channelRecord(settings.selectedSignal);
}

QString CurrentUnitName()
{
    const SignalCategories::Signal* signal =
        SignalCategories::Instance().findSignal(ScopeSettings::Instance().selectedSignal);
    return signal ? QString::fromStdString(signal->unit) : QString();
}

// Returns a reference so that one helper serves reading and storing. 0 is the first trigger, any
// other number the second.
std::int32_t& SlopeOf(int n)
{
    ScopeSettings& settings = ScopeSettings::Instance();
    return n == 0 ? settings.trigger.triggerSlope1 : settings.trigger.triggerSlope2;
}

std::int32_t& QualifierOf(int n)
{
    ScopeSettings& settings = ScopeSettings::Instance();
    return n == 0 ? settings.trigger.triggerWindow1 : settings.trigger.triggerWindow2;
}

}  // namespace

HiResScopeSetup::HiResScopeSetup(daq::IDataAcquisition* engine, const motion::fieldbus::Channel* channel)
    : engine_(engine), channel_(channel)
{}

HiResScopeSetup::~HiResScopeSetup() = default;

// Translates the mode numbering of the settings into the engine's. Auto and any unknown value
// become the engine's auto mode.
std::int32_t HiResScopeSetup::EngineModeOf(std::int32_t scopeMode)
{
    switch (scopeMode) {
        case ScopeSettings::Normal: return kEngineNormal;
        case ScopeSettings::Single: return kEngineSingle;
        case ScopeSettings::Roll: return kEngineRoll;
        default: return kEngineAuto;
    }
}

// The engine's own mode wins over the stored one. Both paths return an engine code, so compare the
// result with the kEngine values, not with the ScopeSettings modes.
std::int32_t HiResScopeSetup::engineMode() const
{
    return engine_ ? engine_->GetCaptureMode() : EngineModeOf(ScopeSettings::Instance().trigger.triggerMode);
}

// Until this has succeeded there is no configurator, and the trigger level, slope and source
// functions answer false.
bool HiResScopeSetup::load()
{
    if (!engine_)
        return false;
    configurator_ = std::make_unique<TriggerConfigurator>(engine_);
    return true;
}

bool HiResScopeSetup::getLabel(int id, QString& text)
{
    if (id < 0 || id >= static_cast<int>(kHiResSetupLabels.size()))
        return false;
    text = QString::fromLatin1(kHiResSetupLabels[static_cast<std::size_t>(id)]);
    return true;
}

bool HiResScopeSetup::getDoubleParam(int id, double& value)
{
    switch (id) {
        case ChannelOffset: {
            const ScopeSettings::ChannelRecord* channel = CurrentChannel();
            value = channel ? channel->offset : 0.0;
            return true;
        }
        case TriggerLevel:
        case Trigger2Level:
            if (!configurator_)
                return false;
            value = configurator_->GetLevel(id == TriggerLevel ? 0 : 1);
            return true;
        default: return false;
    }
}

// Reading slope, mode or qualifier also applies the stored value to the engine or configurator.
// For a slope the value is filled in even when the answer is false.
bool HiResScopeSetup::getEnumParam(int id, int& value)
{
    ScopeSettings& settings = ScopeSettings::Instance();
    switch (id) {
        case SampleRate: value = settings.rateCode; return true;
        // A stored division that is not in the table gives a negative index; the first entry is
        // shown then.
        case TimeDivision: value = std::max(settings.timeDivisionIndex(), 0); return true;
        case TriggerSlope:
        case Trigger2Slope: {
            const int n = id == TriggerSlope ? 0 : 1;
            value = SlopeOf(n);
            return configurator_ && configurator_->SetSlope(n, value);
        }
        case TriggerMode:
            value = settings.trigger.triggerMode;
            if (engine_)
                engine_->SetCaptureMode(EngineModeOf(value));
            return true;
        case TriggerQualifier:
        case Trigger2Qualifier: {
            const int n = id == TriggerQualifier ? 0 : 1;
            value = QualifierOf(n);
            if (configurator_)
                configurator_->SetQualifier(n, value);
            return true;
        }
        default: return false;
    }
}

// Asking for a trigger source also applies it, and the result tells whether that worked; value is
// set either way.
bool HiResScopeSetup::getIntParam(int id, int& value)
{
    if (id != TriggerSource && id != Trigger2Source)
        return false;
    const int n = id == TriggerSource ? 0 : 1;
    value = ScopeSettings::Instance().triggerSource(n);
    return ApplyTriggerSource(n);
}

// The engine knows the signal by its own id while channel records are kept by classic number,
// hence the conversion. Without an engine or a trigger signal the record of kNoChannel supplies
// the factor.
double HiResScopeSetup::triggerScaleFactor(int n) const
{
    const daq::ISignal* signal = engine_ ? engine_->GetTrigger(n != 0).GetSignal() : nullptr;
    const std::int32_t scopeId = signal ? daq::ToClassicSignalNumber(signal->GetId()) : ScopeSettings::kNoChannel;
    const ScopeSettings::ChannelRecord& channel = ScopeSettings::Instance().channelRecord(scopeId);
    return ScopeSettings::scaleRow(channel.scaleStep).factor;
}

QString HiResScopeSetup::levelUnit(int n) const
{
    const daq::ISignal* signal = engine_ ? engine_->GetTrigger(n != 0).GetSignal() : nullptr;
    if (!signal)
        return {};
    const std::int32_t scopeId = daq::ToClassicSignalNumber(signal->GetId());
    const ScopeSettings::ChannelRecord& channel = ScopeSettings::Instance().channelRecord(scopeId);
    daq::SignalUnit unit = signal->GetUnit();
    // The scale row supplies the prefix shown, so the signal's own one is removed first; otherwise
    // the text could carry two.
    unit.prefix = daq::C_UnitPrefix(daq::E_UnitPrefix::None);
    return QString::fromLatin1(ScopeSettings::scaleRow(channel.scaleStep).prefix) +
           QString::fromStdString(unit.ToString());
}

bool HiResScopeSetup::getStringParam(int id, QString& text)
{
    const ScopeSettings::ChannelRecord* channel = CurrentChannel();
    switch (id) {
        case ChannelDivision:
            if (!channel) {
                text.clear();
                return true;
            }
            // A row with number text "5" and prefix "m" on a signal in A reads "5mA/Div".
            text = QString::fromLatin1(ScopeSettings::scaleRow(channel->scaleStep).numberText) +
                   QString::fromLatin1(ScopeSettings::scaleRow(channel->scaleStep).prefix) + CurrentUnitName() +
                   QStringLiteral("/Div");
            return true;
        case ChannelOffsetUnit:
            text = channel ? QString::fromLatin1(ScopeSettings::scaleRow(channel->scaleStep).prefix) + CurrentUnitName()
                           : QStringLiteral(" ");
            return true;
        // The location counts steps of ten percent: 3 is shown as "30%".
        case TriggerLocation: text = QStringLiteral("%1%").arg(triggerLocation_ * 10); return true;
        case TriggerLevelUnit: text = levelUnit(0); return true;
        case Trigger2LevelUnit: text = levelUnit(1); return true;
        default: return false;
    }
}

bool HiResScopeSetup::isValid()
{
    return engine_ && ScopeEditor::SelectedSignalsValid(*engine_);
}

bool HiResScopeSetup::acceptDoubleParam(int id, double value)
{
    if (id != ChannelOffset && id != TriggerLevel && id != Trigger2Level)
        return false;
    // Infinity and NaN are refused before anything is stored, so the settings keep their last
    // finite value.
    if (!std::isfinite(value)) {
        QString label;
        getLabel(id, label);
        setMessage(QStringLiteral("%1 must be between %2 and %3.")
                       .arg(label)
                       .arg(-std::numeric_limits<double>::max(), 0, 'g')
                       .arg(std::numeric_limits<double>::max(), 0, 'g'));
        return false;
    }
    if (id == ChannelOffset) {
        if (ScopeSettings::ChannelRecord* channel = CurrentChannel())
            channel->offset = value;
        return true;
    }
    const int n = id == TriggerLevel ? 0 : 1;
    // The level is stored before the configurator sees it, so it stays in the settings even when
    // applying it fails or throws.
    ScopeSettings::Instance().setTriggerLevel(n, value);
    try {
        return configurator_ && configurator_->SetLevel(n, value);
    } catch (const std::exception&) {
        // One text for both triggers: the level edit it stands beside says which.
        setMessage(QStringLiteral("Set Trigger1 is invalid."));
        return false;
    }
}

void HiResScopeSetup::setSampleRate(std::int32_t code)
{
    ScopeSettings::Instance().rateCode = code;
    if (engine_)
        engine_->SetSampleRate(daq::E_SampleRate{code});
}

bool HiResScopeSetup::acceptEnumParam(int id, int value)
{
    ScopeSettings& settings = ScopeSettings::Instance();
    switch (id) {
        case SampleRate: setSampleRate(value); return true;
        case TimeDivision:
            settings.timeDivision = ScopeSettings::timeDivisionRow(value);
            // Outside Roll the rate follows the division: choosing row 7, "100 msec", also sets
            // rate 7, "10 msec". Roll keeps its own rate, which may have been slowed for the link.
            if (!isRollMode())
                setSampleRate(value);
            return true;
        case TriggerSlope:
        case Trigger2Slope: {
            const int n = id == TriggerSlope ? 0 : 1;
            SlopeOf(n) = value;
            return configurator_ && configurator_->SetSlope(n, value);
        }
        case TriggerMode: return acceptMode(value);
        case TriggerQualifier:
        case Trigger2Qualifier: {
            const int n = id == TriggerQualifier ? 0 : 1;
            QualifierOf(n) = value;
            if (configurator_)
                configurator_->SetQualifier(n, value);
            return true;
        }
        default: return false;
    }
}

bool HiResScopeSetup::acceptMode(std::int32_t mode)
{
    ScopeSettings& settings = ScopeSettings::Instance();
    // Has to be read before the new mode overwrites the old one; it decides below whether Roll's
    // time base must be undone.
    const bool fromRoll = settings.trigger.triggerMode == ScopeSettings::Roll;
    settings.trigger.triggerMode = mode;
    const std::int32_t code = EngineModeOf(mode);
    motion::drive::config::debugLog("!! HiResScopeSetup::acceptEnumParam. set TriggerMode: " + std::to_string(code) +
                                    ".\n");
    if (engine_)
        engine_->SetCaptureMode(code);
    // With a current preset the time division is left alone on entering Roll, and division and
    // rate are left alone on leaving it.
    const bool stored = settings.hasCurrentPreset();
    // A slower roll rate a slow link needed held for that Roll run: a later one starts again at
    // the default rate.
    if (mode != ScopeSettings::Roll)
        settings.rollRateCode = ScopeSettings::kDefaultRollRateCode;
    if (mode == ScopeSettings::Roll) {
        int division = 0;
        getEnumParam(TimeDivision, division);
        // Roll offers nothing faster than row 8: a division of 4, "10 msec", is raised to "200
        // msec", while 9 stays.
        if (division < kFirstRollDivision && !stored)
            settings.timeDivision = ScopeSettings::timeDivisionRow(kFirstRollDivision);
        if (settings.rateCode != settings.rollRateCode)
            setSampleRate(settings.rollRateCode);
    } else if (fromRoll && !stored) {
        // Roll's time base and rate are its own; between the other modes the time base the user
        // chose is kept.
        const int row = settings.presetId == 0 ? 1 : 4;
        settings.timeDivision = ScopeSettings::timeDivisionRow(row);
        setSampleRate(row);
    }
    return true;
}

bool HiResScopeSetup::acceptIntParam(int id, int value)
{
    ScopeSettings& settings = ScopeSettings::Instance();
    switch (id) {
        case ChannelDivision: {
            ScopeSettings::ChannelRecord* channel = CurrentChannel();
            if (!channel)
                return true;
            const int row = channel->scaleStep;
            // value is a number of steps, not a row: from row 5 a value of 1 leads to row 4 and -1
            // to row 6. A step that leaves the table is accepted without effect.
            const int next = row - value;
            if (next < 0 || next >= ScopeSettings::kScaleRows)
                return true;
            const double from = ScopeSettings::scaleRow(row).factor;
            const double to = ScopeSettings::scaleRow(next).factor;
            // Keeps offset times factor constant, so the offset means the same amount in the new
            // scale: 2 at factor 1 becomes 2000 at factor 0.001.
            if (from != to)
                channel->offset *= from / to;
            channel->scaleStep = next;
            return true;
        }
        case TriggerLocation: {
            const std::int32_t mode = engineMode();
            // The location can be moved in the single and normal engine modes; in others the step
            // is accepted and ignored.
            if (mode != kEngineSingle && mode != kEngineNormal)
                return true;
            // The location stops at 0 and 90 %: a step beyond either end stays there.
            const std::int64_t next = static_cast<std::int64_t>(triggerLocation_) - value;
            // The sum is done in signed 64 bits because the location is unsigned: 0 with a step of
            // 1 gives -1 and is held at 0 instead of wrapping to a huge number. 8 with a step of
            // -3 gives 11 and is held at 9.
            const std::uint32_t location =
                static_cast<std::uint32_t>(std::clamp<std::int64_t>(next, 0, static_cast<std::int64_t>(kLastLocation)));
            settings.trigger.triggerLocation = static_cast<std::int32_t>(location);
            // SetTriggerLocation answers false when the engine already has the position. The
            // second test turns that into success, for example for a step beyond 90 % while
            // standing there.
            return SetTriggerLocation(location * 10.0) || location == triggerLocation_;
        }
        case TriggerSource: return acceptSource(0, value);
        case Trigger2Source: return acceptSource(1, value);
        case TriggerCount: return true;
        default: return false;
    }
}

bool HiResScopeSetup::acceptSource(int n, std::int32_t signalId)
{
    // Signal 0 skips the check, so a trigger can be set to no signal. Other numbers are classic
    // ones and are checked under their engine id.
    if (signalId != 0 && !daq::IsSupportedSignal(daq::ToHiResSignalId(signalId), true))
        return false;
    ScopeSettings& settings = ScopeSettings::Instance();
    if (n == 0) {
        // An unchanged first source is not applied again. The second trigger has no such shortcut,
        // and its answer is true whatever applying it gave.
        if (signalId == settings.trigger.triggerSource1)
            return true;
        settings.setTriggerSource(0, signalId);
        return ApplyTriggerSource(0);
    }
    settings.setTriggerSource(1, signalId);
    ApplyTriggerSource(1);
    return true;
}

bool HiResScopeSetup::getEnumEntries(int id, EnumEntries& entries)
{
    entries.clear();
    // Roll's shorter lists need an engine as well; without one the full tables are offered.
    const bool roll = engine_ && isRollMode();
    switch (id) {
        case SampleRate:
            if (roll)
                AddEntries(entries, kSampleRateTexts, kFirstRollRate, kLastRollRate);
            else
                AddEntries(entries, kSampleRateTexts);
            return true;
        case TimeDivision:
            if (roll)
                AddEntries(entries, kTimeDivisionTexts, kFirstRollDivision);
            else
                AddEntries(entries, kTimeDivisionTexts);
            return true;
        case TriggerSlope:
        case Trigger2Slope: AddEntries(entries, kSlopeTexts); return true;
        case TriggerQualifier:
        case Trigger2Qualifier:
            AddEntries(entries, kQualifierTexts);
            entries.front().selected = true;
            return true;
        case TriggerMode: AddEntries(entries, kModeTexts, 0, IsSlowSerialLink() ? 2 : 3); return true;
        default: return false;
    }
}

// A link at 38400 baud is slow, one at exactly 57600 is not. A channel that is null or not serial
// fails the cast and counts as not slow.
bool HiResScopeSetup::IsSlowSerialLink() const
{
    const auto* serial = dynamic_cast<const motion::fieldbus::SerialChannel*>(channel_);
    return engine_ && serial && serial->GetBaudRate() < 57600;
}

// True means that the engine was given a new position; false covers a missing engine, a value
// outside 0 to below 100, and a position it already has. In the false cases triggerLocation_ is
// untouched.
bool HiResScopeSetup::SetTriggerLocation(double percent)
{
    if (!engine_ || percent < 0.0 || percent >= 100.0)
        return false;
    if (engine_->GetTriggerPosition() == percent)
        return false;
    triggerLocation_ = static_cast<std::uint32_t>(percent / 10.0);
    engine_->SetTriggerPosition(percent);
    return true;
}

bool HiResScopeSetup::SyncTriggerLocation()
{
    const std::int32_t stored = ScopeSettings::Instance().trigger.triggerLocation;
    if (stored == static_cast<std::int32_t>(triggerLocation_) || stored < 0 || stored >= 10)
        return false;
    // Set here first, because SetTriggerLocation leaves the member alone when the engine already
    // has the position; the panel would then go on showing the old percentage.
    triggerLocation_ = static_cast<std::uint32_t>(stored);
    return SetTriggerLocation(stored * 10.0);
}

bool HiResScopeSetup::ResetTriggerSources(int presetIndex)
{
    ScopeSettings& settings = ScopeSettings::Instance();
    if (!settings.hasCurrentPreset() && presetIndex >= 0 &&
        presetIndex < static_cast<int>(kPresetTriggerSources.size())) {
        // Defaults replace the sources just when no preset is current and the index is 0 to 2; the
        // second trigger is then cleared. Otherwise the stored sources are applied as they are.
        settings.setTriggerSource(0, kPresetTriggerSources[static_cast<std::size_t>(presetIndex)]);
        settings.setTriggerSource(1, 0);
    }
    // Both results are taken before they are combined: a direct || would skip the second trigger
    // whenever the first succeeded.
    const bool first = ApplyTriggerSource(0);
    const bool second = ApplyTriggerSource(1);
    return first || second;
}

// The configurator gets just the trigger number, so a new source must be in the settings before
// this call.
bool HiResScopeSetup::ApplyTriggerSource(int n)
{
    return configurator_ && configurator_->SetSource(n);
}

bool HiResScopeSetup::IsSameAggregateSource(int n, const std::set<std::int32_t>& bits) const
{
    return configurator_ && configurator_->IsSameAggregate(n, bits);
}

bool HiResScopeSetup::SetAggregateSource(int n, const std::set<std::int32_t>& bits)
{
    return configurator_ && configurator_->SetAggregateSource(n, bits);
}

}  // namespace jov::setup::qor
