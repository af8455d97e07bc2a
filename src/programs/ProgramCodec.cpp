#include "programs/ProgramCodec.h"

#include "comm/LittleEndian.h"
#include "storage/DataPacker.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace jov::motion::drive::programs {

using jov::motion::host::Messages::GetU16;
using jov::motion::host::Messages::GetU32;
using jov::motion::host::Messages::PutU16;
using jov::motion::host::Messages::PutU32;
using jov::motion::host::Messages::PutU64;
using jov::persist::storagearea::RecordItem;
using jov::persist::storagearea::RecordKey;

namespace {

std::uint64_t ReadU64(const std::uint8_t* at)
{
    return persist::storagearea::DataPacker(true).ReadInt64(at);
}

/// Truncates toward zero into the integer type, saturating instead of overflowing.
template <typename Int>
Int Saturate(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double low = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr double high = static_cast<double>(std::numeric_limits<Int>::max());
    if (value <= low)
        return std::numeric_limits<Int>::min();
    if (value >= high)
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(value);
}

/// Seconds as whole milliseconds (x 1000 + 0.5, truncated).
std::int64_t Milliseconds(double seconds)
{
    return Saturate<std::int64_t>(seconds * 1000.0 + 0.5);
}

std::int32_t RoundHalfAway(double value)
{
    return Saturate<std::int32_t>(std::round(value));
}

int CompareCode(const action::DataCompare* compare)
{
    return compare ? compare->Code() : 6;
}

/// The test and wait control word: outcome, limiter-off, marker, value-less flag and code.
unsigned ControlWord(int outcome, bool limiterOff, unsigned marker, bool valueless, int code)
{
    return (static_cast<unsigned>(outcome) & 7u) | (limiterOff ? 0x8u : 0u) | ((marker & 3u) << 4) |
           (valueless ? 0x100u : 0u) | ((static_cast<unsigned>(code) & 0xFu) << 11);
}

unsigned ReferenceWord(std::uint16_t reference, int selector)
{
    return (reference & 0x3FFu) | ((static_cast<unsigned>(selector) & 0x3Fu) << 10);
}

bool ValuelessBits(unsigned w)
{
    return ((w >> 8) & 3u) == 1u;
}

unsigned ConditionCode(const action::BitSetOperator* condition)
{
    if (const auto* compare = dynamic_cast<const action::BitSetCompare*>(condition))
        return static_cast<unsigned>(compare->Code()) & 3u;
    if (const auto* transition = dynamic_cast<const action::BitSetTransition*>(condition))
        return 4u + (static_cast<unsigned>(transition->Edge()) & 1u);
    return 0xFu;
}

std::string TextOf(const RecordItem* item)
{
    if (!item)
        return {};
    const auto end = std::find(item->begin(), item->end(), std::uint8_t{0});
    return std::string(item->begin(), end);
}

RecordItem TextItem(const std::string& text)
{
    RecordItem item(text.begin(), text.end());
    item.push_back(0);
    return item;
}

RecordItem DoubleItem(double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    RecordItem item(8);
    PutU64(item.data(), bits);
    return item;
}

template <typename ActionType>
std::unique_ptr<ActionType> Make()
{
    return std::make_unique<ActionType>();
}

}  // namespace

std::uint8_t RecordCodeOf(const Step& item)
{
    switch (item.Code()) {
        case 1: return kHomeRecord;
        case 2: return item.Category() == 0 ? kIndexRecord : kNoRecord;
        case 6:
        case 7:
        case 8:
        case 10: return kSequenceControlRecord;
        case 12: return kBitSetWaitRecord;
        case 13:
        case 14: return kRegisterWaitRecord;
        case 16: return kBitSetTestRecord;
        case 17:
        case 18: return kRegisterTestRecord;
        case 21: return kRegUnaryRecord;
        case 22: return kRegDyadicRecord;
        case 24: return kBitSetUnaryRecord;
        case 25: return kBitSetDyadicRecord;
        case 26: return kModifyDynamicsRecord;
        case 27: return kParamSelectRecord;
        default: return kNoRecord;
    }
}

int RecordWords(std::uint8_t code)
{
    switch (code) {
        case kHomeRecord:
        case kRegDyadicRecord:
        case kBitSetDyadicRecord:
        case kParamSelectRecord:
        case kSequenceControlRecord: return 2;
        case kRegUnaryRecord:
        case kBitSetUnaryRecord: return 4;
        case kRegisterWaitRecord:
        case kRegisterTestRecord:
        case kBitSetWaitRecord:
        case kBitSetTestRecord: return 6;
        case kModifyDynamicsRecord: return 12;
        case kIndexRecord: return 16;
        default: return 0;
    }
}

ProgramCodec::ProgramCodec(MotionScales scales, jov::persist::storagearea::RecordStore* texts)
    : scales_(scales), texts_(texts)
{
    if (!(scales_.positionScale != 0.0) || !std::isfinite(scales_.positionScale))
        scales_.positionScale = 1.0;
    if (!(scales_.loopRate > 0.0) || !std::isfinite(scales_.loopRate))
        scales_.loopRate = 1.0;
}

// ---- Keys and texts ----------------------------------------------------------------------------

RecordKey ProgramCodec::IndexTextKey(const index::Index& index) const
{
    const int kind = index.GetKind();
    const auto id =
        static_cast<std::uint16_t>(kind == index::Index::kAbsolute || kind == index::Index::kRegistration ? 2 : 1);
    const auto number = static_cast<std::uint32_t>(index.Number()) & 0xFFFFu;
    return RecordKey{0, id, 0, ((number + static_cast<std::uint32_t>(sequence_) * 256u) << 16) + number};
}

RecordKey ProgramCodec::ItemTextKey(int id, int itemIndex) const
{
    return RecordKey{1, static_cast<std::uint16_t>(id), 0,
                     ((static_cast<std::uint32_t>(sequence_) & 0xFFu) << 16) |
                         ((static_cast<std::uint32_t>(step_) & 0xFFu) << 8) |
                         (static_cast<std::uint32_t>(itemIndex) & 0xFFu)};
}

RecordKey ProgramCodec::MoveReferenceKey(int itemIndex) const
{
    return ItemTextKey(3, itemIndex);
}

RecordKey ProgramCodec::StepCommentKey() const
{
    return RecordKey{1, 0, 0,
                     0x01000000u | ((static_cast<std::uint32_t>(sequence_) & 0xFFu) << 16) |
                         ((static_cast<std::uint32_t>(step_) & 0xFFu) << 8)};
}

void ProgramCodec::StoreStepComment(const SequenceStep& step)
{
    if (!WantsTexts())
        return;
    std::vector<RecordItem> items;
    items.push_back(TextItem(step.Comment()));
    texts_->ReplaceItems(StepCommentKey(), std::move(items));
}

void ProgramCodec::LoadStepComment(SequenceStep& step) const
{
    if (!texts_)
        return;
    const auto* record = texts_->Find(StepCommentKey());
    step.SetComment(record && !record->items.empty() ? TextOf(&record->items[0]) : std::string{});
}

void ProgramCodec::StoreIndexTexts(const index::Index& index)
{
    if (!WantsTexts())
        return;
    std::vector<RecordItem> items;
    if (const auto* absolute = dynamic_cast<const index::AbsoluteIndex*>(&index))
        items.push_back(DoubleItem(absolute->Start()));
    else if (const auto* registration = dynamic_cast<const index::RegistrationIndex*>(&index))
        items.push_back(DoubleItem(registration->CalculationDistance()));
    items.push_back(TextItem(index.Name()));
    items.push_back(TextItem(index.Comment()));
    texts_->ReplaceItems(IndexTextKey(index), std::move(items));
}

void ProgramCodec::LoadIndexTexts(index::Index& index) const
{
    if (!texts_)
        return;
    const auto* record = texts_->Find(IndexTextKey(index));
    if (!record)
        return;
    std::size_t next = 0;
    if (auto* absolute = dynamic_cast<index::AbsoluteIndex*>(&index)) {
        if (record->items.empty() || record->items[0].size() != 8)
            return;
        const std::uint64_t bits = ReadU64(record->items[0].data());
        double start = 0.0;
        std::memcpy(&start, &bits, sizeof start);
        absolute->SetStart(start);
        next = 1;
    }
    index.SetName(next < record->items.size() ? TextOf(&record->items[next]) : std::string{});
    index.SetComment(next + 1 < record->items.size() ? TextOf(&record->items[next + 1]) : std::string{});
}

void ProgramCodec::StoreTexts(const action::Action& action, int itemIndex)
{
    if (!WantsTexts())
        return;
    std::vector<RecordItem> items;
    const auto* label = dynamic_cast<const action::StepLabel*>(&action);
    if (label)
        items.push_back(TextItem(label->Label()));
    items.push_back(TextItem(action.Comment()));
    texts_->ReplaceItems(ItemTextKey(label ? 2 : 1, itemIndex), std::move(items));
}

void ProgramCodec::LoadTexts(action::Action& action, int itemIndex) const
{
    if (!texts_)
        return;
    auto* label = dynamic_cast<action::StepLabel*>(&action);
    const auto* record = texts_->Find(ItemTextKey(label ? 2 : 1, itemIndex));
    const auto item = [record](std::size_t i) {
        return record && i < record->items.size() ? &record->items[i] : nullptr;
    };
    if (label) {
        label->SetLabel(TextOf(item(0)));
        action.SetComment(TextOf(item(1)));
    } else {
        action.SetComment(TextOf(item(0)));
    }
}

bool ProgramCodec::ReadMoveReference(int itemIndex, std::uint16_t& number) const
{
    if (!texts_)
        return false;
    const auto* record = texts_->Find(MoveReferenceKey(itemIndex));
    if (!record || record->items.size() != 1 || record->items[0].size() != 2)
        return false;
    number = static_cast<std::uint16_t>(GetU16(record->items[0].data()));
    return true;
}

// ---- Motion values -----------------------------------------------------------------------------

std::int32_t ProgramCodec::ToCounts(double position) const
{
    return RoundHalfAway(position / scales_.positionScale);
}

void ProgramCodec::EncodeDynamics(double velocity, double acceleration, double deceleration, std::uint8_t* block) const
{
    const double countsPerSample = velocity / scales_.positionScale / scales_.loopRate;
    PutU64(block, static_cast<std::uint64_t>(Saturate<std::int64_t>(countsPerSample * 4294967296.0 + 0.5)));
    const auto share = [&](double rate) {
        if (velocity == 0.0)
            return std::int32_t{0};
        return Saturate<std::int32_t>(rate / velocity / scales_.loopRate * 134217728.0 + 0.5);
    };
    PutU32(block + 8, static_cast<std::uint32_t>(share(acceleration)));
    PutU32(block + 12, static_cast<std::uint32_t>(share(deceleration)));
    PutU32(block + 16, 0x10000000u);
}

void ProgramCodec::DecodeDynamics(const std::uint8_t* block, double& velocity, double& acceleration,
                                  double& deceleration) const
{
    const auto raw = static_cast<std::int64_t>(ReadU64(block));
    velocity = static_cast<double>(raw) / 4294967296.0 * scales_.loopRate * scales_.positionScale;
    const auto rate = [&](const std::uint8_t* at) {
        return static_cast<double>(static_cast<std::int32_t>(GetU32(at))) / 134217728.0 * scales_.loopRate * velocity;
    };
    acceleration = rate(block + 8);
    deceleration = rate(block + 12);
}

void ProgramCodec::EncodeIndex(const index::Index& index, std::span<std::uint8_t> record) const
{
    std::uint8_t* r = record.data();
    double mainValue = 0.0;
    if (const auto* relative = dynamic_cast<const index::RelativeIndex*>(&index)) {
        PutU16(r + 2, 0x0018);
        PutU16(r + 4, relative->ModeWord());
        mainValue = relative->Distance();
    } else {
        PutU16(r + 2, 0x0008);
        if (const auto* absolute = dynamic_cast<const index::AbsoluteIndex*>(&index))
            mainValue = absolute->Target();
        else if (const auto* rotary = dynamic_cast<const index::RotaryIndex*>(&index))
            mainValue = rotary->Position();
        else if (const auto* registration = dynamic_cast<const index::RegistrationIndex*>(&index))
            mainValue = registration->SearchDistance();
    }
    PutU16(r + 6, static_cast<unsigned>(Milliseconds(index.Dwell()) & 0xFFFF));
    PutU32(r + 8, static_cast<std::uint32_t>(ToCounts(mainValue)));
    EncodeDynamics(index.Velocity(), index.Acceleration(), index.Deceleration(), r + 12);
}

std::unique_ptr<Step> ProgramCodec::DecodeIndex(std::span<const std::uint8_t> record, int itemIndex,
                                                std::uint16_t& reference)
{
    const std::uint8_t* r = record.data();
    std::uint16_t number = 0xFFFF;
    if (sequence_ == 0)
        number = static_cast<std::uint16_t>(step_);
    else
        ReadMoveReference(itemIndex, number);
    reference = sequence_ == 0 ? std::uint16_t{0xFFFF} : number;

    const bool relative = (GetU16(r + 2) & 0x10u) != 0;
    std::unique_ptr<index::Index> index;
    const double mainValue = static_cast<double>(static_cast<std::int32_t>(GetU32(r + 8))) * scales_.positionScale;
    if (relative) {
        auto made = std::make_unique<index::RelativeIndex>(number);
        made->SetModeWord(GetU16(r + 4));
        made->SetDistance(mainValue);
        index = std::move(made);
    } else {
        auto made = std::make_unique<index::AbsoluteIndex>(number);
        made->SetTarget(mainValue);
        index = std::move(made);
    }
    index->SetDwell(GetU16(r + 6) / 1000.0);
    double velocity = 0.0, acceleration = 0.0, deceleration = 0.0;
    DecodeDynamics(r + 12, velocity, acceleration, deceleration);
    index->SetVelocity(velocity);
    index->SetAcceleration(acceleration);
    index->SetDeceleration(deceleration);
    if (sequence_ == 0)
        LoadIndexTexts(*index);

    auto move = std::make_unique<MoveStep>();
    move->AdoptIndex(std::move(index));
    return move;
}

// ---- Encoding ----------------------------------------------------------------------------------

bool ProgramCodec::EncodeBody(const Step& item, int itemIndex, std::uint16_t reference, std::span<std::uint8_t> record)
{
    const std::uint8_t code = RecordCodeOf(item);
    const auto size = static_cast<std::size_t>(RecordWords(code)) * 2;
    if (code == kNoRecord || record.size() < size)
        return false;
    std::uint8_t* r = record.data();
    std::memset(r + 2, 0, size - 2);

    if (code == kIndexRecord) {
        const auto& move = static_cast<const MoveStep&>(item);
        if (!move.GetIndex())
            return false;
        EncodeIndex(*move.GetIndex(), record);
        if (sequence_ == 0)
            StoreIndexTexts(*move.GetIndex());
        else if (WantsTexts() && !move.OwnsIndex() && move.GetIndex()->Number() >= 0 &&
                 move.GetIndex()->Number() < 32) {
            RecordItem number(2);
            PutU16(number.data(), static_cast<unsigned>(move.GetIndex()->Number()));
            texts_->SetSingleItem(MoveReferenceKey(itemIndex), number);
        }
        return true;
    }

    const auto* holder = dynamic_cast<const ActionStep*>(&item);
    const action::Action* action = holder ? holder->GetAction() : nullptr;
    if (!action)
        return false;

    using namespace action;
    switch (action->KindCode()) {
        case Action::kHome: break;
        case Action::kRegDyadic: {
            const auto& a = static_cast<const RegDyadic&>(*action);
            const auto* op = a.Operation();
            const unsigned flags = op ? static_cast<unsigned>(op->Flags()) : 0u;
            const bool secondary = a.SecondarySelector() != 6;
            const int selector = secondary ? a.SecondarySelector() : a.PrimarySelector();
            PutU16(r + 2, (static_cast<unsigned>(a.Target()) & 0xFu) | ((flags & 3u) << 5) |
                              ((static_cast<unsigned>(op ? op->Operation() : 5) & 7u) << 7) |
                              ((static_cast<unsigned>(selector) & 0xFu) << 10) | (secondary ? 0x8000u : 0u));
            break;
        }
        case Action::kRegUnary: {
            const auto& a = static_cast<const RegUnary&>(*action);
            const auto* op = a.Operation();
            const unsigned flags = op ? static_cast<unsigned>(op->Flags()) : 0u;
            PutU16(r + 2, (static_cast<unsigned>(a.Target()) & 0xFu) | ((flags & 3u) << 5) |
                              ((static_cast<unsigned>(op ? op->Operation() : 5) & 7u) << 7));
            PutU32(r + 4, static_cast<std::uint32_t>(a.Constant()));
            break;
        }
        case Action::kBitSetDyadic: {
            const auto& a = static_cast<const BitSetDyadic&>(*action);
            const auto* op = a.Operation();
            const bool secondary = a.SecondarySelector() != 6;
            const int selector = secondary ? a.SecondarySelector() : a.PrimarySelector();
            PutU16(r + 2, (static_cast<unsigned>(a.Target()) & 0xFu) | ((op && (op->Flags() & 1)) ? 0x20u : 0u) |
                              ((static_cast<unsigned>(op ? op->Operation() : 4) & 7u) << 6) |
                              ((static_cast<unsigned>(selector) & 0xFu) << 10) | (secondary ? 0x8000u : 0u));
            break;
        }
        case Action::kBitSetUnary: {
            const auto& a = static_cast<const BitSetUnary&>(*action);
            const auto* op = a.Operation();
            PutU16(r + 2, (static_cast<unsigned>(a.Target()) & 0xFu) | ((op && (op->Flags() & 1)) ? 0x20u : 0u) |
                              ((static_cast<unsigned>(op ? op->Operation() : 4) & 7u) << 6));
            PutU16(r + 4, a.Bits());
            break;
        }
        case Action::kModifyDynamics: {
            const auto& a = static_cast<const ModifyDynamics&>(*action);
            r[2] = a.Flag() ? 0x10 : 0x00;
            EncodeDynamics(a.Velocity(), a.Acceleration(), a.Deceleration(), r + 4);
            break;
        }
        case Action::kParamSelect: {
            const auto& a = static_cast<const ParamSelect&>(*action);
            PutU16(r + 2, (static_cast<unsigned>(a.ParameterSet()) & 7u) | (a.Flag() ? 0x10u : 0u) |
                              ((static_cast<unsigned>(a.SelectionType()) & 3u) << 6));
            break;
        }
        case Action::kRegisterWait: {
            const auto& a = static_cast<const RegisterWait&>(*action);
            PutU16(r + 2,
                   ControlWord(a.OutcomeAction(), !a.LimiterOn(), 0, a.Valueless(), CompareCode(a.Comparison())));
            PutU16(r + 4, static_cast<unsigned>(Milliseconds(a.Timeout()) & 0xFFFF));
            PutU16(r + 6, ReferenceWord(reference, a.Selector()));
            const bool position = a.Selector() == 1 || a.Selector() == 2;
            PutU32(r + 8, static_cast<std::uint32_t>(position ? ToCounts(a.Value()) : RoundHalfAway(a.Value())));
            break;
        }
        case Action::kWaitTime: {
            const auto& a = static_cast<const WaitTime&>(*action);
            PutU16(r + 2, ControlWord(a.OutcomeAction(), false, 0, a.Valueless(), 0));
            PutU16(r + 6, ReferenceWord(reference, 0));
            PutU32(r + 8, static_cast<std::uint32_t>(Saturate<std::int32_t>(a.Time() * 1000.0 + 0.5)));
            break;
        }
        case Action::kRegisterTest: {
            const auto& a = static_cast<const RegisterTest&>(*action);
            const bool secondary = a.SecondarySelector() != 6;
            PutU16(r + 2, ControlWord(a.OutcomeAction(), false, secondary ? 1 : 0, a.Valueless(),
                                      CompareCode(a.Comparison())));
            PutU16(r + 6, ReferenceWord(reference, secondary ? a.SecondarySelector() : a.PrimarySelector()));
            PutU32(r + 8, static_cast<std::uint32_t>(a.Value()));
            break;
        }
        case Action::kTestNext: {
            const auto& a = static_cast<const TestNext&>(*action);
            PutU16(r + 2, ControlWord(3, false, 2, a.Valueless(), CompareCode(a.Comparison())));
            PutU16(r + 6, ReferenceWord(reference, a.Selector()));
            PutU32(r + 8, static_cast<std::uint32_t>(a.Value()));
            break;
        }
        case Action::kBitSetWait: {
            const auto& a = static_cast<const BitSetWait&>(*action);
            const unsigned condition = ConditionCode(a.Condition());
            PutU16(r + 2,
                   ControlWord(a.OutcomeAction(), !a.LimiterOn(), 0, a.Valueless(), static_cast<int>(condition)));
            PutU16(r + 4, static_cast<unsigned>(Milliseconds(a.Timeout()) & 0xFFFF));
            PutU16(r + 6, ReferenceWord(reference, a.Selector()));
            PutU16(r + 8, a.Bits());
            PutU16(r + 10, condition == 2 || condition == 3 ? a.Pattern() : 0u);
            break;
        }
        case Action::kBitSetTest: {
            const auto& a = static_cast<const BitSetTest&>(*action);
            const bool secondary = a.SecondarySelector() != 6;
            PutU16(r + 2, ControlWord(a.OutcomeAction(), false, secondary ? 1 : 0, a.Valueless(),
                                      static_cast<int>(ConditionCode(a.Comparison()))));
            PutU16(r + 6, ReferenceWord(reference, secondary ? a.SecondarySelector() : a.PrimarySelector()));
            PutU16(r + 8, a.Bits());
            PutU16(r + 10, a.Pattern());
            break;
        }
        case Action::kSeqHalt:
        case Action::kSeqEnd:
        case Action::kSeqStart:
        case Action::kStepJump: {
            const unsigned kind = action->KindCode() == Action::kSeqHalt    ? 0u
                                  : action->KindCode() == Action::kSeqEnd   ? 1u
                                  : action->KindCode() == Action::kSeqStart ? 2u
                                                                            : 3u;
            const unsigned target = kind >= 2 ? (reference & 0x1FFu) : 0x1FFu;
            PutU16(r + 2, kind | (target << 7));
            break;
        }
        default: return false;
    }
    StoreTexts(*action, itemIndex);
    return true;
}

// ---- Decoding ----------------------------------------------------------------------------------

ProgramCodec::Decoded ProgramCodec::Decode(std::span<const std::uint8_t> record, int itemIndex)
{
    Decoded decoded;
    const std::uint8_t code = record.empty() ? std::uint8_t{0} : record[0];
    const auto size = static_cast<std::size_t>(RecordWords(code)) * 2;
    if (size == 0 || record.size() < size) {
        decoded.item = std::make_unique<InvalidStep>();
        return decoded;
    }
    if (code == kIndexRecord) {
        decoded.item = DecodeIndex(record, itemIndex, decoded.reference);
        return decoded;
    }

    using namespace action;
    const std::uint8_t* r = record.data();
    const unsigned w = GetU16(r + 2);
    const unsigned referenceWord = size >= 8 ? GetU16(r + 6) : 0u;
    const unsigned selector = referenceWord >> 10;
    const auto outcomeIfIn = [](Test& test, unsigned value, unsigned low, unsigned high) {
        if (value >= low && value <= high)
            test.SetOutcomeAction(static_cast<int>(value));
    };
    std::unique_ptr<Action> action;
    bool check = true;
    bool valueless = false;

    switch (code) {
        case kHomeRecord:
            action = Make<Home>();
            check = false;
            break;
        case kRegDyadicRecord: {
            auto a = Make<RegDyadic>();
            if ((w & 0xFu) < 6)
                a->SetTarget(static_cast<int>(w & 0xFu));
            if (((w >> 7) & 7u) < 5)
                a->SetOperation(
                    std::make_unique<DataModify>(static_cast<int>((w >> 7) & 7u), static_cast<int>((w >> 5) & 3u)));
            const unsigned operand = (w >> 10) & 0xFu;
            if ((w & 0x8000u) != 0) {
                if (operand < 6)
                    a->SetSecondarySelector(static_cast<int>(operand));
            } else if (operand < 3) {
                a->SetPrimarySelector(static_cast<int>(operand));
            }
            action = std::move(a);
            break;
        }
        case kRegUnaryRecord: {
            auto a = Make<RegUnary>();
            if ((w & 0xFu) < 6)
                a->SetTarget(static_cast<int>(w & 0xFu));
            if (((w >> 7) & 7u) < 5)
                a->SetOperation(
                    std::make_unique<DataModify>(static_cast<int>((w >> 7) & 7u), static_cast<int>((w >> 5) & 3u)));
            a->SetConstant(static_cast<std::int32_t>(GetU32(r + 4)));
            action = std::move(a);
            break;
        }
        case kBitSetDyadicRecord: {
            auto a = Make<BitSetDyadic>();
            if ((w & 0xFu) < 6)
                a->SetTarget(static_cast<int>(w & 0xFu));
            const int operation = (w & 0x100u) == 0 ? static_cast<int>((w >> 6) & 3u) : 0;
            a->SetOperation(std::make_unique<BitSetModify>(operation, (w & 0x20u) ? 1 : 0));
            const unsigned operand = (w >> 10) & 0xFu;
            if ((w & 0x8000u) != 0) {
                if (operand < 6)
                    a->SetSecondarySelector(static_cast<int>(operand));
            } else if (operand < 4) {
                a->SetPrimarySelector(static_cast<int>(operand));
            }
            action = std::move(a);
            break;
        }
        case kBitSetUnaryRecord: {
            auto a = Make<BitSetUnary>();
            if ((w & 0xFu) < 6)
                a->SetTarget(static_cast<int>(w & 0xFu));
            if (((w >> 6) & 7u) < 5)
                a->SetOperation(std::make_unique<BitSetModify>(static_cast<int>((w >> 6) & 7u), (w & 0x20u) ? 1 : 0));
            a->SetBits(static_cast<std::uint16_t>(GetU16(r + 4)));
            action = std::move(a);
            break;
        }
        case kModifyDynamicsRecord: {
            auto a = Make<ModifyDynamics>();
            a->SetFlag((r[2] & 0x10u) != 0);
            double velocity = 0.0, acceleration = 0.0, deceleration = 0.0;
            DecodeDynamics(r + 4, velocity, acceleration, deceleration);
            a->SetVelocity(velocity);
            a->SetAcceleration(acceleration);
            a->SetDeceleration(deceleration);
            action = std::move(a);
            check = false;
            break;
        }
        case kParamSelectRecord: {
            auto a = Make<ParamSelect>();
            if ((w & 7u) <= 1)
                a->SetParameterSet(static_cast<int>(w & 7u));
            a->SetFlag((w & 0x10u) != 0);
            a->SetSelectionType(static_cast<int>((w >> 6) & 3u));
            action = std::move(a);
            check = false;
            break;
        }
        case kRegisterWaitRecord: {
            const unsigned timeoutMs = GetU16(r + 4);
            if (((w >> 4) & 3u) != 0 || selector != 0) {
                auto a = Make<RegisterWait>();
                outcomeIfIn(*a, w & 7u, 1, 4);
                a->SetComparison(std::make_unique<DataCompare>());
                if (((w >> 11) & 0xFu) < 6)
                    a->SetComparison(std::make_unique<DataCompare>(static_cast<int>((w >> 11) & 0xFu)));
                if (selector < 3)
                    a->SetSelector(static_cast<int>(selector));
                const auto raw = static_cast<double>(static_cast<std::int32_t>(GetU32(r + 8)));
                const bool position = a->Selector() == 1 || a->Selector() == 2;
                a->SetValue(position ? raw * scales_.positionScale : raw);
                a->SetLimiterOn(true);
                a->SetTimeout(timeoutMs / 1000.0);
                if ((w & 0x8u) != 0) {
                    a->SetLimiterOn(false);
                    a->SetTimeout(0.0);
                }
                action = std::move(a);
            } else {
                auto a = Make<WaitTime>();
                outcomeIfIn(*a, w & 7u, 1, 4);
                a->SetTime(static_cast<std::int32_t>(GetU32(r + 8)) / 1000.0);
                action = std::move(a);
            }
            valueless = ValuelessBits(w);
            break;
        }
        case kRegisterTestRecord: {
            const unsigned compare = (w >> 11) & 0xFu;
            if (((w >> 4) & 3u) == 2) {
                auto a = Make<TestNext>();
                a->SetComparison(std::make_unique<DataCompare>(compare < 4 ? static_cast<int>(compare) : 6));
                if (selector < 5)
                    a->SetSelector(static_cast<int>(selector));
                a->SetValue(static_cast<std::int32_t>(GetU32(r + 8)));
                action = std::move(a);
            } else {
                auto a = Make<RegisterTest>();
                if ((w & 4u) == 0)
                    a->SetOutcomeAction(static_cast<int>(w & 3u));
                a->SetComparison(std::make_unique<DataCompare>(compare < 6 ? static_cast<int>(compare) : 6));
                if (((w >> 4) & 3u) != 0) {
                    if (selector < 6)
                        a->SetSecondarySelector(static_cast<int>(selector));
                } else if (selector < 3) {
                    a->SetPrimarySelector(static_cast<int>(selector));
                }
                a->SetValue(static_cast<std::int32_t>(GetU32(r + 8)));
                action = std::move(a);
            }
            valueless = ValuelessBits(w);
            break;
        }
        case kBitSetWaitRecord: {
            auto a = Make<BitSetWait>();
            outcomeIfIn(*a, w & 7u, 1, 4);
            const unsigned condition = (w >> 11) & 0xFu;
            if (condition <= 3)
                a->SetCondition(std::make_unique<BitSetCompare>(static_cast<int>(condition)));
            else
                a->SetCondition(std::make_unique<BitSetTransition>(static_cast<int>(condition - 4)));
            a->SetLimiterOn((w & 0x8u) == 0);
            a->SetTimeout(a->LimiterOn() ? GetU16(r + 4) / 1000.0 : 0.0);
            if (selector < 4)
                a->SetSelector(static_cast<int>(selector));
            a->SetBits(static_cast<std::uint16_t>(GetU16(r + 8)));
            a->SetPattern(static_cast<std::uint16_t>(GetU16(r + 10)));
            valueless = ValuelessBits(w);
            action = std::move(a);
            break;
        }
        case kBitSetTestRecord: {
            auto a = Make<BitSetTest>();
            if ((w & 4u) == 0)
                a->SetOutcomeAction(static_cast<int>(w & 3u));
            const unsigned compare = (w >> 11) & 0xFu;
            if (compare <= 3)
                a->SetComparison(std::make_unique<BitSetCompare>(static_cast<int>(compare)));
            if (((w >> 4) & 3u) != 0) {
                if (selector < 6)
                    a->SetSecondarySelector(static_cast<int>(selector));
            } else if (selector < 4) {
                a->SetPrimarySelector(static_cast<int>(selector));
            }
            a->SetBits(static_cast<std::uint16_t>(GetU16(r + 8)));
            a->SetPattern(static_cast<std::uint16_t>(GetU16(r + 10)));
            valueless = ValuelessBits(w);
            action = std::move(a);
            break;
        }
        case kSequenceControlRecord: {
            const unsigned kind = w & 7u;
            decoded.reference = static_cast<std::uint16_t>((w >> 7) & 0x1FFu);
            if (decoded.reference == 0x1FF)
                decoded.reference = 0xFFFF;
            if (kind == 0)
                action = Make<SeqHalt>();
            else if (kind == 1)
                action = Make<SeqEnd>();
            else if (kind == 2) {
                action = Make<SeqStart>();
                check = false;
            } else if (kind == 3) {
                action = Make<StepJump>();
                check = false;
            }
            break;
        }
        default: break;
    }

    if (code >= kRegisterWaitRecord && code <= kBitSetTestRecord)
        decoded.reference = static_cast<std::uint16_t>(referenceWord & 0x3FFu);
    if (action && valueless)
        action->SetValueless(true);
    if (!action || (check && !action->IsValid())) {
        decoded.item = std::make_unique<InvalidStep>();
        return decoded;
    }
    LoadTexts(*action, itemIndex);
    decoded.item = std::make_unique<ActionStep>(std::move(action));
    return decoded;
}

}  // namespace jov::motion::drive::programs
