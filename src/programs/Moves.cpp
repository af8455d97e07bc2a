#include "programs/Moves.h"

namespace jov::motion::drive::programs::index {

bool Move::Equals(const Move& other) const
{
    return moveType_ == other.moveType_ && number_ == other.number_;
}

void Move::CopyFrom(const Move& other)
{
    moveType_ = other.moveType_;
    number_ = other.number_;
}

bool DynMove::SetPositive(double& field, double value)
{
    if (!(value > 0.0))
        return false;
    field = value;
    return true;
}

bool DynMove::Equals(const Move& other) const
{
    const auto* dyn = dynamic_cast<const DynMove*>(&other);
    return dyn && Move::Equals(other) && velocity_ == dyn->velocity_ && acceleration_ == dyn->acceleration_ &&
           deceleration_ == dyn->deceleration_ && jerk_ == dyn->jerk_;
}

void DynMove::CopyFrom(const Move& other)
{
    const auto* dyn = dynamic_cast<const DynMove*>(&other);
    if (!dyn || dyn->MoveType() != MoveType())
        return;
    velocity_ = dyn->velocity_;
    acceleration_ = dyn->acceleration_;
    deceleration_ = dyn->deceleration_;
    jerk_ = dyn->jerk_;
}

bool DynMove::IsValid() const
{
    return velocity_ > 0.0 && acceleration_ > 0.0 && deceleration_ > 0.0;
}

bool Index::SetDwell(double seconds)
{
    if (seconds < 0.0)
        return false;
    dwell_ = seconds;
    return true;
}

bool Index::SameKind(const Move& other) const
{
    const auto* index = dynamic_cast<const Index*>(&other);
    return index && index->MoveType() == MoveType() && index->kind_ == kind_;
}

bool Index::Equals(const Move& other) const
{
    const auto* index = dynamic_cast<const Index*>(&other);
    return index && DynMove::Equals(other) && kind_ == index->kind_ && name_ == index->name_ &&
           comment_ == index->comment_ && dwell_ == index->dwell_;
}

void Index::CopyFrom(const Move& other)
{
    const auto* index = dynamic_cast<const Index*>(&other);
    if (!index || index->MoveType() != MoveType())
        return;
    DynMove::CopyFrom(other);
    kind_ = index->kind_;
    name_ = index->name_;
    comment_ = index->comment_;
    dwell_ = index->dwell_;
}

bool Index::IsValid() const
{
    return dwell_ >= 0.0 && DynMove::IsValid();
}

bool AbsoluteIndex::Equals(const Move& other) const
{
    const auto* index = dynamic_cast<const AbsoluteIndex*>(&other);
    return index && Index::Equals(other) && target_ == index->target_ && start_ == index->start_;
}

void AbsoluteIndex::CopyFrom(const Move& other)
{
    if (!SameKind(other))
        return;
    Move::CopyFrom(other);
    Index::CopyFrom(other);
    const auto& index = static_cast<const AbsoluteIndex&>(other);
    target_ = index.target_;
    start_ = index.start_;
}

bool RelativeIndex::Equals(const Move& other) const
{
    const auto* index = dynamic_cast<const RelativeIndex*>(&other);
    return index && Index::Equals(other) && distance_ == index->distance_ && modeWord_ == index->modeWord_;
}

void RelativeIndex::CopyFrom(const Move& other)
{
    if (!SameKind(other))
        return;
    Move::CopyFrom(other);
    Index::CopyFrom(other);
    const auto& index = static_cast<const RelativeIndex&>(other);
    distance_ = index.distance_;
    modeWord_ = index.modeWord_;
}

bool RelativeIndex::IsValid() const
{
    return distance_ != 0.0 && Index::IsValid();
}

bool RotaryIndex::Equals(const Move& other) const
{
    const auto* index = dynamic_cast<const RotaryIndex*>(&other);
    return index && Index::Equals(other) && position_ == index->position_ && rotaryMode_ == index->rotaryMode_;
}

void RotaryIndex::CopyFrom(const Move& other)
{
    if (!SameKind(other))
        return;
    Move::CopyFrom(other);
    Index::CopyFrom(other);
    const auto& index = static_cast<const RotaryIndex&>(other);
    position_ = index.position_;
    rotaryMode_ = index.rotaryMode_;
}

bool RegistrationIndex::Equals(const Move& other) const
{
    const auto* index = dynamic_cast<const RegistrationIndex*>(&other);
    return index && Index::Equals(other) && searchDistance_ == index->searchDistance_ &&
           captureSource_ == index->captureSource_ && windowOff_ == index->windowOff_ &&
           windowStart_ == index->windowStart_ && windowEnd_ == index->windowEnd_ &&
           postCapture_ == index->postCapture_ && calculation_ == index->calculation_;
}

void RegistrationIndex::CopyFrom(const Move& other)
{
    if (!SameKind(other))
        return;
    Move::CopyFrom(other);
    Index::CopyFrom(other);
    const auto& index = static_cast<const RegistrationIndex&>(other);
    searchDistance_ = index.searchDistance_;
    captureSource_ = index.captureSource_;
    postCapture_ = index.postCapture_;
    windowOff_ = index.windowOff_;
    windowStart_ = index.windowStart_;
    windowEnd_ = index.windowEnd_;
    calculation_ = index.calculation_;
}

bool RegistrationIndex::SetWindowStart(double start)
{
    windowStart_ = start;
    const double s = Sign();
    return windowOff_ != 0 || (s * start > 0.0 && s * start < s * windowEnd_);
}

bool RegistrationIndex::SetWindowEnd(double end)
{
    windowEnd_ = end;
    const double s = Sign();
    return windowOff_ != 0 || (s * end > 0.0 && s * end < s * searchDistance_);
}

bool RegistrationIndex::IsValid() const
{
    if (searchDistance_ == 0.0 || captureSource_ == 0 || !Index::IsValid())
        return false;
    const double s = Sign();
    return windowOff_ != 0 ||
           (0.0 <= s * windowStart_ && s * windowStart_ < s * windowEnd_ && s * windowEnd_ < s * searchDistance_);
}

std::unique_ptr<Index> MakeIndex(int moveType, int kind, int number)
{
    if (moveType != 1)
        return nullptr;
    switch (kind) {
        case Index::kAbsolute: return std::make_unique<AbsoluteIndex>(number);
        case Index::kRelative: return std::make_unique<RelativeIndex>(number);
        case Index::kRotary: return std::make_unique<RotaryIndex>(number);
        case Index::kRegistration: return std::make_unique<RegistrationIndex>(number);
        default: return nullptr;
    }
}

}  // namespace jov::motion::drive::programs::index

namespace jov::motion::drive::programs {

bool Jog::Equals(const index::Move& other) const
{
    const auto* jog = dynamic_cast<const Jog*>(&other);
    if (!jog || !DynMove::Equals(other) || speedCount_ != jog->speedCount_ || duration_ != jog->duration_)
        return false;
    for (int i = 0; i < speedCount_; ++i)
        if (speeds_[i] != jog->speeds_[i])
            return false;
    return true;
}

void Jog::CopyFrom(const index::Move& other)
{
    DynMove::CopyFrom(other);
}

bool Jog::SetValue(unsigned i, double speed)
{
    if (i > 3)
        return false;
    speeds_[i] = speed;
    return true;
}

bool Jog::IsValid() const
{
    bool anySpeed = false;
    for (int i = 0; i < speedCount_; ++i)
        anySpeed = anySpeed || speeds_[i] > 0.0;
    return anySpeed && Acceleration() > 0.0 && Deceleration() > 0.0;
}

}  // namespace jov::motion::drive::programs
