#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The records of the motor database: manufacturers, their motors, and per motor the motor data,
// the feedback device mounted on it and its Hall sensors. They are what the motor-database file
// library reads and writes and what the motor forms fill and read.
namespace jov::persist::motordb::motordbio {

/// Visits the stored fields of a record by name, in record order. The file library implements
/// it to read and write records without knowing each class.
class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void Field(const char* name, std::int32_t& value) = 0;
    virtual void Field(const char* name, std::uint8_t& value) = 0;
    virtual void Field(const char* name, double& value) = 0;
    virtual void Field(const char* name, std::string& value) = 0;
};

/// Motor data of one of the five motor kinds.
class MotorType {
public:
    enum Kind : std::int32_t {
        kVoiceCoil = 0,
        kPermanentMagnetBrush = 1,
        kPermanentMagnetBrushless = 2,
        kACInduction = 3,
        kStepper = 4,
    };

    virtual ~MotorType() = default;

    /// The class name that the database file stores.
    virtual const char* ClassName() const = 0;
    /// Every field of the record, the base fields first.
    virtual void VisitFields(FieldVisitor& visitor);

    std::int32_t kind;
    std::int32_t rotary;          ///< 1 rotary motor, 0 linear motor
    std::string temperatureUnit;  ///< unit of maxTemperature: "C" or "F"
    double maxSpeed = 0;
    double maxTemperature = 0;
    double peakCurrent = 0;
    double inertia = 0;        ///< carried along; the drive model has no place for it
    std::int32_t noBrake = 0;  ///< 0 when the motor has a holding brake, 1 when it has none
    std::int32_t brakeApplyDelay = 0;
    std::int32_t brakeReleaseDelay = 0;

protected:
    MotorType(Kind motorKind, std::int32_t isRotary) : kind(motorKind), rotary(isRotary) {}
    MotorType(const MotorType&) = default;
    MotorType& operator=(const MotorType&) = default;
};

/// The electrical constants that the brushed motors and the voice coil share.
class BrushedMotorType : public MotorType {
public:
    void VisitFields(FieldVisitor& visitor) override;

    double continuousCurrent = 0;
    double resistance = 0;
    double inductance = 0;  ///< millihenry
    double ke = 0;
    double kt = 0;
    std::string keUnits;  ///< the drive model's Ke unit text, for example "V/Krpm"
    std::string ktUnits;  ///< the drive model's Kt unit text, for example "N-m/A"

protected:
    using MotorType::MotorType;
};

class VoiceCoil : public BrushedMotorType {
public:
    VoiceCoil() : BrushedMotorType(kVoiceCoil, 0) {}
    const char* ClassName() const override { return "VoiceCoil"; }
};

class PermanentMagnetBrush : public BrushedMotorType {
public:
    PermanentMagnetBrush() : BrushedMotorType(kPermanentMagnetBrush, 1) {}
    const char* ClassName() const override { return "PermanentMagnetBrush"; }
};

class PermanentMagnetBrushless : public MotorType {
public:
    PermanentMagnetBrushless() : MotorType(kPermanentMagnetBrushless, 1) {}
    const char* ClassName() const override { return "PermanentMagnetBrushless"; }
    void VisitFields(FieldVisitor& visitor) override;

    std::int32_t poles = 4;
    std::int32_t polePitch = 4;  ///< for linear motors
    double continuousCurrent = 0;
    double resistance = 0;
    double inductance = 0;  ///< millihenry
    double ke = 0;
    double kt = 0;
    std::string keUnits;
    std::string ktUnits;
};

/// Currents are RMS values.
class ACInduction : public MotorType {
public:
    ACInduction() : MotorType(kACInduction, 1) {}
    const char* ClassName() const override { return "ACInduction"; }
    void VisitFields(FieldVisitor& visitor) override;

    double baseFrequency = 0;
    double ratedCurrent = 0;
    double noLoadCurrent = 0;
    std::int32_t poles = 0;
    double statorResistance = 0;
    double statorInductance = 0;  ///< millihenry
    double ratedSpeed = 0;        ///< revolutions per minute
    double ratedVoltage = 0;
    double power = 0;
    double powerFactor = 0;
    double efficiency = 0;  ///< percent
};

class Stepper : public MotorType {
public:
    Stepper() : MotorType(kStepper, 1) {}
    const char* ClassName() const override { return "Stepper"; }
    void VisitFields(FieldVisitor& visitor) override;

    std::int32_t threePhase = 0;  ///< 0 two-phase, 1 three-phase
    double fullStepAngle = 0;
    double holdingTorque = 0;  ///< carried along; the drive model has no place for it
    double runCurrent = 0;
    double resistance = 0;
    double inductance = 0;  ///< millihenry
    double ke = 0;
    double kt = 0;
    std::int32_t poles = 0;
    std::string keUnits;
    std::string ktUnits;
};

/// The feedback device mounted on a motor.
class FeedbackType {
public:
    enum Kind : std::int32_t {
        kIncrementalEncoder = 0,
        kResolver = 1,
        kEnDat2_1 = 2,
        kEnDat2_2 = 3,
        kBiSS_C = 4,
        kHiperface = 5,
        kSinCos = 6,
        kTamagawa = 7,
        kSSI = 8,
    };

    virtual ~FeedbackType() = default;

    virtual const char* ClassName() const = 0;
    virtual void VisitFields(FieldVisitor& visitor);

    std::int32_t kind;
    std::int32_t inverted = 0;  ///< 1 when the device's direction setting is "Inverted"

protected:
    explicit FeedbackType(Kind feedbackKind) : kind(feedbackKind) {}
    FeedbackType(const FeedbackType&) = default;
    FeedbackType& operator=(const FeedbackType&) = default;
};

class IncrementalEncoder : public FeedbackType {
public:
    IncrementalEncoder() : FeedbackType(kIncrementalEncoder) {}
    const char* ClassName() const override { return "IncrementalEncoder"; }
    void VisitFields(FieldVisitor& visitor) override;

    std::uint8_t hasHalls = 1;
    std::uint8_t hasIndex = 1;
    double indexOffset = 0;       ///< degrees
    std::int32_t resolution = 0;  ///< lines
};

class Resolver : public FeedbackType {
public:
    Resolver() : FeedbackType(kResolver) {}
    const char* ClassName() const override { return "Resolver"; }
    void VisitFields(FieldVisitor& visitor) override;

    std::int32_t excitation = 0;  ///< carried along; the drive model has no place for it
    double multiSpeed = 0;
};

class EnDat2_1 : public FeedbackType {
public:
    EnDat2_1() : FeedbackType(kEnDat2_1) {}
    const char* ClassName() const override { return "EnDat2_1"; }
    void VisitFields(FieldVisitor& visitor) override;

    std::int32_t resolution = 0;
    std::int32_t absoluteRange = 0;
    std::int32_t velocityDivider = 7;
};

/// The bit layout of a digital absolute encoder (counts of bits).
class AbsoluteEncoderType : public FeedbackType {
public:
    void VisitFields(FieldVisitor& visitor) override;

    std::int32_t singleTurnDataWidth = 0;
    std::int32_t singleTurnResolution = 0;
    std::int32_t multiTurnDataWidth = 0;
    std::int32_t multiTurnResolution = 0;
    std::int32_t singleTurnReservedBits = 0;
    std::int32_t multiTurnReservedBits = 0;
    double linearResolution = 0;  ///< the device's resolution for linear motors
    std::int32_t velocityDivider = 7;

protected:
    using FeedbackType::FeedbackType;
};

class EnDat2_2 : public AbsoluteEncoderType {
public:
    EnDat2_2() : AbsoluteEncoderType(kEnDat2_2) {}
    const char* ClassName() const override { return "EnDat2_2"; }
};

class Tamagawa : public AbsoluteEncoderType {
public:
    Tamagawa() : AbsoluteEncoderType(kTamagawa) {}
    const char* ClassName() const override { return "Tamagawa"; }
};

class SSI : public AbsoluteEncoderType {
public:
    SSI() : AbsoluteEncoderType(kSSI) {}
    const char* ClassName() const override { return "SSI"; }
};

class BiSS_C : public FeedbackType {
public:
    BiSS_C() : FeedbackType(kBiSS_C) {}
    const char* ClassName() const override { return "BiSS_C"; }
    void VisitFields(FieldVisitor& visitor) override;

    std::int32_t linearResolution = 0;
    std::int32_t turns = 0;
    std::int32_t singleTurnDataWidth = 0;
    std::int32_t singleTurnOffset = 0;  ///< carried along; the drive model has no place for it
    std::int32_t multiTurnDataWidth = 0;
    std::int32_t multiTurnOffset = 0;  ///< carried along; the drive model has no place for it
    std::int32_t totalBits = 0;
    std::int32_t velocityDivider = 7;
    std::int32_t singleTurnReservedBits = 0;
    std::int32_t multiTurnReservedBits = 0;
    std::int32_t singleTurnResolution = 0;
    std::int32_t multiTurnResolution = 0;
};

class Hiperface : public FeedbackType {
public:
    Hiperface() : FeedbackType(kHiperface) {}
    const char* ClassName() const override { return "Hiperface"; }
    void VisitFields(FieldVisitor& visitor) override;

    std::int32_t absoluteRange = 0;
    std::int32_t resolution = 0;
    std::int32_t velocityDivider = 7;
};

class SinCos : public FeedbackType {
public:
    SinCos() : FeedbackType(kSinCos) {}
    const char* ClassName() const override { return "SinCos"; }
    void VisitFields(FieldVisitor& visitor) override;

    std::uint8_t hasHalls = 1;
    std::int32_t velocityDivider = 7;
    std::uint8_t hasIndex = 1;
    double indexOffset = 0;
    std::int32_t resolution = 0;
};

/// The Hall sensors of a motor.
struct HallsSettings {
    double offset = 0;            ///< the commutation angle of the drive's pole-phase settings
    std::int32_t phaseAngle = 0;  ///< Hall spacing: 0 = 60 degrees, 1 = 120 degrees, 2 = other

    void VisitFields(FieldVisitor& visitor);
};

/// One motor model of a manufacturer. Copies share the three records; each may be absent.
struct MotorEntry {
    std::string name;
    std::shared_ptr<MotorType> motorType;
    std::shared_ptr<FeedbackType> feedbackType;
    std::shared_ptr<HallsSettings> halls;
};

struct MotorManufacturer {
    std::string name;
    std::vector<MotorEntry> motors;  ///< in file order
};

/// A new motor record of the class the database file names; null for an unknown name.
std::unique_ptr<MotorType> CreateMotorType(const std::string& className);
/// A new feedback record of the class the database file names; null for an unknown name.
std::unique_ptr<FeedbackType> CreateFeedbackType(const std::string& className);

}  // namespace jov::persist::motordb::motordbio
