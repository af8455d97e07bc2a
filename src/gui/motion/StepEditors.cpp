#include "gui/motion/StepEditors.h"

#include "app/frame/EventCategories.h"
#include "app/session/CUserUnitsTranslation.h"
#include "config/values/FixedPointFormat.h"
#include "daq/categories/SignalCategories.h"
#include "framework/IFormSession.h"
#include "gui/driveconfig/units/SessionUnits.h"
#include "gui/motion/MoveEditors.h"
#include "model/DriveModel.h"
#include "programs/Actions.h"
#include "programs/MotionCache.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QList>

#include <algorithm>
#include <array>

namespace jov::setup::qor::indexing {

namespace {

namespace action = motion::drive::programs::action;
using motion::drive::programs::ActionStep;
using motion::drive::programs::MotionCache;
using motion::drive::programs::SequenceStep;
using motion::drive::programs::Step;
using EnumEntries = mfcext::mvc::JOVDataEditor::EnumEntries;

constexpr int kPageSequences = 16;
constexpr int kMaskBits = 16;
constexpr int kMaxTimeoutMs = 65535;
constexpr int kMaxWaitTimeMs = 16777215;

// The lowest set bit of a mask; false for an empty mask.
bool LowestBit(std::uint16_t mask, int& bit)
{
    for (int n = 0; n < kMaskBits; ++n)
        if ((mask & (1u << n)) != 0) {
            bit = n;
            return true;
        }
    return false;
}

std::uint16_t MaskOf(int bit)
{
    return bit >= 0 && bit < kMaskBits ? static_cast<std::uint16_t>(1u << bit) : std::uint16_t{0};
}

void AddSetClear(EnumEntries& entries)
{
    entries.push_back({1, QStringLiteral("Set")});
    entries.push_back({0, QStringLiteral("Clear")});
}

QString EventName(int id)
{
    const auto* event = EventCategories::getEvent(id);
    return event != nullptr ? QString::fromUtf8(event->name) : QString();
}

// The drive events an if/then step offers, in their list order.
constexpr std::array<int, 7> kTestEvents{80, 96, 3, 4, 16, 17, 22};

// The rows of an event wait: the event and the comparison that row stands for.
struct WaitEventRow {
    int event;
    int comparison;
};
constexpr std::array<WaitEventRow, 8> kWaitEventRows{
    {{80, 0}, {80, 1}, {96, 0}, {3, 0}, {4, 0}, {16, 0}, {17, 0}, {22, 0}}};

// The comparisons of a value wait, in list order.
struct ComparisonEntry {
    const char* text;
    int code;
};
constexpr std::array<ComparisonEntry, 6> kComparisons{{{"<", 1}, {"<=", 3}, {"==", 4}, {">=", 2}, {">", 0}, {"!=", 5}}};

}  // namespace

// --- ActionSource

void ActionSource::addSubscriber(IActionSubscriber* subscriber)
{
    if (subscriber == nullptr || std::find(subscribers_.begin(), subscribers_.end(), subscriber) != subscribers_.end())
        return;
    subscribers_.push_back(subscriber);
    subscriber->onActionChanged(current_);
}

void ActionSource::removeSubscriber(IActionSubscriber* subscriber)
{
    subscribers_.erase(std::remove(subscribers_.begin(), subscribers_.end(), subscriber), subscribers_.end());
}

void ActionSource::publish(Action* action)
{
    current_ = action;
    // A subscriber may remove itself while it hears the change.
    const auto subscribers = subscribers_;
    for (auto* subscriber : subscribers)
        subscriber->onActionChanged(action);
}

void ActionSource::endSource()
{
    current_ = nullptr;
    const auto subscribers = std::move(subscribers_);
    subscribers_.clear();
    for (auto* subscriber : subscribers)
        subscriber->onActionChanged(nullptr);
}

// --- ActionEditor

ActionEditor::ActionEditor(Action& action, mfcext::mvc::IFormSession* session) : action_(action), session_(session)
{
    setCurrent(&action);
}

ActionEditor::~ActionEditor()
{
    endSource();
}

void ActionEditor::setContext(MotionCache* cache, int page, SequenceStep* sequence)
{
    cache_ = cache;
    page_ = page;
    sequence_ = sequence;
}

bool ActionEditor::getStringParam(int id, QString& text)
{
    if (id != kComment)
        return JOVDataEditor::getStringParam(id, text);
    text = QString::fromStdString(action_.Comment());
    return true;
}

bool ActionEditor::acceptStringParam(int id, const QString& text)
{
    if (id != kComment)
        return JOVDataEditor::acceptStringParam(id, text);
    const QByteArray bytes = text.trimmed().toUtf8();
    if (bytes.size() > kCommentBytes) {
        setMessage(QStringLiteral("Comment cannot exceed 150 characters."));
        return false;
    }
    action_.SetComment(bytes.toStdString());
    return true;
}

void ActionEditor::commitChange()
{
    MotionCache* cache = cache_;
    if (session_ != nullptr && session_->GetDriveController() != nullptr)
        cache = &MotionCache::ForDrive(session_->GetDriveController());
    if (cache != nullptr)
        cache->SetModified(true);
    publish(&action_);
}

bool ActionEditor::describeAction(QString& text)
{
    const int kind = static_cast<int>(action_.KindCode());
    GetStepKindName(Step::CategoryOf(kind), kind, text);
    return true;
}

int ActionEditor::SignalCount(int kind) const
{
    if (session_ == nullptr || session_->GetDriveController() == nullptr)
        return 0;
    // The control board's group holds the counts.
    if (auto* transfers = session_->GetTransferSet())
        transfers->EnsureTransfer(motion::drive::transfer::kControlBoardGroup);
    const auto model = session_->GetDriveModel0();
    return model != nullptr ? model->GetDigital().GetSignalSet().GetSignalCount(kind) : 0;
}

std::vector<SequenceStep*> ActionEditor::OtherSequences() const
{
    std::vector<SequenceStep*> list;
    if (cache_ == nullptr || cache_->GetSequence(static_cast<unsigned>(page_)) == nullptr)
        return list;
    for (int n = 0; n < kPageSequences; ++n) {
        SequenceStep* sequence = cache_->GetStep(static_cast<unsigned>(page_), static_cast<unsigned>(n));
        if (sequence != nullptr && sequence != sequence_ && !sequence->Items().empty())
            list.push_back(sequence);
    }
    return list;
}

std::vector<Step*> ActionEditor::LabelSteps() const
{
    std::vector<Step*> list;
    if (sequence_ == nullptr)
        return list;
    for (const auto& item : sequence_->Items()) {
        const auto* holder = dynamic_cast<const ActionStep*>(item.get());
        const auto* label = holder != nullptr ? dynamic_cast<const action::StepLabel*>(holder->GetAction()) : nullptr;
        if (label != nullptr && label->IsValid())
            list.push_back(item.get());
    }
    return list;
}

QString ActionEditor::SequenceEntryText(const SequenceStep& sequence)
{
    return GetSequenceDisplayName(sequence);
}

QString ActionEditor::LabelText(const Step& step)
{
    const auto* holder = dynamic_cast<const ActionStep*>(&step);
    const auto* label = holder != nullptr ? dynamic_cast<const action::StepLabel*>(holder->GetAction()) : nullptr;
    return label != nullptr ? QString::fromStdString(label->Label()) : QString();
}

bool ActionEditor::ThenTargetEntries(const action::Test& test, EnumEntries& entries) const
{
    entries.clear();
    if (test.OutcomeAction() == 2) {
        const auto list = OtherSequences();
        for (std::size_t i = 0; i < list.size(); ++i)
            entries.push_back({static_cast<int>(i), SequenceEntryText(*list[i])});
        return true;
    }
    if (test.OutcomeAction() == 3) {
        const auto list = LabelSteps();
        for (std::size_t i = 0; i < list.size(); ++i)
            entries.push_back({static_cast<int>(i), LabelText(*list[i])});
        return true;
    }
    return false;
}

bool ActionEditor::ThenTargetPosition(const action::Test& test, int& position) const
{
    position = 0;
    if (test.OutcomeAction() == 2) {
        const auto list = OtherSequences();
        const auto found = std::find(list.begin(), list.end(), test.OutcomeStep());
        if (test.OutcomeStep() == nullptr || found == list.end())
            return false;
        position = static_cast<int>(found - list.begin());
        return true;
    }
    if (test.OutcomeAction() == 3) {
        const auto list = LabelSteps();
        const auto found = std::find(list.begin(), list.end(), test.OutcomeItem());
        if (test.OutcomeItem() == nullptr || found == list.end())
            return false;
        position = static_cast<int>(found - list.begin());
        return true;
    }
    return false;
}

bool ActionEditor::AcceptThenTarget(action::Test& test, int position)
{
    test.SetOutcomeStep(nullptr);
    test.SetOutcomeItem(nullptr);
    if (test.OutcomeAction() == 2) {
        const auto list = OtherSequences();
        if (position < 0 || position >= static_cast<int>(list.size()))
            return false;
        test.SetOutcomeStep(list[static_cast<std::size_t>(position)]);
        return true;
    }
    if (test.OutcomeAction() == 3) {
        const auto list = LabelSteps();
        if (position < 0 || position >= static_cast<int>(list.size()))
            return false;
        test.SetOutcomeItem(list[static_cast<std::size_t>(position)]);
        return true;
    }
    return position == 0;
}

void ActionEditor::ThenEntries(EnumEntries& entries, bool withError, bool withContinue) const
{
    entries.clear();
    if (withError)
        entries.push_back({0, QStringLiteral("Error")});
    entries.push_back({1, QStringLiteral("End")});
    if (!OtherSequences().empty())
        entries.push_back({2, QStringLiteral("Start Sequence")});
    if (!LabelSteps().empty())
        entries.push_back({3, QStringLiteral("Jump to")});
    if (withContinue)
        entries.push_back({4, QStringLiteral("Continue")});
}

QString ActionEditor::EnumText(int id)
{
    QString text;
    getEnumText(id, text);
    return text;
}

// --- CtrlBitEditor

CtrlBitEditor::CtrlBitEditor(action::BitSetUnary& action, mfcext::mvc::IFormSession* session)
    : ActionEditor(action, session), unary_(action)
{
    if (unary_.Operation() == nullptr)
        unary_.SetOperation(std::make_unique<action::BitSetModify>(1, 0));
}

bool CtrlBitEditor::HoldsOtherOperation() const
{
    const int operation = unary_.Operation() != nullptr ? unary_.Operation()->Operation() : 0;
    return operation != 1 && operation != 2;
}

bool CtrlBitEditor::getEnumParam(int id, int& value)
{
    if (id == kBit)
        return LowestBit(unary_.Bits(), value);
    if (id == kSetClear) {
        value = unary_.Operation() != nullptr && unary_.Operation()->Operation() == 1 ? 1 : 0;
        return true;
    }
    return false;
}

bool CtrlBitEditor::acceptEnumParam(int id, int value)
{
    if (id == kBit) {
        unary_.SetBits(MaskOf(value));
        return true;
    }
    if (id != kSetClear || unary_.Operation() == nullptr)
        return false;
    auto* modify = unary_.Operation();
    const int wanted = value == 1 ? 1 : 2;
    if (modify->Operation() != wanted) {
        modify->SetOperation(wanted);
        modify->SetFlags(wanted == 2 ? (modify->Flags() | 1) : (modify->Flags() & ~1));
    }
    return true;
}

bool CtrlBitEditor::getEnumEntries(int id, EnumEntries& entries)
{
    entries.clear();
    if (id == kBit) {
        for (int n = 0; n < BitCount(); ++n)
            entries.push_back({n, BitText(n)});
        return true;
    }
    if (id == kSetClear) {
        AddSetClear(entries);
        return true;
    }
    return false;
}

bool CtrlBitEditor::describeAction(QString& text)
{
    if (unary_.IsValid()) {
        text = EnumText(kSetClear) + QLatin1Char(' ') + EnumText(kBit);
        return true;
    }
    QString group;
    GetStepGroupName(2, group);
    text = group + QLatin1Char(' ') + TargetName();
    return true;
}

// --- TestEditor

TestEditor::TestEditor(action::BitSetTest& action, mfcext::mvc::IFormSession* session)
    : ActionEditor(action, session), test_(action)
{
    if (test_.Comparison() == nullptr)
        test_.SetComparison(std::make_unique<action::BitSetCompare>(0));
}

bool TestEditor::requiresParameter(int id)
{
    if (id == kTarget)
        return test_.OutcomeAction() == 2 || test_.OutcomeAction() == 3;
    return true;
}

bool TestEditor::getEnumParam(int id, int& value)
{
    switch (id) {
        case kThen: value = test_.OutcomeAction(); return true;
        case kTarget: return ThenTargetPosition(test_, value);
        case kBit: return BitOfMask(value);
        case kSetClear: value = test_.Comparison() != nullptr && test_.Comparison()->Code() == 0 ? 1 : 0; return true;
        default: return false;
    }
}

bool TestEditor::acceptEnumParam(int id, int value)
{
    switch (id) {
        case kThen:
            test_.SetOutcomeAction(value);
            AcceptThenTarget(test_, 0);
            return true;
        case kTarget: return AcceptThenTarget(test_, value);
        case kBit: return AcceptBit(value);
        case kSetClear: {
            const int code = value == 1 ? 0 : 1;
            if (test_.Comparison() != nullptr && test_.Comparison()->Code() != code)
                test_.Comparison()->SetCode(code);
            return true;
        }
        default: return false;
    }
}

bool TestEditor::getEnumEntries(int id, EnumEntries& entries)
{
    entries.clear();
    switch (id) {
        case kThen: ThenEntries(entries, true, false); return true;
        case kTarget: return ThenTargetEntries(test_, entries);
        case kBit: BitEntries(entries); return true;
        case kSetClear: AddSetClear(entries); return true;
        default: return false;
    }
}

bool TestEditor::BitOfMask(int& value) const
{
    return LowestBit(test_.Bits(), value);
}

bool TestEditor::AcceptBit(int value)
{
    test_.SetBits(MaskOf(value));
    return true;
}

bool TestEditor::describeAction(QString& text)
{
    QString kind;
    GetStepKindName(1, 15, kind);
    if (test_.IsValid())
        text = kind + QLatin1Char(' ') + EnumText(kBit) + QLatin1Char(' ') + EnumText(kSetClear);
    else
        text = kind + QLatin1Char(' ') + SetName();
    return true;
}

void TestInputEditor::BitEntries(EnumEntries& entries) const
{
    for (int n = 0; n < SignalCount(2); ++n)
        entries.push_back({n, QStringLiteral("Input %1").arg(n + 1)});
}

void TestLogicBitEditor::BitEntries(EnumEntries& entries) const
{
    for (int n = 0; n < kMaskBits; ++n)
        entries.push_back({n, QStringLiteral("Logic Bit %1").arg(n)});
}

void TestEventEditor::BitEntries(EnumEntries& entries) const
{
    for (std::size_t i = 0; i < kTestEvents.size(); ++i)
        entries.push_back({static_cast<int>(i), EventName(kTestEvents[i])});
}

bool TestEventEditor::BitOfMask(int& value) const
{
    int bit = 0;
    int event = 0;
    if (!LowestBit(test_.Bits(), bit) || !action::EventNumberOfBit(static_cast<unsigned>(bit), event))
        return false;
    const auto found = std::find(kTestEvents.begin(), kTestEvents.end(), event);
    if (found == kTestEvents.end())
        return false;
    value = static_cast<int>(found - kTestEvents.begin());
    return true;
}

bool TestEventEditor::AcceptBit(int value)
{
    unsigned bit = 0;
    if (value >= 0 && value < static_cast<int>(kTestEvents.size()) &&
        action::EventBitOfNumber(kTestEvents[static_cast<std::size_t>(value)], bit))
        test_.SetBits(MaskOf(static_cast<int>(bit)));
    return true;
}

// --- WaitLimiterEditor

WaitLimiterEditor::WaitLimiterEditor(action::WaitLimiter& action, mfcext::mvc::IFormSession* session)
    : ActionEditor(action, session), limiter_(action)
{}

bool WaitLimiterEditor::requiresParameter(int id)
{
    if (id == kUseTimeout)
        return true;
    if (id == kTimeoutTarget)
        return limiter_.LimiterOn() && (limiter_.OutcomeAction() == 2 || limiter_.OutcomeAction() == 3);
    return limiter_.LimiterOn();
}

bool WaitLimiterEditor::getEnumParam(int id, int& value)
{
    switch (id) {
        case kUseTimeout: value = limiter_.LimiterOn() ? 1 : 0; return true;
        case kTimeoutAction: value = limiter_.OutcomeAction(); return true;
        case kTimeoutTarget: return ThenTargetPosition(limiter_, value);
        default: return false;
    }
}

bool WaitLimiterEditor::getIntParam(int id, int& value)
{
    if (id != kDuration)
        return false;
    value = static_cast<int>(limiter_.Timeout() * 1000.0 + 0.5);
    return true;
}

bool WaitLimiterEditor::acceptEnumParam(int id, int value)
{
    switch (id) {
        case kUseTimeout:
            limiter_.SetLimiterOn(value != 0);
            limiter_.SetTimeout(0.0);
            return true;
        case kTimeoutAction:
            limiter_.SetOutcomeAction(value);
            AcceptThenTarget(limiter_, 0);
            return true;
        case kTimeoutTarget: return AcceptThenTarget(limiter_, value);
        default: return false;
    }
}

bool WaitLimiterEditor::acceptIntParam(int id, int value)
{
    if (id != kDuration)
        return false;
    if (value <= 0 || value > kMaxTimeoutMs) {
        setMessage(QStringLiteral("Valid range is 0 < Timeout < 65536 msec"));
        return false;
    }
    limiter_.SetTimeout(value / 1000.0);
    limiter_.SetLimiterOn(true);
    return true;
}

bool WaitLimiterEditor::getEnumEntries(int id, EnumEntries& entries)
{
    entries.clear();
    if (id == kTimeoutAction) {
        ThenEntries(entries, false, true);
        return true;
    }
    if (id == kTimeoutTarget)
        return ThenTargetEntries(limiter_, entries);
    return false;
}

// --- WaitBitEditor

WaitBitEditor::WaitBitEditor(action::BitSetWait& action, mfcext::mvc::IFormSession* session)
    : WaitLimiterEditor(action, session), wait_(action)
{
    if (wait_.Condition() == nullptr)
        wait_.SetCondition(std::make_unique<action::BitSetCompare>(0));
}

int WaitBitEditor::Comparison() const
{
    const auto* compare = dynamic_cast<const action::BitSetCompare*>(wait_.Condition());
    return compare != nullptr ? compare->Code() : 0;
}

void WaitBitEditor::SetComparison(int code)
{
    if (auto* compare = dynamic_cast<action::BitSetCompare*>(wait_.Condition())) {
        if (compare->Code() != code)
            compare->SetCode(code);
        return;
    }
    wait_.SetCondition(std::make_unique<action::BitSetCompare>(code));
}

bool WaitBitEditor::getEnumParam(int id, int& value)
{
    if (id == kBit)
        return BitValue(value);
    if (id == kSetClear && HasSetClear()) {
        value = Comparison() == 0 ? 1 : 0;
        return true;
    }
    return WaitLimiterEditor::getEnumParam(id, value);
}

bool WaitBitEditor::acceptEnumParam(int id, int value)
{
    if (id == kBit)
        return AcceptBit(value);
    if (id == kSetClear && HasSetClear()) {
        SetComparison(value == 1 ? 0 : 1);
        return true;
    }
    return WaitLimiterEditor::acceptEnumParam(id, value);
}

bool WaitBitEditor::getEnumEntries(int id, EnumEntries& entries)
{
    if (id == kBit) {
        entries.clear();
        BitEntries(entries);
        return true;
    }
    if (id == kSetClear && HasSetClear()) {
        entries.clear();
        AddSetClear(entries);
        return true;
    }
    return WaitLimiterEditor::getEnumEntries(id, entries);
}

bool WaitBitEditor::BitValue(int& value) const
{
    return LowestBit(wait_.Bits(), value);
}

bool WaitBitEditor::AcceptBit(int value)
{
    wait_.SetBits(MaskOf(value));
    return true;
}

bool WaitBitEditor::describeAction(QString& text)
{
    QString kind;
    GetStepKindName(1, 11, kind);
    if (!wait_.IsValid())
        text = kind + QLatin1Char(' ') + SetName();
    else if (HasSetClear())
        text = kind + QLatin1Char(' ') + EnumText(kBit) + QLatin1Char(' ') + EnumText(kSetClear);
    else
        text = kind + QLatin1Char(' ') + EnumText(kBit);
    return true;
}

void WaitInputEditor::BitEntries(EnumEntries& entries) const
{
    for (int n = 0; n < SignalCount(2); ++n)
        entries.push_back({n, QStringLiteral("Input %1").arg(n + 1)});
}

void WaitUserBitEditor::BitEntries(EnumEntries& entries) const
{
    for (int n = 0; n < kMaskBits; ++n)
        entries.push_back({n, QStringLiteral("User Bit %1").arg(n + 1)});
}

void WaitEventEditor::BitEntries(EnumEntries& entries) const
{
    for (std::size_t row = 0; row < kWaitEventRows.size(); ++row) {
        const auto& event = kWaitEventRows[row];
        entries.push_back({static_cast<int>(row), event.comparison == 1 && event.event == 80
                                                      ? QStringLiteral("Bridge Inactive")
                                                      : EventName(event.event)});
    }
}

bool WaitEventEditor::BitValue(int& value) const
{
    int bit = 0;
    int event = 0;
    if (!LowestBit(wait_.Bits(), bit) || !action::EventNumberOfBit(static_cast<unsigned>(bit), event))
        return false;
    const int comparison = Comparison();
    for (std::size_t row = 0; row < kWaitEventRows.size(); ++row)
        if (kWaitEventRows[row].event == event && kWaitEventRows[row].comparison == comparison) {
            value = static_cast<int>(row);
            return true;
        }
    return false;
}

bool WaitEventEditor::AcceptBit(int value)
{
    unsigned bit = 0;
    if (value < 0 || value >= static_cast<int>(kWaitEventRows.size()))
        return true;
    const auto& row = kWaitEventRows[static_cast<std::size_t>(value)];
    if (!action::EventBitOfNumber(row.event, bit))
        return true;
    wait_.SetBits(MaskOf(static_cast<int>(bit)));
    SetComparison(row.comparison);
    return true;
}

// --- WaitValueEditor

WaitValueEditor::WaitValueEditor(action::RegisterWait& action, mfcext::mvc::IFormSession* session)
    : WaitLimiterEditor(action, session), registerWait_(action)
{
    if (registerWait_.Comparison() == nullptr)
        registerWait_.SetComparison(std::make_unique<action::DataCompare>(6));
}

int WaitValueEditor::SignalId() const
{
    switch (registerWait_.Selector()) {
        case 1: return 9;  // "Position Measured"
        case 2: return 5;  // "Position Target"
        default: return 0;
    }
}

bool WaitValueEditor::IsPosition() const
{
    const int id = SignalId();
    if (id == 0)
        return false;
    const auto* signal = SignalCategories::Instance().findSignal(id);
    return signal == nullptr || signal->quantityKind == SignalCategories::Position;
}

double WaitValueEditor::SourceScale() const
{
    return BaseUnitsPerCount(const_cast<WaitValueEditor*>(this)->GetSession(), kPositionFeedbackSource);
}

// The compare value is in the drive's base units; the user-units translation converts counts (it
// applies the feedback's calibration itself), so a value passes through counts.
double WaitValueEditor::toDisplayUnits(int /*id*/, double value)
{
    if (!IsPosition())
        return value;
    const auto translation = TranslationOf(GetSession());
    return translation != nullptr ? translation->positionToUser(value / SourceScale()) : value;
}

double WaitValueEditor::fromDisplayUnits(int /*id*/, double value)
{
    if (!IsPosition())
        return value;
    const auto translation = TranslationOf(GetSession());
    return translation != nullptr ? translation->positionFromUser(value) * SourceScale() : value;
}

bool WaitValueEditor::getUnits(int id, QString& text)
{
    if (id != kCompareValue)
        return false;
    if (SignalId() == 0) {
        text = QStringLiteral("Unit");
        return true;
    }
    if (const auto translation = TranslationOf(GetSession()); translation != nullptr && IsPosition()) {
        text = QString::fromStdString(translation->getPositionUnits());
        return true;
    }
    const auto* signal = SignalCategories::Instance().findSignal(SignalId());
    text = signal != nullptr ? QString::fromStdString(signal->unit) : QStringLiteral("Unit");
    return true;
}

bool WaitValueEditor::getDoubleParam(int id, double& value)
{
    if (id != kCompareValue)
        return false;
    if (!IsPosition()) {
        value = registerWait_.Value();
        return true;
    }
    const auto& format = motion::drive::config::FixedPointFormat::Get(true, 32, 0);
    value = format.RoundForDisplay(registerWait_.Value(), SourceScale(), toDisplayUnits(id, 1.0));
    return true;
}

bool WaitValueEditor::acceptDoubleParam(int id, double value)
{
    if (id != kCompareValue)
        return false;
    if (!IsPosition()) {
        registerWait_.SetValue(value);
        return true;
    }
    const auto& format = motion::drive::config::FixedPointFormat::Get(true, 32, 0);
    const double s = SourceScale();
    const double d = toDisplayUnits(id, 1.0) * s;
    const double raw = value / d;
    if (raw > format.GetMinimum() && raw < format.GetMaximum()) {
        registerWait_.SetValue(s * format.Quantize(raw));
        return true;
    }
    QString units;
    getUnits(id, units);
    setMessage(QString::asprintf("Value must be between %f and %f %s.", format.GetMinimum() * d,
                                 format.GetMaximum() * d, units.toUtf8().constData()));
    return false;
}

bool WaitValueEditor::getEnumParam(int id, int& value)
{
    if (id == kValue) {
        value = registerWait_.Selector();
        return true;
    }
    if (id == kComparison) {
        value = registerWait_.Comparison() != nullptr ? registerWait_.Comparison()->Code() : 6;
        return true;
    }
    return WaitLimiterEditor::getEnumParam(id, value);
}

bool WaitValueEditor::acceptEnumParam(int id, int value)
{
    if (id == kValue) {
        registerWait_.SetSelector(value);
        return true;
    }
    if (id == kComparison) {
        if (registerWait_.Comparison() != nullptr)
            registerWait_.Comparison()->SetCode(value);
        return true;
    }
    return WaitLimiterEditor::acceptEnumParam(id, value);
}

bool WaitValueEditor::getEnumEntries(int id, EnumEntries& entries)
{
    if (id == kValue) {
        entries.clear();
        for (const auto& [value, signal] : {std::pair{1, 9}, std::pair{2, 5}}) {
            const auto* record = SignalCategories::Instance().findSignal(signal);
            entries.push_back({value, record != nullptr ? QString::fromStdString(record->name) : QString()});
        }
        return true;
    }
    if (id == kComparison) {
        entries.clear();
        for (const auto& comparison : kComparisons)
            entries.push_back({comparison.code, QString::fromLatin1(comparison.text)});
        return true;
    }
    return WaitLimiterEditor::getEnumEntries(id, entries);
}

bool WaitValueEditor::describeAction(QString& text)
{
    QString kind;
    GetStepKindName(1, 11, kind);
    QString value;
    GetStepKindName(1, 13, value);
    text = kind + QLatin1Char(' ') + (registerWait_.IsValid() ? EnumText(kValue) : value);
    return true;
}

// --- WaitTimeEditor

WaitTimeEditor::WaitTimeEditor(action::WaitTime& action, mfcext::mvc::IFormSession* session)
    : ActionEditor(action, session), time_(action)
{
    time_.SetOutcomeAction(4);  // a time wait always goes on
}

bool WaitTimeEditor::getIntParam(int id, int& value)
{
    if (id != kTime)
        return false;
    value = static_cast<int>(time_.Time() * 1000.0 + 0.5);
    return true;
}

bool WaitTimeEditor::acceptIntParam(int id, int value)
{
    if (id != kTime)
        return false;
    if (value <= 0 || value > kMaxWaitTimeMs) {
        setMessage(QStringLiteral("Valid range is 0 < Wait Time < 16,777,216 msec"));
        return false;
    }
    time_.SetTime(value / 1000.0);
    return true;
}

bool WaitTimeEditor::describeAction(QString& text)
{
    QString kind;
    GetStepKindName(1, 11, kind);
    if (time_.IsValid()) {
        int ms = 0;
        getIntParam(kTime, ms);
        text = QStringLiteral("%1 %2 msec").arg(kind).arg(ms);
    } else {
        text = kind + QStringLiteral(" Time");
    }
    return true;
}

// --- SeqStartEditor

SeqStartEditor::SeqStartEditor(action::SeqStart& action, mfcext::mvc::IFormSession* session)
    : ActionEditor(action, session), start_(action)
{}

bool SeqStartEditor::getEnumEntries(int id, EnumEntries& entries)
{
    if (id != kSequence)
        return false;
    entries.clear();
    const auto list = OtherSequences();
    for (std::size_t i = 0; i < list.size(); ++i)
        entries.push_back({static_cast<int>(i), SequenceEntryText(*list[i])});
    // A single candidate is the only sensible choice: it is taken as a user's choice would be.
    int present = 0;
    if (list.size() == 1 && !getEnumParam(kSequence, present))
        setEnumParam(kSequence, 0);
    return true;
}

bool SeqStartEditor::getEnumParam(int id, int& value)
{
    if (id != kSequence)
        return false;
    const auto list = OtherSequences();
    const auto found = std::find(list.begin(), list.end(), start_.TargetStep());
    if (list.empty() || start_.TargetStep() == nullptr || found == list.end())
        return false;
    value = static_cast<int>(found - list.begin());
    return true;
}

bool SeqStartEditor::acceptEnumParam(int id, int value)
{
    if (id != kSequence)
        return false;
    const auto list = OtherSequences();
    if (value < 0 || value >= static_cast<int>(list.size())) {
        start_.SetTargetStep(nullptr);
        return false;
    }
    start_.SetTargetSequence(Page());
    start_.SetTargetStep(list[static_cast<std::size_t>(value)]);
    return true;
}

bool SeqStartEditor::describeAction(QString& text)
{
    GetStepKindName(1, 6, text);
    if (start_.IsValid())
        text += QLatin1Char(' ') + EnumText(kSequence);
    return true;
}

// --- StepJumpEditor

StepJumpEditor::StepJumpEditor(action::StepJump& action, mfcext::mvc::IFormSession* session)
    : ActionEditor(action, session), jump_(action)
{}

bool StepJumpEditor::getEnumEntries(int id, EnumEntries& entries)
{
    if (id != kTarget)
        return false;
    entries.clear();
    const auto list = LabelSteps();
    for (std::size_t i = 0; i < list.size(); ++i)
        entries.push_back({static_cast<int>(i), LabelText(*list[i])});
    int present = 0;
    if (list.size() == 1 && !getEnumParam(kTarget, present))
        setEnumParam(kTarget, 0);
    return true;
}

bool StepJumpEditor::getEnumParam(int id, int& value)
{
    if (id != kTarget)
        return false;
    const auto list = LabelSteps();
    const auto found = std::find(list.begin(), list.end(), jump_.Target());
    if (list.empty() || jump_.Target() == nullptr || found == list.end())
        return false;
    value = static_cast<int>(found - list.begin());
    return true;
}

bool StepJumpEditor::acceptEnumParam(int id, int value)
{
    if (id != kTarget)
        return false;
    const auto list = LabelSteps();
    if (value < 0 || value >= static_cast<int>(list.size())) {
        jump_.SetTarget(nullptr);
        return false;
    }
    jump_.SetTarget(list[static_cast<std::size_t>(value)]);
    return true;
}

bool StepJumpEditor::describeAction(QString& text)
{
    GetStepKindName(1, 10, text);
    // A target that lost its label is no longer a place to jump to.
    int position = 0;
    if (jump_.IsValid() && getEnumParam(kTarget, position))
        text += QLatin1Char(' ') + EnumText(kTarget);
    return true;
}

// --- StepLabelEditor

StepLabelEditor::StepLabelEditor(action::StepLabel& action, mfcext::mvc::IFormSession* session)
    : ActionEditor(action, session), label_(action)
{}

bool StepLabelEditor::getStringParam(int id, QString& text)
{
    if (id != kLabel)
        return ActionEditor::getStringParam(id, text);
    text = QString::fromStdString(label_.Label());
    return true;
}

bool StepLabelEditor::acceptStringParam(int id, const QString& text)
{
    if (id != kLabel)
        return ActionEditor::acceptStringParam(id, text);
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        setMessage(QStringLiteral("Please enter a label"));
        return false;
    }
    if (CountCharacters(trimmed) > kLabelCharacters) {
        setMessage(QStringLiteral("The label must not exceed 50 characters."));
        return false;
    }
    label_.SetLabel(trimmed.toStdString());
    return true;
}

bool StepLabelEditor::describeAction(QString& text)
{
    GetStepKindName(1, 9, text);
    if (label_.IsValid())
        text = QString::fromStdString(label_.Label()) + QLatin1Char(' ') + text;
    return true;
}

// --- Factory and name tables

std::unique_ptr<ActionEditor> CreateActionEditor(Action* action, mfcext::mvc::IFormSession* session)
{
    if (action == nullptr)
        return nullptr;
    switch (action->KindCode()) {
        case Action::kSeqStart:
            return std::make_unique<SeqStartEditor>(static_cast<action::SeqStart&>(*action), session);
        case Action::kStepLabel:
            return std::make_unique<StepLabelEditor>(static_cast<action::StepLabel&>(*action), session);
        case Action::kStepJump:
            return std::make_unique<StepJumpEditor>(static_cast<action::StepJump&>(*action), session);
        case Action::kBitSetWait: {
            auto& wait = static_cast<action::BitSetWait&>(*action);
            switch (wait.Selector()) {
                case 0: return std::make_unique<WaitInputEditor>(wait, session);
                case 2: return std::make_unique<WaitUserBitEditor>(wait, session);
                case 3: return std::make_unique<WaitEventEditor>(wait, session);
                default: return nullptr;
            }
        }
        case Action::kRegisterWait:
            return std::make_unique<WaitValueEditor>(static_cast<action::RegisterWait&>(*action), session);
        case Action::kWaitTime:
            return std::make_unique<WaitTimeEditor>(static_cast<action::WaitTime&>(*action), session);
        case Action::kBitSetTest: {
            auto& test = static_cast<action::BitSetTest&>(*action);
            if (test.PrimarySelector() == 0)
                return std::make_unique<TestInputEditor>(test, session);
            if (test.PrimarySelector() == 3)
                return std::make_unique<TestEventEditor>(test, session);
            if (test.SecondarySelector() == 1)
                return std::make_unique<TestLogicBitEditor>(test, session);
            return nullptr;
        }
        case Action::kBitSetUnary: {
            auto& unary = static_cast<action::BitSetUnary&>(*action);
            if (unary.Target() == 0)
                return std::make_unique<CtrlOutputEditor>(unary, session);
            if (unary.Target() == 1)
                return std::make_unique<CtrlLogicBitEditor>(unary, session);
            return nullptr;
        }
        case 2: return nullptr;  // a move is edited by the index edit dialog
        default: return std::make_unique<ActionEditor>(*action, session);
    }
}

bool GetStepGroupName(int group, QString& text)
{
    switch (group) {
        case 0: text = QStringLiteral("Motion"); return true;
        case 1: text = QStringLiteral("Sequence"); return true;
        case 2: text = QStringLiteral("Setup"); return true;
        default: text.clear(); return false;
    }
}

bool GetStepKindName(int group, int kind, QString& text)
{
    text.clear();
    const char* name = nullptr;
    if (group == 0) {
        switch (kind) {
            case 1: name = "Home"; break;
            case 2: name = "Index"; break;
            default: break;
        }
    } else if (group == 1) {
        switch (kind) {
            case 6: name = "Start"; break;
            case 7: name = "End"; break;
            case 9: name = "Label"; break;
            case 10: name = "Jump To"; break;
            case 11: name = "Wait For"; break;
            case 12: name = "Bit"; break;
            case 13: name = "Value"; break;
            case 14: name = "Time"; break;
            case 15: name = "If/Then"; break;
            default: break;
        }
    } else if (group == 2) {
        if (kind == 23)
            return true;  // known, without a name
        if (kind == 27)
            name = "Parameter Set";
    }
    if (name == nullptr)
        return false;
    text = QString::fromLatin1(name);
    return true;
}

bool GetBitSetName(int bitSet, QString& text)
{
    static constexpr std::array<const char*, 4> kNames{"Input", "Output", "User Bit", "Event"};
    if (bitSet < 0 || bitSet >= static_cast<int>(kNames.size())) {
        text.clear();
        return false;
    }
    text = QString::fromLatin1(kNames[static_cast<std::size_t>(bitSet)]);
    return true;
}

bool GetControlTargetName(int target, QString& text)
{
    switch (target) {
        case 0: text = QStringLiteral("Output"); return true;
        case 1: text = QStringLiteral("Logic Bit"); return true;
        default: text.clear(); return false;
    }
}

int CountCharacters(const QString& text)
{
    return static_cast<int>(text.toUcs4().size());
}

QString GetSequenceDisplayName(const SequenceStep& sequence)
{
    return QString::fromStdString(motion::drive::programs::SequenceDisplayName(sequence));
}

}  // namespace jov::setup::qor::indexing
