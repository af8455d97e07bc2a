#include "gui/driveconfig/io/PLSEditors.h"

#include "gui/driveconfig/tables/ChoiceTables.h"
#include "gui/driveconfig/units/EditorRows.h"
#include "gui/driveconfig/units/SessionUnits.h"
#include "model/DriveModel.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

namespace jov::setup::qor {

namespace {

using namespace rows;

namespace model = motion::drive::model;
using motion::drive::transfer::kProgLimitSwitchGroup;
constexpr int kSwitchClass = 121;
constexpr int kMaxRepeats = 255;

constexpr Row kSwitchRows[] = {
    {kNone, kNoObject, 0, kNoFlags}, {kNone, kNoObject, 1, kNoFlags}, {kSwitchClass, kNoObject, 1, kNoFlags}};

// Fields of parameters 4, 5, 6 and 9 of each pattern.
constexpr Row kPatternRows[2][10] = {{{kNone, kNoObject, 0, kNoFlags},
                                      {kNone, kNoObject, 1, kNoFlags},
                                      {kNone, kNoObject, 2, kNoFlags},
                                      {kNone, kNoObject, 3, kNoFlags},
                                      {kSwitchClass, kNoObject, 3, kNoFlags},
                                      {kSwitchClass, kNoObject, 4, kNoFlags},
                                      {kSwitchClass, kNoObject, 6, kNoFlags},
                                      {kNone, kNoObject, 7, kNoFlags},
                                      {kNone, kNoObject, 8, kNoFlags},
                                      {kSwitchClass, kNoObject, 5, kNoFlags}},
                                     {{kNone, kNoObject, 0, kNoFlags},
                                      {kNone, kNoObject, 1, kNoFlags},
                                      {kNone, kNoObject, 2, kNoFlags},
                                      {kNone, kNoObject, 3, kNoFlags},
                                      {kSwitchClass, kNoObject, 8, kNoFlags},
                                      {kSwitchClass, kNoObject, 9, kNoFlags},
                                      {kSwitchClass, kNoObject, 11, kNoFlags},
                                      {kNone, kNoObject, 7, kNoFlags},
                                      {kNone, kNoObject, 8, kNoFlags},
                                      {kSwitchClass, kNoObject, 10, kNoFlags}}};

bool IsPositionParam(int id)
{
    return id == PLSPatternEditor::Lower || id == PLSPatternEditor::Upper || id == PLSPatternEditor::Delta;
}

}  // namespace

// --- ProgLimitSwitchEditor

ProgLimitSwitchEditor::ProgLimitSwitchEditor(mfcext::mvc::IFormSession& session) : DriveValueEditor(session)
{
    SetParamTable(kSwitchRows, 3);
}

model::ProgLimitSwitch* ProgLimitSwitchEditor::Switch() const
{
    return GetModel1() != nullptr ? &GetModel1()->GetDigital().GetLimitSwitches() : nullptr;
}

int ProgLimitSwitchEditor::GetTransferIndex(int)
{
    return kProgLimitSwitchGroup;
}

void ProgLimitSwitchEditor::SetSourceNames(const QString& measured, const QString& demand)
{
    measured_ = measured;
    demand_ = demand;
}

bool ProgLimitSwitchEditor::initialize()
{
    if (GetTransferSet() == nullptr || Switch() == nullptr)
        return false;
    GetTransferSet()->EnsureTransfer(kProgLimitSwitchGroup);
    GetTransferSet()->EnsureTransfer(motion::drive::transfer::kWorkingUnitsGroup);
    return true;
}

void ProgLimitSwitchEditor::revertChanges()
{
    if (GetTransferSet() != nullptr)
        GetTransferSet()->SyncTransfer(kProgLimitSwitchGroup);
}

bool ProgLimitSwitchEditor::requiresParameter(int id)
{
    if (Switch() == nullptr)
        return false;
    const bool enabled = Switch()->GetEnabled() != 0;
    switch (id) {
        case Source: return true;
        case Mode: return enabled;
        case Rollover: return enabled && Switch()->GetConfigField2() == 0;
        default: return false;
    }
}

bool ProgLimitSwitchEditor::getLabel(int id, QString& text)
{
    static const char* const kLabels[] = {"Signal", "Mode", "Rollover"};
    if (id < 0 || id > 2)
        return false;
    text = QString::fromLatin1(kLabels[id]);
    return true;
}

bool ProgLimitSwitchEditor::getUnits(int id, QString& text)
{
    if (id != Rollover)
        return false;
    text = UnitLabel(GetModel0(), kPositionSet);
    return true;
}

bool ProgLimitSwitchEditor::getEnumEntries(int id, EnumEntries& entries)
{
    entries.clear();
    if (id == Source) {
        entries.push_back({0, QStringLiteral("Disabled"), false});
        entries.push_back({1, measured_.isEmpty() ? QStringLiteral("Position Measured") : measured_, false});
        entries.push_back({2, demand_.isEmpty() ? QStringLiteral("Position Demand") : demand_, false});
        return true;
    }
    if (id == Mode) {
        entries = tables::Entries(tables::kPlsMode);
        return true;
    }
    return false;
}

bool ProgLimitSwitchEditor::getEnumParam(int id, int& value)
{
    if (Switch() == nullptr)
        return false;
    if (id == Source)
        value = Switch()->GetEnabled();
    else if (id == Mode)
        value = Switch()->GetConfigField2() == 0 ? 1 : 0;
    else
        return false;
    return true;
}

bool ProgLimitSwitchEditor::acceptEnumParam(int id, int value)
{
    if (Switch() == nullptr)
        return false;
    if (id == Source && value >= 0 && value <= 2)
        Switch()->SetEnabled(value);
    else if (id == Mode)
        Switch()->SetConfigField2(value == 1 ? 0 : 1);
    else
        return false;
    return true;
}

double ProgLimitSwitchEditor::toDisplayUnits(int id, double value)
{
    return id == Rollover ? ToUser(GetModel0(), kPositionSet, value) : value;
}

double ProgLimitSwitchEditor::fromDisplayUnits(int id, double value)
{
    return id == Rollover ? FromUser(GetModel0(), kPositionSet, value) : value;
}

bool ProgLimitSwitchEditor::acceptDoubleParam(int id, double value)
{
    if (id != Rollover || !requiresParameter(id))
        return false;
    const double distance = ToResolution(id, fromDisplayUnits(id, value));
    if (!validateDoubleRange(id, distance))
        return false;
    Switch()->SetRolloverPositionCount(distance);
    return true;
}

bool ProgLimitSwitchEditor::isValid()
{
    if (Switch() == nullptr)
        return false;
    if (Switch()->GetEnabled() == 0 || Switch()->GetConfigField2() != 0)
        return true;
    const double distance = Switch()->GetRolloverPositionCount();
    for (std::size_t k = 0; k < model::ProgLimitSwitch::kGeneratorCount; ++k) {
        const auto& pattern = Switch()->GetPulseGenerator(k);
        const auto within = [distance](double x) { return x >= 0.0 && x <= distance; };
        if (!within(pattern.GetLowerPosition()) || !within(pattern.GetUpperPosition()) ||
            pattern.GetRepeatDelta() > distance) {
            setMessage(QStringLiteral(
                "In rollover mode, the edges and repeat delta\nmust be between 0 and the rollover distance."));
            return false;
        }
    }
    return true;
}

// --- PLSPatternEditor

PLSPatternEditor::PLSPatternEditor(mfcext::mvc::IFormSession& session, int pattern)
    : DriveValueEditor(session), pattern_(pattern == 1 ? 1 : 0)
{
    SetParamTable(kPatternRows[pattern_], 10);
}

model::PulseGenerator* PLSPatternEditor::Generator() const
{
    return GetModel1() != nullptr
               ? &GetModel1()->GetDigital().GetLimitSwitches().GetPulseGenerator(static_cast<std::size_t>(pattern_))
               : nullptr;
}

bool PLSPatternEditor::SourceEnabled() const
{
    return GetModel1() != nullptr && GetModel1()->GetDigital().GetLimitSwitches().GetEnabled() != 0;
}

int PLSPatternEditor::GetTransferIndex(int)
{
    return kProgLimitSwitchGroup;
}

bool PLSPatternEditor::initialize()
{
    if (GetTransferSet() == nullptr || Generator() == nullptr)
        return false;
    GetTransferSet()->EnsureTransfer(kProgLimitSwitchGroup);
    return true;
}

bool PLSPatternEditor::requiresParameter(int id)
{
    const auto* pattern = Generator();
    if (pattern == nullptr || !SourceEnabled() || id < Enable || id > Delta)
        return false;
    if (id == Enable)
        return true;
    if (!pattern->GetEnabled())
        return false;
    const bool timed = pattern->GetWidthKind() == model::PulseGenerator::kTimeWidth;
    switch (id) {
        case Lower: return !(timed && pattern->GetDirection() == model::PulseGenerator::kReverse);
        case Upper: return !(timed && pattern->GetDirection() == model::PulseGenerator::kForward);
        case Pulse: return timed;
        case Repeats: return !pattern->GetConfigFlag2();
        default: return true;
    }
}

bool PLSPatternEditor::getLabel(int id, QString& text)
{
    static const char* const kLabels[] = {"Enable",     "Level",       "Trigger", "Width",   "Lower Edge",
                                          "Upper Edge", "Pulse Width", nullptr,   "Repeats", "Repeat Delta"};
    if (id < Enable || id > Delta || kLabels[id] == nullptr)
        return false;
    text = QString::fromLatin1(kLabels[id]);
    return true;
}

bool PLSPatternEditor::getUnits(int id, QString& text)
{
    if (IsPositionParam(id))
        text = UnitLabel(GetModel0(), kPositionSet);
    else if (id == Pulse)
        text = QStringLiteral("s");
    else
        return false;
    return true;
}

bool PLSPatternEditor::getEnumEntries(int id, EnumEntries& entries)
{
    if (id == Direction)
        entries = tables::Entries(tables::kPlsDirection);
    else if (id == Width)
        entries = tables::Entries(tables::kPlsBasis);
    else
        return false;
    return true;
}

bool PLSPatternEditor::getEnumParam(int id, int& value)
{
    const auto* pattern = Generator();
    if (pattern == nullptr)
        return false;
    switch (id) {
        case Enable: value = pattern->GetEnabled() ? 1 : 0; return true;
        case Direction: value = pattern->GetDirection(); return true;
        case Width: value = pattern->GetWidthKind(); return true;
        case Infinite: value = pattern->GetConfigFlag2() ? 1 : 0; return true;
        default: return false;
    }
}

bool PLSPatternEditor::acceptEnumParam(int id, int value)
{
    auto* pattern = Generator();
    if (pattern == nullptr)
        return false;
    switch (id) {
        case Enable: pattern->SetEnabled(value == 1); return true;
        case Infinite: pattern->SetConfigFlag2(value == 1); return true;
        case Direction:
        case Width:
            if (value < 0 || value > (id == Direction ? 2 : 1))
                return false;
            if (id == Direction)
                pattern->SetDirection(value);
            else
                pattern->SetWidthKind(value);
            if (pattern->IsSingleEdgeTimePulse())
                pattern->SetUpperPosition(pattern->GetLowerPosition());
            return true;
        default: return false;
    }
}

bool PLSPatternEditor::getIntParam(int id, int& value)
{
    const auto* pattern = Generator();
    if (pattern == nullptr)
        return false;
    if (id == Level)
        value = pattern->GetLevel();
    else if (id == Repeats)
        value = pattern->GetConfigField6();
    else
        return false;
    return true;
}

bool PLSPatternEditor::validateIntParam(int id)
{
    int value = 0;
    return getIntParam(id, value) && (id != Repeats || (value >= 0 && value <= kMaxRepeats));
}

bool PLSPatternEditor::acceptIntParam(int id, int value)
{
    auto* pattern = Generator();
    if (pattern == nullptr)
        return false;
    if (id == Level && (value == 0 || value == 1)) {
        pattern->SetLevel(value);
        return true;
    }
    if (id == Repeats) {
        if (value < 0 || value > kMaxRepeats) {
            setMessage(QStringLiteral("Repeat Count must be between 0 and 255."));
            return false;
        }
        pattern->SetConfigField6(static_cast<std::uint16_t>(value));
        return true;
    }
    return false;
}

double PLSPatternEditor::toDisplayUnits(int id, double value)
{
    return IsPositionParam(id) ? ToUser(GetModel0(), kPositionSet, value) : value;
}

double PLSPatternEditor::fromDisplayUnits(int id, double value)
{
    return IsPositionParam(id) ? FromUser(GetModel0(), kPositionSet, value) : value;
}

bool PLSPatternEditor::acceptDoubleParam(int id, double value)
{
    auto* pattern = Generator();
    if (pattern == nullptr || !requiresParameter(id))
        return false;
    // Edges between two counts would show as one and be checked and stored as another.
    const double d = ToResolution(id, fromDisplayUnits(id, value));
    if (!validateDoubleRange(id, d))
        return false;
    const double delta = pattern->GetRepeatDelta();
    switch (id) {
        case Lower:
            if (pattern->IsSingleEdgeTimePulse())
                pattern->SetUpperPosition(d);
            else if (delta <= pattern->GetUpperPosition() - d)
                pattern->SetRepeatDelta(delta + (pattern->GetLowerPosition() - d));
            pattern->SetLowerPosition(d);
            return true;
        case Upper:
            if (pattern->IsSingleEdgeTimePulse())
                pattern->SetLowerPosition(d);
            else if (delta <= d - pattern->GetLowerPosition())
                pattern->SetRepeatDelta(delta + (d - pattern->GetUpperPosition()));
            pattern->SetUpperPosition(d);
            return true;
        case Pulse: pattern->SetPulseWidth(d); return true;
        case Delta: pattern->SetRepeatDelta(d); return true;
        default: return false;
    }
}

}  // namespace jov::setup::qor
