#include "model/devices/FeedbackDevices.h"

#include "config/units/PredefinedUnits.h"
#include "config/units/UnitCatalogue.h"
#include "config/units/UnitIds.h"

#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>

namespace jov::motion::drive::model {

namespace QuantityIds = config::QuantityIds;
namespace UnitIds = config::UnitIds;
using electrical::Calibration;
using electrical::Calibration_Linear;
using electrical::Sensor;

namespace {

// 1 / counts, or 0 when there are no counts to divide by.
double GainOf(double countsPerUnit)
{
    return std::isfinite(countsPerUnit) && countsPerUnit > 0.0 ? 1.0 / countsPerUnit : 0.0;
}

std::unique_ptr<Sensor> MakeSensor(std::int32_t rawQuantity, std::int32_t quantity, const config::UnitExpression& input,
                                   const config::UnitExpression& output, double gain)
{
    auto sensor = std::make_unique<Sensor>();
    sensor->SetUnit(quantity);
    sensor->SetRawUnit(rawQuantity);
    auto calibration = std::make_unique<Calibration_Linear>();
    calibration->setUnit(Calibration::kInputUnit, input);
    calibration->setUnit(Calibration::kOutputUnit, output);
    calibration->SetGain(gain);
    sensor->SetCalibration(std::move(calibration));
    return sensor;
}

// A value within [0, max]; a value that is not a number fails.
bool InRange(double value, double max)
{
    return value >= 0.0 && value <= max;
}

// "<name> cannot be less than 0 or greater than <max>\n", max in the stream's default format.
std::string RangeMessage(const std::string& name, double max)
{
    std::ostringstream text;
    text << name << " cannot be less than 0 or greater than " << max << '\n';
    return text.str();
}

struct RangeCheck {
    const char* name;
    double value;
    double max;
};

template <std::size_t N>
bool CheckRanges(const RangeCheck (&checks)[N], std::string& message)
{
    for (const RangeCheck& check : checks) {
        if (!InRange(check.value, check.max)) {
            message = RangeMessage(check.name, check.max);
            return false;
        }
    }
    return true;
}

}  // namespace

// --- Device_Feedback ---

Device_Feedback::Device_Feedback(std::int32_t subtype, std::int32_t interfaceType)
    : Device(DeviceType::Feedback, subtype), interfaceType_(interfaceType)
{}

Device_Feedback::Device_Feedback(const Device_Feedback& other)
    : Device(other), interfaceType_(other.interfaceType_), commutationPolarity_(other.commutationPolarity_),
      feedbackPolarity_(other.feedbackPolarity_), manufacturer_(other.manufacturer_), unitId_(other.unitId_),
      resolution_(other.resolution_)
{}

Device_Feedback::~Device_Feedback() = default;

electrical::Sensor* Device_Feedback::GetSensor(int index)
{
    if (unitId_ == -1 || GetPrimarySignal() == nullptr || (index != 0 && index != 1)) {
        return nullptr;
    }
    const config::UnitCatalogue& catalogue = config::UnitCatalogue::Instance();
    const config::UnitExpression* unit = catalogue.GetUnit(unitId_);
    if (unit == nullptr) {
        return nullptr;
    }
    if (index == 0) {
        if (!positionSensor_) {
            positionSensor_ =
                MakeSensor(QuantityIds::Count, catalogue.GetQuantityOfUnit(unitId_),
                           config::PredefinedUnits::Get(UnitIds::Count), *unit, GainOf(GetPositionCountsPerUnit()));
        }
        return positionSensor_.get();
    }
    if (!velocitySensor_) {
        const config::UnitExpression velocity = unit->Divide(config::PredefinedUnits::Get(UnitIds::Second));
        std::int32_t velocityId = -1;
        catalogue.FindUnitId(velocity, velocityId);
        velocitySensor_ = MakeSensor(QuantityIds::Rate, catalogue.GetQuantityOfUnit(velocityId),
                                     config::PredefinedUnits::Get(UnitIds::CountsPerSecond), velocity,
                                     GainOf(GetVelocityCountsPerUnit()));
    }
    return velocitySensor_.get();
}

void Device_Feedback::DeleteSensors()
{
    positionSensor_.reset();
    velocitySensor_.reset();
}

void Device_Feedback::AssignFeedback(const Device_Feedback& other)
{
    if (interfaceType_ != other.interfaceType_) {
        throw std::invalid_argument("Invalid assignment of two different types.");
    }
    AssignBase(other);
    DeleteSensors();
    commutationPolarity_ = other.commutationPolarity_;
    feedbackPolarity_ = other.feedbackPolarity_;
    manufacturer_ = other.manufacturer_;
    unitId_ = other.unitId_;
    resolution_ = other.resolution_;
}

bool Device_Feedback::EqualsFeedback(const Device_Feedback& other) const
{
    return EqualsBase(other) && interfaceType_ == other.interfaceType_ &&
           commutationPolarity_ == other.commutationPolarity_ && feedbackPolarity_ == other.feedbackPolarity_ &&
           manufacturer_ == other.manufacturer_ && unitId_ == other.unitId_ && resolution_ == other.resolution_;
}

// --- incremental encoder ---

std::unique_ptr<Device> Device_Feedback_Encoder::Clone() const
{
    return std::make_unique<Device_Feedback_Encoder>(*this);
}

void Device_Feedback_Encoder::Assign(const Device* other)
{
    if (const auto* source = CastForAssign(*this, other)) {
        AssignFeedback(*source);
        useIndex_ = source->useIndex_;
    }
}

bool Device_Feedback_Encoder::Equals(const Device* other) const
{
    if (other == this) {
        return true;
    }
    const auto* source = CastForEquals(*this, other);
    return source != nullptr && EqualsFeedback(*source) && useIndex_ == source->useIndex_;
}

void Device_Feedback_Encoder::RefreshSignals()
{
    if (const digital::ControlSignal* primary = GetPrimarySignal()) {
        AssignSignal(digital::SignalKind::IndexInput, primary->GetNumber(), useIndex_ != 0);
    }
}

// --- digital absolute encoders ---

Device_Feedback_DigitalAbsoluteEncoder::Device_Feedback_DigitalAbsoluteEncoder(std::int32_t interfaceType,
                                                                               std::int32_t protocolIndex)
    : Device_Feedback(kDigitalAbsolute, interfaceType), protocolIndex_(protocolIndex)
{}

std::int32_t Device_Feedback_DigitalAbsoluteEncoder::GetMaxTotalDataWidth() const
{
    return protocolIndex_ < 20 ? 64 : 54;
}

void Device_Feedback_DigitalAbsoluteEncoder::AssignAbsolute(const Device_Feedback_DigitalAbsoluteEncoder& other)
{
    AssignFeedback(other);
    configurationWord_ = other.configurationWord_;
    singleTurnResolution_ = other.singleTurnResolution_;
    multiTurnResolution_ = other.multiTurnResolution_;
    singleTurnDataWidth_ = other.singleTurnDataWidth_;
    multiTurnDataWidth_ = other.multiTurnDataWidth_;
    singleTurnReservedBits_ = other.singleTurnReservedBits_;
    multiTurnReservedBits_ = other.multiTurnReservedBits_;
    countsPerUnit_ = other.countsPerUnit_;
    serialCommutation_ = other.serialCommutation_;
    protocolIndex_ = other.protocolIndex_;
    DeleteSensors();
}

bool Device_Feedback_DigitalAbsoluteEncoder::EqualsAbsolute(const Device_Feedback_DigitalAbsoluteEncoder& other) const
{
    return EqualsFeedback(other) && configurationWord_ == other.configurationWord_ &&
           singleTurnResolution_ == other.singleTurnResolution_ && multiTurnResolution_ == other.multiTurnResolution_ &&
           singleTurnDataWidth_ == other.singleTurnDataWidth_ && multiTurnDataWidth_ == other.multiTurnDataWidth_ &&
           singleTurnReservedBits_ == other.singleTurnReservedBits_ &&
           multiTurnReservedBits_ == other.multiTurnReservedBits_ && serialCommutation_ == other.serialCommutation_ &&
           countsPerUnit_ == other.countsPerUnit_;
}

bool Device_Feedback_DigitalAbsoluteEncoder::Validate(const MotorGeometry& motor, std::string& message) const
{
    const double totalResolution = static_cast<double>(singleTurnResolution_) + multiTurnResolution_;
    const double totalWidth = static_cast<double>(singleTurnDataWidth_) + multiTurnDataWidth_;
    const RangeCheck total[] = {{"Total Resolution", totalResolution, 31}};
    if (!CheckRanges(total, message)) {
        return false;
    }
    if (motor.linear == 0) {
        const RangeCheck rotary[] = {
            {"Single Turn Resolution", static_cast<double>(singleTurnResolution_), 31},
            {"Multi Turn Resolution", static_cast<double>(multiTurnResolution_), 31},
            {"Single Turn Data Width", static_cast<double>(singleTurnDataWidth_), 64},
            {"Multi Turn Data Width", static_cast<double>(multiTurnDataWidth_), 64},
            {"Counts Per Revolution", GetResolution(), kMaxCounts},
            {"Single Turn Reserved Bits", static_cast<double>(singleTurnReservedBits_), 7},
            {"Multi Turn Reserved Bits", static_cast<double>(multiTurnReservedBits_), 7},
        };
        if (!CheckRanges(rotary, message)) {
            return false;
        }
        if (multiTurnDataWidth_ < multiTurnResolution_) {
            message = "Multi Turn Data Width cannot be less than Multi Turn Resolution of " +
                      std::to_string(multiTurnResolution_) + ".";
            return false;
        }
        if (singleTurnDataWidth_ < singleTurnResolution_) {
            message = "Single Turn Data Width cannot be less than Single Turn Resolution of " +
                      std::to_string(singleTurnResolution_) + ".";
            return false;
        }
    } else {
        const RangeCheck linear[] = {
            {"Resolution", totalResolution, 31},
            {"Data Width", totalWidth, 64},
            {"Counts Per Electrical Cycle", GetResolution(), kMaxCounts},
            {"Reserved Bits", static_cast<double>(singleTurnReservedBits_), 7},
        };
        if (!CheckRanges(linear, message)) {
            return false;
        }
        if (totalWidth < totalResolution) {
            message = " Data Width cannot be less than Resolution of " +
                      std::to_string(singleTurnResolution_ + multiTurnResolution_) + ".";
            return false;
        }
    }

    const std::int32_t limit = GetMaxTotalDataWidth();
    double width = totalWidth;
    if (protocolIndex_ >= 20) {
        width += static_cast<double>(singleTurnReservedBits_) + multiTurnReservedBits_;
    }
    if (width > limit) {
        message = "Total Data Width cannot exceed " + std::to_string(limit);
        return false;
    }

    const double countsPerCycle = countsPerUnit_ / motor.poles;
    if (!InRange(countsPerCycle, kMaxCounts)) {
        message = "Counts per electrical cycle cannot be greater than 2147483647 or less than 0.";
        return false;
    }
    if (std::round(countsPerCycle) > std::ldexp(1.0, singleTurnDataWidth_)) {
        message = "Counts per electrical cycle exceeds Single Turn Data Width.";
        return false;
    }
    return true;
}

void Device_Feedback_DigitalAbsoluteEncoder::UpdateResolution(const MotorGeometry& motor)
{
    std::int32_t& stRes = singleTurnResolution_;
    std::int32_t& mtRes = multiTurnResolution_;
    std::int32_t& stWidth = singleTurnDataWidth_;
    std::int32_t& mtWidth = multiTurnDataWidth_;
    if (stRes + mtRes > 31 || stRes > stWidth || mtRes > mtWidth || stRes < 0 || mtRes < 0 || stWidth < 0 ||
        mtWidth < 0) {
        return;
    }
    if (motor.linear == 0) {
        const double f = std::ldexp(1.0, stWidth > 20 ? 20 : stWidth);
        SetResolution(f);
        countsPerUnit_ = (stWidth > 20 ? std::ldexp(1.0, stWidth - 20) : 1.0) * f / std::ldexp(1.0, stWidth - stRes);
        DeleteSensors();
        return;
    }
    const double k = stWidth != stRes ? std::ldexp(1.0, stWidth - stRes) : 1.0;
    const double g = countsPerUnit_ / motor.poles * k;
    if (!std::isfinite(g) || g > std::ldexp(1.0, mtWidth + stWidth)) {
        return;
    }
    const double limit = std::ldexp(1.0, 20);
    if (g <= limit) {
        SetResolution(k * countsPerUnit_);
        DeleteSensors();
        return;
    }
    std::int32_t n = 1;
    while (g / std::ldexp(1.0, n) > limit) {
        ++n;
    }
    stWidth += n;
    mtWidth -= n;
    const std::int32_t totalResolution = stRes + mtRes;
    stRes = mtWidth >= 0 ? totalResolution - mtWidth : totalResolution;
    mtRes = mtWidth >= 0 ? mtWidth : 0;
    SetResolution(k * countsPerUnit_ / std::ldexp(1.0, n));
    DeleteSensors();
}

void Device_Feedback_DigitalAbsoluteEncoder::NormalizeLinear(const MotorGeometry& motor)
{
    if (motor.linear == 0) {
        return;
    }
    const std::int32_t width = singleTurnDataWidth_ + multiTurnDataWidth_;
    const std::int32_t resolution = singleTurnResolution_ + multiTurnResolution_;
    if (width <= 20) {
        singleTurnDataWidth_ = width;
        multiTurnDataWidth_ = 0;
        multiTurnResolution_ = 0;
        singleTurnResolution_ = resolution;
        return;
    }
    singleTurnDataWidth_ = 20;
    multiTurnDataWidth_ = width - 20;
    multiTurnResolution_ = width - 20;
    singleTurnResolution_ = resolution - (width - 20);
}

// --- BiSS-C ---

Device_Feedback_DigitalAbsoluteEncoder_Biss::Device_Feedback_DigitalAbsoluteEncoder_Biss(
    const config::ProtocolVersionDescriptor& version)
    : Device_Feedback_DigitalAbsoluteEncoder(FeedbackInterface::BissC, version.index), version_(version)
{}

std::uint8_t Device_Feedback_DigitalAbsoluteEncoder_Biss::GetMaxPreTrigger() const
{
    constexpr std::uint8_t kShort = 15;
    constexpr std::uint8_t kMedium = 100;
    constexpr std::uint8_t kLong = 150;
    switch (version_.major) {
        case 0: return version_.index < 4 ? kShort : kLong;
        case 1: return version_.index < 14 ? kShort : kLong;
        case 2:
            if (version_.index < 18) {
                return kShort;
            }
            return version_.index <= 20 ? kMedium : kLong;
        default: return kLong;
    }
}

std::unique_ptr<Device> Device_Feedback_DigitalAbsoluteEncoder_Biss::Clone() const
{
    return std::make_unique<Device_Feedback_DigitalAbsoluteEncoder_Biss>(*this);
}

void Device_Feedback_DigitalAbsoluteEncoder_Biss::Assign(const Device* other)
{
    if (const auto* source = CastForAssign(*this, other)) {
        AssignAbsolute(*source);
        version_ = source->version_;
        dataFormat_ = source->dataFormat_;
        clockFrequency_ = source->clockFrequency_;
        preTrigger_ = source->preTrigger_;
    }
}

bool Device_Feedback_DigitalAbsoluteEncoder_Biss::Equals(const Device* other) const
{
    if (other == this) {
        return true;
    }
    const auto* source = CastForEquals(*this, other);
    return source != nullptr && EqualsAbsolute(*source) && version_.index == source->version_.index &&
           dataFormat_ == source->dataFormat_ && clockFrequency_ == source->clockFrequency_ &&
           preTrigger_ == source->preTrigger_;
}

// --- EnDat 2.2 ---

std::unique_ptr<Device> Device_Feedback_DigitalAbsoluteEncoder_Endat22::Clone() const
{
    return std::make_unique<Device_Feedback_DigitalAbsoluteEncoder_Endat22>(*this);
}

void Device_Feedback_DigitalAbsoluteEncoder_Endat22::Assign(const Device* other)
{
    if (const auto* source = CastForAssign(*this, other)) {
        AssignAbsolute(*source);
        modeFlag_ = source->modeFlag_;
    }
}

bool Device_Feedback_DigitalAbsoluteEncoder_Endat22::Equals(const Device* other) const
{
    if (other == this) {
        return true;
    }
    const auto* source = CastForEquals(*this, other);
    return source != nullptr && EqualsAbsolute(*source) && modeFlag_ == source->modeFlag_;
}

// --- Tamagawa ---

std::unique_ptr<Device> Device_Feedback_DigitalAbsoluteEncoder_Tamagawa::Clone() const
{
    return std::make_unique<Device_Feedback_DigitalAbsoluteEncoder_Tamagawa>(*this);
}

void Device_Feedback_DigitalAbsoluteEncoder_Tamagawa::Assign(const Device* other)
{
    if (const auto* source = CastForAssign(*this, other)) {
        AssignAbsolute(*source);
    }
}

bool Device_Feedback_DigitalAbsoluteEncoder_Tamagawa::Equals(const Device* other) const
{
    if (other == this) {
        return true;
    }
    const auto* source = CastForEquals(*this, other);
    return source != nullptr && EqualsAbsolute(*source);
}

bool Device_Feedback_DigitalAbsoluteEncoder_Tamagawa::Validate(const MotorGeometry& motor, std::string& message) const
{
    if (!Device_Feedback_DigitalAbsoluteEncoder::Validate(motor, message)) {
        return false;
    }
    const std::int32_t half = GetMaxTotalDataWidth() / 2;
    if (GetSingleTurnDataWidth() > half) {
        message = "Single Turn Data Width cannot be bigger than  " + std::to_string(half) + ".";
        return false;
    }
    if (GetMultiTurnDataWidth() > half) {
        message = "Multi Turn Data Width cannot be bigger than  " + std::to_string(half) + ".";
        return false;
    }
    return true;
}

// --- SSI ---

Device_Feedback_DigitalAbsoluteEncoder_SSI::Device_Feedback_DigitalAbsoluteEncoder_SSI(
    const config::ProtocolVersionDescriptor& version)
    : Device_Feedback_DigitalAbsoluteEncoder(FeedbackInterface::SSI, version.index), version_(version)
{}

std::unique_ptr<Device> Device_Feedback_DigitalAbsoluteEncoder_SSI::Clone() const
{
    return std::make_unique<Device_Feedback_DigitalAbsoluteEncoder_SSI>(*this);
}

void Device_Feedback_DigitalAbsoluteEncoder_SSI::Assign(const Device* other)
{
    if (const auto* source = CastForAssign(*this, other)) {
        AssignAbsolute(*source);
        version_ = source->version_;
        clockFrequency_ = source->clockFrequency_;
        clockPeriod_ = source->clockPeriod_;
    }
}

bool Device_Feedback_DigitalAbsoluteEncoder_SSI::Equals(const Device* other) const
{
    if (other == this) {
        return true;
    }
    const auto* source = CastForEquals(*this, other);
    return source != nullptr && EqualsAbsolute(*source) && version_.index == source->version_.index &&
           clockFrequency_ == source->clockFrequency_ && clockPeriod_ == source->clockPeriod_;
}

// --- factories ---

std::unique_ptr<Device_Feedback_DigitalAbsoluteEncoder>
CreateDigitalAbsoluteEncoder(std::int32_t interfaceType, const config::ProtocolVersionDescriptor& version)
{
    switch (interfaceType) {
        case FeedbackInterface::BissC: return std::make_unique<Device_Feedback_DigitalAbsoluteEncoder_Biss>(version);
        case FeedbackInterface::EnDat22:
            return std::make_unique<Device_Feedback_DigitalAbsoluteEncoder_Endat22>(version.index);
        case FeedbackInterface::Tamagawa:
            return std::make_unique<Device_Feedback_DigitalAbsoluteEncoder_Tamagawa>(version.index);
        case FeedbackInterface::SSI: return std::make_unique<Device_Feedback_DigitalAbsoluteEncoder_SSI>(version);
        default:
            throw std::runtime_error("Cannot create Digital Absolute Encoder instance for unknown interface type: " +
                                     std::to_string(interfaceType));
    }
}

std::unique_ptr<Device_Feedback> CreateFeedbackDevice(std::int32_t subtype, std::int32_t interfaceType,
                                                      const config::ProtocolVersionDescriptor& version)
{
    switch (subtype) {
        case Device_Feedback::kIncremental: return std::make_unique<Device_Feedback_Encoder>();
        case Device_Feedback::kDigitalAbsolute: return CreateDigitalAbsoluteEncoder(interfaceType, version);
        default:
            throw std::runtime_error("Cannot create Feedback Device instance for unknown type: " +
                                     std::to_string(subtype));
    }
}

}  // namespace jov::motion::drive::model
