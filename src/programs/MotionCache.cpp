#include "programs/MotionCache.h"

#include <algorithm>
#include <map>

namespace jov::motion::drive::programs {

// ---- Step items --------------------------------------------------------------------------------

Step::Step(int code)
{
    category_ = CategoryOf(code);
    if (code <= 0)
        category_ = 3;
    switch (category_) {
        case 0: motionCode_ = code; break;
        case 1: sequenceCode_ = code; break;
        case 2: calculationCode_ = code; break;
        default: break;
    }
}

int Step::CategoryOf(int code)
{
    if (code < 6)
        return 0;
    if (code < 20)
        return 1;
    if (code < 30)
        return 2;
    return 3;
}

int Step::Code() const
{
    switch (category_) {
        case 0: return motionCode_;
        case 1: return sequenceCode_;
        case 2: return calculationCode_;
        default: return 0;
    }
}

bool Step::Equals(const Step& other) const
{
    return category_ == other.category_ && motionCode_ == other.motionCode_ && sequenceCode_ == other.sequenceCode_ &&
           calculationCode_ == other.calculationCode_;
}

MoveStep::~MoveStep()
{
    Replace(nullptr, false);
}

void MoveStep::Replace(index::Index* index, bool owned)
{
    if (owned_ && index_ != index)
        delete index_;
    index_ = index;
    owned_ = owned;
}

void MoveStep::AdoptIndex(std::unique_ptr<index::Index> index)
{
    Replace(index.release(), true);
}

void MoveStep::ReferIndex(index::Index* index)
{
    Replace(index, false);
}

bool MoveStep::Equals(const Step& other) const
{
    const auto* move = dynamic_cast<const MoveStep*>(&other);
    if (!move || !Step::Equals(other))
        return false;
    if (!index_ || !move->index_)
        return !index_ && !move->index_;
    return index_->Equals(*move->index_);
}

ActionStep::ActionStep(std::unique_ptr<action::Action> action)
    : Step(action ? static_cast<int>(action->KindCode()) : 0), action_(std::move(action))
{}

bool ActionStep::Equals(const Step& other) const
{
    const auto* item = dynamic_cast<const ActionStep*>(&other);
    if (!item || !Step::Equals(other))
        return false;
    if (!action_ || !item->action_)
        return !action_ && !item->action_;
    return action_->Equals(*item->action_);
}

Step* SequenceStep::Append(std::unique_ptr<Step> item)
{
    items_.push_back(std::move(item));
    return items_.back().get();
}

int SequenceStep::PositionOf(const Step* item) const
{
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item)
            return static_cast<int>(i);
    return -1;
}

index::Index* SequenceStep::LeadingIndex() const
{
    if (items_.empty())
        return nullptr;
    const auto* move = dynamic_cast<const MoveStep*>(items_.front().get());
    return move != nullptr ? move->GetIndex() : nullptr;
}

// ---- Sequences ---------------------------------------------------------------------------------

SequenceStep* MotionSequence::GetStep(unsigned s)
{
    if (s >= kStepsPerSequence)
        return nullptr;
    if (auto* step = FindStep(s))
        return step;
    return &steps_.emplace_back(number_, static_cast<int>(s));
}

SequenceStep* MotionSequence::FindStep(unsigned s) const
{
    for (const auto& step : steps_)
        if (step.Number() == static_cast<int>(s))
            return const_cast<SequenceStep*>(&step);
    return nullptr;
}

bool MotionSequence::SetBreakpoint(int stepNumber, Step* item, std::uint8_t value)
{
    int slot = FindBreakpointSlot(stepNumber, item);
    if (slot < 0)
        slot = FreeBreakpointSlot();
    if (slot < 0)
        return false;
    breakpoints_[slot] = Breakpoint{1, value, stepNumber, item};
    return true;
}

bool MotionSequence::GetBreakpoint(unsigned slot, int& stepNumber, Step*& item) const
{
    if (slot > 1 || !breakpoints_[slot].inUse)
        return false;
    stepNumber = breakpoints_[slot].stepNumber;
    item = breakpoints_[slot].item;
    return true;
}

bool MotionSequence::ResolveBreakpoint(unsigned slot, int& stepNumber, int& position)
{
    if (slot > 1 || !breakpoints_[slot].inUse)
        return false;
    auto& breakpoint = breakpoints_[slot];
    const SequenceStep* step =
        breakpoint.stepNumber >= 0 ? FindStep(static_cast<unsigned>(breakpoint.stepNumber)) : nullptr;
    const int at = step ? step->PositionOf(breakpoint.item) : -1;
    if (at < 0) {
        breakpoint.inUse = 0;
        return false;
    }
    stepNumber = breakpoint.stepNumber;
    position = at;
    return true;
}

void MotionSequence::ClearBreakpointsOf(const Step* item)
{
    for (auto& breakpoint : breakpoints_)
        if (breakpoint.item == item)
            breakpoint.inUse = 0;
}

void MotionSequence::ClearBreakpoints()
{
    for (auto& breakpoint : breakpoints_)
        breakpoint.inUse = 0;
}

int MotionSequence::FreeBreakpointSlot() const
{
    for (int i = 0; i < 2; ++i)
        if (!breakpoints_[i].inUse)
            return i;
    return -1;
}

int MotionSequence::FindBreakpointSlot(int stepNumber, const Step* item) const
{
    for (int i = 0; i < 2; ++i)
        if (breakpoints_[i].stepNumber == stepNumber && breakpoints_[i].item == item)
            return i;
    return -1;
}

// ---- The cache ---------------------------------------------------------------------------------

namespace {
std::map<const void*, std::unique_ptr<MotionCache>>& Registry()
{
    static std::map<const void*, std::unique_ptr<MotionCache>> caches;
    return caches;
}
}  // namespace

MotionCache& MotionCache::ForDrive(const void* driveKey)
{
    auto& slot = Registry()[driveKey];
    if (!slot)
        slot = std::make_unique<MotionCache>();
    return *slot;
}

MotionCache* MotionCache::FindForDrive(const void* driveKey)
{
    const auto found = Registry().find(driveKey);
    return found == Registry().end() ? nullptr : found->second.get();
}

void MotionCache::ReleaseDrive(const void* driveKey)
{
    Registry().erase(driveKey);
}

void MotionCache::ReleaseAll()
{
    Registry().clear();
}

void MotionCache::OnStore(jov::persist::storagearea::RecordStore& /*records*/)
{
    modified_ = false;
}

bool MotionCache::OnLoad(const jov::persist::storagearea::RecordStore& /*records*/)
{
    modified_ = false;
    return true;
}

void MotionCache::EnsureSequences()
{
    if (!sequences_.empty())
        return;
    sequences_.push_back(std::make_unique<MotionSequence>(0));
    sequences_.push_back(std::make_unique<MotionSequence>(1));
}

MotionSequence* MotionCache::GetSequence(unsigned n)
{
    EnsureSequences();
    return n < 2 ? sequences_[n].get() : nullptr;
}

int MotionCache::SequenceCount()
{
    EnsureSequences();
    return 2;
}

int MotionCache::StepCount(unsigned n)
{
    return GetSequence(n) ? MotionSequence::kStepsPerSequence : 0;
}

SequenceStep* MotionCache::GetStep(unsigned n, unsigned s)
{
    auto* sequence = GetSequence(n);
    return sequence ? sequence->GetStep(s) : nullptr;
}

index::Index* MotionCache::TableIndex(unsigned n)
{
    const SequenceStep* entry = GetStep(0, n);
    return entry != nullptr ? entry->LeadingIndex() : nullptr;
}

void MotionCache::ClearSteps(unsigned n)
{
    if (auto* sequence = GetSequence(n))
        for (auto& step : sequence->Steps()) {
            step.SetComment({});
            step.Items().clear();
        }
}

namespace {
bool IsWaitOrTest(const action::Action& action)
{
    const auto code = action.KindCode();
    return (code >= 12 && code <= 14) || (code >= 16 && code <= 18);
}
}  // namespace

bool MotionCache::IsItemTargeted(const SequenceStep& step, const Step* item) const
{
    for (const auto& candidate : step.Items()) {
        const auto* holder = dynamic_cast<const ActionStep*>(candidate.get());
        const auto* action = holder ? holder->GetAction() : nullptr;
        if (!action)
            continue;
        if (const auto* jump = dynamic_cast<const action::StepJump*>(action); jump && jump->Target() == item)
            return true;
        if (IsWaitOrTest(*action) && static_cast<const action::Test*>(action)->OutcomeItem() == item)
            return true;
    }
    return false;
}

bool MotionCache::IsStepTargeted(unsigned n, const SequenceStep* target)
{
    for (unsigned s = 0; s < MotionSequence::kStepsPerSequence; ++s) {
        auto* step = GetStep(n, s);
        if (!step)
            return false;
        for (const auto& candidate : step->Items()) {
            const auto* holder = dynamic_cast<const ActionStep*>(candidate.get());
            const auto* action = holder ? holder->GetAction() : nullptr;
            if (!action)
                continue;
            if (const auto* start = dynamic_cast<const action::SeqStart*>(action);
                start && start->TargetStep() == target)
                return true;
            if (IsWaitOrTest(*action) && static_cast<const action::Test*>(action)->OutcomeStep() == target)
                return true;
        }
    }
    return false;
}

bool MotionCache::ValidateSequence(unsigned n, StepWorker& worker)
{
    auto* sequence = GetSequence(n);
    if (!sequence)
        return false;
    bool result = true;
    for (auto& step : sequence->Steps()) {
        worker.currentStep = &step;
        for (auto& item : step.Items())
            result = worker.Visit(*item) && result;
    }
    return result;
}

bool MotionCache::VisitAll(StepWorker& worker)
{
    const bool first = ValidateSequence(0, worker);
    const bool second = ValidateSequence(1, worker);
    return first && second;
}

bool MotionCache::StepValidator::Visit(Step& item)
{
    bool valid = false;
    if (item.Category() == 3) {
        valid = false;
    } else if (const auto* move = dynamic_cast<const MoveStep*>(&item)) {
        valid = move->GetIndex() && move->GetIndex()->IsValid();
    } else if (const auto* holder = dynamic_cast<const ActionStep*>(&item)) {
        valid = holder->GetAction() && holder->GetAction()->IsValid();
    }
    if (!valid) {
        allValid_ = false;
        if (currentStep && std::find(invalidSteps_.begin(), invalidSteps_.end(), currentStep) == invalidSteps_.end())
            invalidSteps_.push_back(currentStep);
    }
    return true;
}

// ---- Factories ---------------------------------------------------------------------------------

std::string SequenceDisplayName(const SequenceStep& sequence)
{
    return sequence.Comment().empty() ? "Sequence " + std::to_string(sequence.Number()) : sequence.Comment();
}

std::unique_ptr<Step> MakeMotionItem(int code)
{
    switch (code) {
        case 1: return std::make_unique<ActionStep>(std::make_unique<action::Home>());
        case 2: return std::make_unique<MoveStep>();
        case 3: return std::make_unique<ActionStep>(std::make_unique<action::Stop>());
        default: return nullptr;
    }
}

std::unique_ptr<Step> MakeSequenceItem(int code, int parameter1, int parameter2)
{
    switch (code) {
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
        case 12:
        case 13:
        case 14:
        case 16:
        case 17:
        case 18: break;
        default: return nullptr;
    }
    auto action = action::MakeAction(static_cast<std::uint32_t>(code));
    if (auto* wait = dynamic_cast<action::BitSetWait*>(action.get()))
        wait->SetSelector(parameter2);
    else if (auto* registerWait = dynamic_cast<action::RegisterWait*>(action.get()))
        registerWait->SetSelector(parameter2);
    else if (auto* test = dynamic_cast<action::BitSetTest*>(action.get())) {
        if (parameter1 != 0)
            test->SetSecondarySelector(parameter2);
        else
            test->SetPrimarySelector(parameter2);
    }
    return std::make_unique<ActionStep>(std::move(action));
}

std::unique_ptr<Step> MakeCalculationItem(int code, int target)
{
    if (code != 21 && code != 22 && code != 24 && code != 25)
        return nullptr;
    auto action = action::MakeAction(static_cast<std::uint32_t>(code));
    if (code == 21)
        static_cast<action::RegUnary&>(*action).SetTarget(target);
    if (code == 24)
        static_cast<action::BitSetUnary&>(*action).SetTarget(target);
    return std::make_unique<ActionStep>(std::move(action));
}

std::unique_ptr<Step> MakeStepItem(int category, int code, int parameter1, int parameter2)
{
    switch (category) {
        case 0: return MakeMotionItem(code);
        case 1: return MakeSequenceItem(code, parameter1, parameter2);
        case 2: return MakeCalculationItem(code, parameter2);
        default: return nullptr;
    }
}

}  // namespace jov::motion::drive::programs
