#include "model/control/CommandConfiguration.h"

#include <stdexcept>

namespace jov::motion::drive::model {

using control::CommandLimiter;
using control::ControlSource;
using control::SourceQuantity;
namespace Quantity = control::SourceQuantityCode;

namespace {

std::size_t SlotIndex(int slot, int count)
{
    if (slot < 0 || slot >= count) {
        throw std::out_of_range("slot out of range");
    }
    return static_cast<std::size_t>(slot);
}

bool SameLimiter(const CommandLimiter* a, const CommandLimiter* b)
{
    if (a == nullptr || b == nullptr) {
        return a == b;
    }
    return a->Equals(*b);
}

bool SameProfiler(const control::JerkLimitVelProfiler* a, const control::JerkLimitVelProfiler* b)
{
    if (a == nullptr || b == nullptr) {
        return a == b;
    }
    return a->Equals(*b);
}

}  // namespace

CommandConfiguration::CommandConfiguration(std::int32_t configIndex) : configIndex_(configIndex)
{
    quantities_[0] = SourceQuantity{0, Quantity::Current};
    quantities_[8] = SourceQuantity{8, Quantity::None};
    quantities_[9] = SourceQuantity{9, Quantity::Current};
    quantities_[10] = SourceQuantity{10, Quantity::Velocity};
    quantities_[11] = SourceQuantity{11, Quantity::Position};
}

CommandConfiguration::~CommandConfiguration() = default;

std::unique_ptr<CommandLimiter> CommandConfiguration::CreateLimiterOfKind(std::int32_t kind)
{
    switch (kind) {
        case CommandLimiter::kCurrentFD: return std::make_unique<control::CurrentFDLimiter>();
        case CommandLimiter::kVelocityFD: return std::make_unique<control::VelocityFDLimiter>();
        case CommandLimiter::kPositionSC: return std::make_unique<control::PositionSCLimiter>();
        default: return nullptr;
    }
}

CommandConfiguration& CommandConfiguration::operator=(const CommandConfiguration& other)
{
    if (this == &other) {
        return *this;
    }
    configIndex_ = other.configIndex_;
    mode_ = other.mode_;
    gainSetSelect_ = other.gainSetSelect_;
    featureMask_ = other.featureMask_;
    gearing_ = other.gearing_ ? std::make_unique<electrical::Calibration_Gearing>(*other.gearing_) : nullptr;

    SetLimiterType(other.limiterType_);
    // The same type may stand for another limiter in another mode: take the other's kind, so that
    // the copy equals its source.
    const std::int32_t otherKind = other.limiter_ ? other.limiter_->GetKind() : -1;
    const std::int32_t ownKind = limiter_ ? limiter_->GetKind() : -1;
    if (otherKind != ownKind) {
        limiter_ = CreateLimiterOfKind(otherKind);
    }
    if (limiter_) {
        limiter_->Assign(*other.limiter_);
    }
    if (!other.profiler_) {
        profiler_.reset();
    } else {
        GetJerkProfiler().Assign(*other.profiler_);
    }

    for (std::size_t slot = 0; slot < kSourceCount; ++slot) {
        sources_[slot].SetKind(other.sources_[slot].GetKind());
        sources_[slot].SetNumber(other.sources_[slot].GetNumber());
    }
    quantities_[0] = other.quantities_[0];
    filterLocations_ = other.filterLocations_;
    return *this;
}

bool CommandConfiguration::operator==(const CommandConfiguration& other) const
{
    return sources_ == other.sources_ && filterLocations_ == other.filterLocations_ &&
           configIndex_ == other.configIndex_ && mode_ == other.mode_ && gainSetSelect_ == other.gainSetSelect_ &&
           limiterType_ == other.limiterType_ && featureMask_ == other.featureMask_ &&
           electrical::SameCalibration(gearing_.get(), other.gearing_.get()) &&
           SameLimiter(limiter_.get(), other.limiter_.get()) && SameProfiler(profiler_.get(), other.profiler_.get());
}

bool CommandConfiguration::IsVelocityMode() const
{
    return mode_ == OperatingMode::Velocity || mode_ == OperatingMode::PositionOverVelocity;
}

bool CommandConfiguration::IsPositionMode() const
{
    return mode_ == OperatingMode::PositionOverCurrent || mode_ == OperatingMode::PositionOverVelocity;
}

void CommandConfiguration::SetMode(std::int32_t mode)
{
    if (mode == mode_) {
        return;
    }
    mode_ = mode;
    std::int32_t quantity = Quantity::Current;
    if (mode == OperatingMode::Velocity) {
        quantity = Quantity::Velocity;
    } else if (IsPositionMode()) {
        quantity = Quantity::Position;
    }
    quantities_[0] = SourceQuantity{0, quantity};
    sources_[0] = ControlSource::NoSource();
    SetLimiterType(LimiterType::None);
}

void CommandConfiguration::SetLimiterType(std::int32_t type)
{
    if (type == limiterType_) {
        return;
    }
    limiterType_ = type;
    limiter_.reset();
    switch (type) {
        case LimiterType::RateLimit:
            if (mode_ == OperatingMode::Current) {
                limiter_ = std::make_unique<control::CurrentFDLimiter>();
            } else if (mode_ == OperatingMode::Velocity) {
                limiter_ = std::make_unique<control::VelocityFDLimiter>();
            } else {
                limiterType_ = LimiterType::None;
            }
            break;
        case LimiterType::SCurve:
            if (IsPositionMode()) {
                limiter_ = std::make_unique<control::PositionSCLimiter>();
            } else {
                limiterType_ = LimiterType::None;
            }
            break;
        case LimiterType::JerkLimitedVelocity: profiler_ = std::make_unique<control::JerkLimitVelProfiler>(); break;
        default: break;
    }
}

control::JerkLimitVelProfiler& CommandConfiguration::GetJerkProfiler()
{
    if (!profiler_) {
        profiler_ = std::make_unique<control::JerkLimitVelProfiler>();
    }
    return *profiler_;
}

const ControlSource& CommandConfiguration::GetSource(int slot) const
{
    return sources_[SlotIndex(slot, kSourceCount)];
}

void CommandConfiguration::SetSource(int slot, const ControlSource& source)
{
    ControlSource& target = sources_[SlotIndex(slot, kSourceCount)];
    target.SetKind(source.GetKind());
    target.SetNumber(source.GetNumber());
}

bool CommandConfiguration::SourceEquals(int slot, const ControlSource& source) const
{
    return GetSource(slot) == source;
}

const SourceQuantity* CommandConfiguration::GetSourceQuantity(int slot) const
{
    if (slot < 0 || slot >= kSourceCount || !quantities_[static_cast<std::size_t>(slot)]) {
        return nullptr;
    }
    return &*quantities_[static_cast<std::size_t>(slot)];
}

bool CommandConfiguration::HasFeatureBit(int bit) const
{
    return bit >= 0 && bit < 16 && (featureMask_ & (1u << bit)) != 0;
}

void CommandConfiguration::SetFeatureBit(int bit, bool on)
{
    if (bit < 0 || bit >= 16) {
        return;
    }
    const auto mask = static_cast<std::uint16_t>(1u << bit);
    if (on) {
        featureMask_ = static_cast<std::uint16_t>(featureMask_ | mask);
        return;
    }
    featureMask_ = static_cast<std::uint16_t>(featureMask_ & ~mask);
    if (bit == 1) {
        gearing_.reset();
    }
}

void CommandConfiguration::SetGearing(const electrical::Calibration_Gearing* gearing)
{
    gearing_ = gearing ? std::make_unique<electrical::Calibration_Gearing>(*gearing) : nullptr;
}

std::int32_t CommandConfiguration::GetFilterLocation(int stage) const
{
    return filterLocations_[SlotIndex(stage, kFilterStageCount)];
}

void CommandConfiguration::SetFilterLocation(int stage, std::int32_t location)
{
    filterLocations_[SlotIndex(stage, kFilterStageCount)] = location;
}

void CommandConfiguration::ClearFilterLocations()
{
    filterLocations_.fill(0);
}

std::int32_t CommandConfiguration::GetCurrentFilterLocation(int stage) const
{
    return currentFilterLocations_[SlotIndex(stage - 1, 2)];
}

void CommandConfiguration::SetCurrentFilterLocation(int stage, std::int32_t location)
{
    currentFilterLocations_[SlotIndex(stage - 1, 2)] = location;
}

}  // namespace jov::motion::drive::model
