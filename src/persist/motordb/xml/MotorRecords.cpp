/*
 * Lets records present their fields to a FieldVisitor as pairs of name and reference, and creates
 * records from the class names found in files. The macro turns a member list into text, FieldNames
 * cuts that text into names, and names and members are then paired by position. One VisitFields
 * serves both loading and saving, since the visitor may read or assign through the reference.
 * Derived records with a list of their own visit their base's fields first.
 */
#include "persist/motordb/xml/MotorRecords.h"

#include <algorithm>
#include <string_view>

namespace jov::persist::motordb::motordbio {

namespace {

// The names of a record's fields as the file stores them, which are the members' own names:
// taken from the member list itself, so that a name and its member cannot part.
class FieldNames {
public:
    explicit FieldNames(std::string_view list)
    {
        // For "rotary, maxSpeed" the first pass finds the comma at 6 and stores "rotary". The
        // second strips the space from " maxSpeed" and finds no comma, so min turns npos into the
        // length 9 and the list ends up empty. This suits plain member names; an expression
        // containing a comma would be split in two.
        while (!list.empty()) {
            const std::size_t comma = std::min(list.find(','), list.size());
            std::string_view name = list.substr(0, comma);
            name.remove_prefix(std::min(name.find_first_not_of(' '), name.size()));
            names_.emplace_back(name.substr(0, name.find(' ')));
            list.remove_prefix(std::min(comma + 1, list.size()));
        }
    }
    // A fold over the comma operator runs left to right, so `i++` gives the first name to the
    // first member. There must be a name for each member, which the macro ensures by making both
    // from one list.
    template <class... Members>
    void Visit(FieldVisitor& visitor, Members&... members) const
    {
        std::size_t i = 0;
        (visitor.Field(names_[i++].c_str(), members), ...);
    }

private:
    // The macro keeps these objects static, so the character pointers passed to Field stay valid
    // after the visit.
    std::vector<std::string> names_;
};

}  // namespace

// Visits the listed members under their own names, in the order listed.
#define VISIT_RECORD_FIELDS(visitor, ...)                                                                              \
    do {                                                                                                               \
        static const FieldNames fieldNames_(#__VA_ARGS__);                                                             \
        fieldNames_.Visit(visitor, __VA_ARGS__);                                                                       \
    } while (false)

// The kind is not visited: the record's class decides it.
void MotorType::VisitFields(FieldVisitor& visitor)
{
    // Renaming a member renames its attribute: a value stored under the old name would be ignored
    // on reading and the field would keep its default. Reordering affects only the written order,
    // because attributes are looked up by name.
    VISIT_RECORD_FIELDS(visitor, rotary, temperatureUnit, maxSpeed, maxTemperature, peakCurrent, inertia, noBrake,
                        brakeApplyDelay, brakeReleaseDelay);
}

void BrushedMotorType::VisitFields(FieldVisitor& visitor)
{
    // Base and derived fields become attributes of the same element, so a name listed by the base
    // must not be listed again: XML forbids a repeated attribute.
    MotorType::VisitFields(visitor);
    VISIT_RECORD_FIELDS(visitor, continuousCurrent, resistance, inductance, ke, kt, keUnits, ktUnits);
}

void PermanentMagnetBrushless::VisitFields(FieldVisitor& visitor)
{
    MotorType::VisitFields(visitor);
    VISIT_RECORD_FIELDS(visitor, poles, polePitch, continuousCurrent, resistance, inductance, ke, kt, keUnits, ktUnits);
}

void ACInduction::VisitFields(FieldVisitor& visitor)
{
    MotorType::VisitFields(visitor);
    VISIT_RECORD_FIELDS(visitor, baseFrequency, ratedCurrent, noLoadCurrent, poles, statorResistance, statorInductance,
                        ratedSpeed, ratedVoltage, power, powerFactor, efficiency);
}

void Stepper::VisitFields(FieldVisitor& visitor)
{
    MotorType::VisitFields(visitor);
    VISIT_RECORD_FIELDS(visitor, threePhase, fullStepAngle, holdingTorque, runCurrent, resistance, inductance, ke, kt,
                        poles, keUnits, ktUnits);
}

void FeedbackType::VisitFields(FieldVisitor& visitor)
{
    VISIT_RECORD_FIELDS(visitor, inverted);
}

void IncrementalEncoder::VisitFields(FieldVisitor& visitor)
{
    FeedbackType::VisitFields(visitor);
    VISIT_RECORD_FIELDS(visitor, hasHalls, hasIndex, indexOffset, resolution);
}

void Resolver::VisitFields(FieldVisitor& visitor)
{
    FeedbackType::VisitFields(visitor);
    VISIT_RECORD_FIELDS(visitor, excitation, multiSpeed);
}

void EnDat2_1::VisitFields(FieldVisitor& visitor)
{
    FeedbackType::VisitFields(visitor);
    VISIT_RECORD_FIELDS(visitor, resolution, absoluteRange, velocityDivider);
}

void AbsoluteEncoderType::VisitFields(FieldVisitor& visitor)
{
    FeedbackType::VisitFields(visitor);
    VISIT_RECORD_FIELDS(visitor, singleTurnDataWidth, singleTurnResolution, multiTurnDataWidth, multiTurnResolution,
                        singleTurnReservedBits, multiTurnReservedBits, linearResolution, velocityDivider);
}

void BiSS_C::VisitFields(FieldVisitor& visitor)
{
    FeedbackType::VisitFields(visitor);
    // Shares many names with AbsoluteEncoderType but does not call its VisitFields, so a field
    // added there does not appear here.
    VISIT_RECORD_FIELDS(visitor, linearResolution, turns, singleTurnDataWidth, singleTurnOffset, multiTurnDataWidth,
                        multiTurnOffset, totalBits, velocityDivider, singleTurnReservedBits, multiTurnReservedBits,
                        singleTurnResolution, multiTurnResolution);
}

void Hiperface::VisitFields(FieldVisitor& visitor)
{
    FeedbackType::VisitFields(visitor);
    VISIT_RECORD_FIELDS(visitor, absoluteRange, resolution, velocityDivider);
}

void SinCos::VisitFields(FieldVisitor& visitor)
{
    FeedbackType::VisitFields(visitor);
    VISIT_RECORD_FIELDS(visitor, hasHalls, velocityDivider, hasIndex, indexOffset, resolution);
}

void HallsSettings::VisitFields(FieldVisitor& visitor)
{
    VISIT_RECORD_FIELDS(visitor, offset, phaseAngle);
}

namespace {

// The record of the class the file names, of the classes listed; null for a class not listed.
template <class Base, class... Records>
std::unique_ptr<Base> CreateByClassName(const std::string& className)
{
    std::unique_ptr<Base> made;
    // A temporary of each candidate is asked for its name, so the names are not repeated here.
    // After a match `made` is set and the remaining candidates are skipped.
    const auto tryOne = [&]<class Record>() {
        if (made == nullptr && className == Record().ClassName())
            made = std::make_unique<Record>();
    };
    (tryOne.template operator()<Records>(), ...);
    return made;
}

}  // namespace

std::unique_ptr<MotorType> CreateMotorType(const std::string& className)
{
    // A new motor class has to be added to this list; otherwise its records could be written but a
    // file holding them would be refused.
    return CreateByClassName<MotorType, VoiceCoil, PermanentMagnetBrush, PermanentMagnetBrushless, ACInduction,
                             Stepper>(className);
}

std::unique_ptr<FeedbackType> CreateFeedbackType(const std::string& className)
{
    return CreateByClassName<FeedbackType, IncrementalEncoder, Resolver, EnDat2_1, EnDat2_2, BiSS_C, Hiperface, SinCos,
                             Tamagawa, SSI>(className);
}

}  // namespace jov::persist::motordb::motordbio
