#include "persist/motordb/xml/MotorRecords.h"

#include <map>

namespace jov::persist::motordb::motordbio {

// The kind is not visited: the record's class decides it.
void MotorType::VisitFields(FieldVisitor& visitor)
{
    visitor.Field("rotary", rotary);
    visitor.Field("temperatureUnit", temperatureUnit);
    visitor.Field("maxSpeed", maxSpeed);
    visitor.Field("maxTemperature", maxTemperature);
    visitor.Field("peakCurrent", peakCurrent);
    visitor.Field("inertia", inertia);
    visitor.Field("noBrake", noBrake);
    visitor.Field("brakeApplyDelay", brakeApplyDelay);
    visitor.Field("brakeReleaseDelay", brakeReleaseDelay);
}

void BrushedMotorType::VisitFields(FieldVisitor& visitor)
{
    MotorType::VisitFields(visitor);
    visitor.Field("continuousCurrent", continuousCurrent);
    visitor.Field("resistance", resistance);
    visitor.Field("inductance", inductance);
    visitor.Field("ke", ke);
    visitor.Field("kt", kt);
    visitor.Field("keUnits", keUnits);
    visitor.Field("ktUnits", ktUnits);
}

void PermanentMagnetBrushless::VisitFields(FieldVisitor& visitor)
{
    MotorType::VisitFields(visitor);
    visitor.Field("poles", poles);
    visitor.Field("polePitch", polePitch);
    visitor.Field("continuousCurrent", continuousCurrent);
    visitor.Field("resistance", resistance);
    visitor.Field("inductance", inductance);
    visitor.Field("ke", ke);
    visitor.Field("kt", kt);
    visitor.Field("keUnits", keUnits);
    visitor.Field("ktUnits", ktUnits);
}

void ACInduction::VisitFields(FieldVisitor& visitor)
{
    MotorType::VisitFields(visitor);
    visitor.Field("baseFrequency", baseFrequency);
    visitor.Field("ratedCurrent", ratedCurrent);
    visitor.Field("noLoadCurrent", noLoadCurrent);
    visitor.Field("poles", poles);
    visitor.Field("statorResistance", statorResistance);
    visitor.Field("statorInductance", statorInductance);
    visitor.Field("ratedSpeed", ratedSpeed);
    visitor.Field("ratedVoltage", ratedVoltage);
    visitor.Field("power", power);
    visitor.Field("powerFactor", powerFactor);
    visitor.Field("efficiency", efficiency);
}

void Stepper::VisitFields(FieldVisitor& visitor)
{
    MotorType::VisitFields(visitor);
    visitor.Field("threePhase", threePhase);
    visitor.Field("fullStepAngle", fullStepAngle);
    visitor.Field("holdingTorque", holdingTorque);
    visitor.Field("runCurrent", runCurrent);
    visitor.Field("resistance", resistance);
    visitor.Field("inductance", inductance);
    visitor.Field("ke", ke);
    visitor.Field("kt", kt);
    visitor.Field("poles", poles);
    visitor.Field("keUnits", keUnits);
    visitor.Field("ktUnits", ktUnits);
}

void FeedbackType::VisitFields(FieldVisitor& visitor)
{
    visitor.Field("inverted", inverted);
}

void IncrementalEncoder::VisitFields(FieldVisitor& visitor)
{
    FeedbackType::VisitFields(visitor);
    visitor.Field("hasHalls", hasHalls);
    visitor.Field("hasIndex", hasIndex);
    visitor.Field("indexOffset", indexOffset);
    visitor.Field("resolution", resolution);
}

void Resolver::VisitFields(FieldVisitor& visitor)
{
    FeedbackType::VisitFields(visitor);
    visitor.Field("excitation", excitation);
    visitor.Field("multiSpeed", multiSpeed);
}

void EnDat2_1::VisitFields(FieldVisitor& visitor)
{
    FeedbackType::VisitFields(visitor);
    visitor.Field("resolution", resolution);
    visitor.Field("absoluteRange", absoluteRange);
    visitor.Field("velocityDivider", velocityDivider);
}

void AbsoluteEncoderType::VisitFields(FieldVisitor& visitor)
{
    FeedbackType::VisitFields(visitor);
    visitor.Field("singleTurnDataWidth", singleTurnDataWidth);
    visitor.Field("singleTurnResolution", singleTurnResolution);
    visitor.Field("multiTurnDataWidth", multiTurnDataWidth);
    visitor.Field("multiTurnResolution", multiTurnResolution);
    visitor.Field("singleTurnReservedBits", singleTurnReservedBits);
    visitor.Field("multiTurnReservedBits", multiTurnReservedBits);
    visitor.Field("linearResolution", linearResolution);
    visitor.Field("velocityDivider", velocityDivider);
}

void BiSS_C::VisitFields(FieldVisitor& visitor)
{
    FeedbackType::VisitFields(visitor);
    visitor.Field("linearResolution", linearResolution);
    visitor.Field("turns", turns);
    visitor.Field("singleTurnDataWidth", singleTurnDataWidth);
    visitor.Field("singleTurnOffset", singleTurnOffset);
    visitor.Field("multiTurnDataWidth", multiTurnDataWidth);
    visitor.Field("multiTurnOffset", multiTurnOffset);
    visitor.Field("totalBits", totalBits);
    visitor.Field("velocityDivider", velocityDivider);
    visitor.Field("singleTurnReservedBits", singleTurnReservedBits);
    visitor.Field("multiTurnReservedBits", multiTurnReservedBits);
    visitor.Field("singleTurnResolution", singleTurnResolution);
    visitor.Field("multiTurnResolution", multiTurnResolution);
}

void Hiperface::VisitFields(FieldVisitor& visitor)
{
    FeedbackType::VisitFields(visitor);
    visitor.Field("absoluteRange", absoluteRange);
    visitor.Field("resolution", resolution);
    visitor.Field("velocityDivider", velocityDivider);
}

void SinCos::VisitFields(FieldVisitor& visitor)
{
    FeedbackType::VisitFields(visitor);
    visitor.Field("hasHalls", hasHalls);
    visitor.Field("velocityDivider", velocityDivider);
    visitor.Field("hasIndex", hasIndex);
    visitor.Field("indexOffset", indexOffset);
    visitor.Field("resolution", resolution);
}

void HallsSettings::VisitFields(FieldVisitor& visitor)
{
    visitor.Field("offset", offset);
    visitor.Field("phaseAngle", phaseAngle);
}

namespace {

template <class Base, class Derived>
std::unique_ptr<Base> Make()
{
    return std::make_unique<Derived>();
}

template <class Base>
std::unique_ptr<Base> CreateByName(const std::map<std::string, std::unique_ptr<Base> (*)()>& factories,
                                   const std::string& className)
{
    const auto found = factories.find(className);
    return found == factories.end() ? nullptr : found->second();
}

}  // namespace

std::unique_ptr<MotorType> CreateMotorType(const std::string& className)
{
    static const std::map<std::string, std::unique_ptr<MotorType> (*)()> factories = {
        {"VoiceCoil", &Make<MotorType, VoiceCoil>},
        {"PermanentMagnetBrush", &Make<MotorType, PermanentMagnetBrush>},
        {"PermanentMagnetBrushless", &Make<MotorType, PermanentMagnetBrushless>},
        {"ACInduction", &Make<MotorType, ACInduction>},
        {"Stepper", &Make<MotorType, Stepper>},
    };
    return CreateByName(factories, className);
}

std::unique_ptr<FeedbackType> CreateFeedbackType(const std::string& className)
{
    static const std::map<std::string, std::unique_ptr<FeedbackType> (*)()> factories = {
        {"IncrementalEncoder", &Make<FeedbackType, IncrementalEncoder>},
        {"Resolver", &Make<FeedbackType, Resolver>},
        {"EnDat2_1", &Make<FeedbackType, EnDat2_1>},
        {"EnDat2_2", &Make<FeedbackType, EnDat2_2>},
        {"BiSS_C", &Make<FeedbackType, BiSS_C>},
        {"Hiperface", &Make<FeedbackType, Hiperface>},
        {"SinCos", &Make<FeedbackType, SinCos>},
        {"Tamagawa", &Make<FeedbackType, Tamagawa>},
        {"SSI", &Make<FeedbackType, SSI>},
    };
    return CreateByName(factories, className);
}

}  // namespace jov::persist::motordb::motordbio
