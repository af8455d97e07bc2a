#pragma once

#include "framework/editors/TransferEditor.h"

#include <cstdint>

namespace jov::motion::drive::model {
class Device_Feedback;
class Device_Simple_CommutationSensor;
class DriveModel;
namespace electrical {
class Commutation;
struct CommutationChannel;
class IncrementalCommutation;
class Motor;
}  // namespace electrical
}  // namespace jov::motion::drive::model

namespace jov::setup::qor {

// How the motor feedback is coupled to the motor phases: the feedback and commutation polarities,
// a serial encoder's wiring polarity, the counts per electrical cycle (shown) and, for an absolute
// sinusoidal commutation, the null torque angle at count 0. Edits the working model; apply writes
// the motor, feedback and commutation groups.
class AdvCommCouplingEditor : public mfcext::mvc::TransferEditor {
public:
    enum Param : int {
        kFeedbackPolarity = 0,
        kCommutationPolarity = 1,
        kWiringPolarity = 2,
        kCountsPerCycle = 3,
        kNullTorqueAngle = 4,
    };

    explicit AdvCommCouplingEditor(mfcext::mvc::IFormSession& session);

    bool initialize() override;
    // Every group is written even after a failure; true only when all three were taken.
    bool apply() override;
    void revertChanges() override;
    bool requiresParameter(int id) override;
    bool getLabel(int id, QString& text) override;
    bool getUnits(int id, QString& text) override;
    bool getEnumEntries(int id, EnumEntries& entries) override;
    bool getEnumParam(int id, int& value) override;
    bool acceptEnumParam(int id, int value) override;
    bool getDoubleParam(int id, double& value) override;
    bool acceptDoubleParam(int id, double value) override;
    double toDisplayUnits(int id, double value) override;
    double fromDisplayUnits(int id, double value) override;
    int GetTransferIndex(int id) override;

    // The motor feedback of the working model; null without one.
    motion::drive::model::Device_Feedback* Feedback() const;
    // The motor feedback is the drive's incremental encoder object.
    bool IsIncrementalEncoder() const;
    // (4 for a quadrature encoder, else 1) x resolution / pole pairs of the reference model; 0
    // without a feedback device or without pole pairs.
    double CountsPerElectricalCycle() const;
};

// The phase centres of the Hall states as the Hall sensor device holds them; shown, never edited.
class AdvCommHallsEditor : public mfcext::mvc::JOVDataEditor {
public:
    // A parameter id is a kind and an index: kind | index << 8.
    enum Kind : int { kHallMask = 0, kPhaseCentre = 1 };
    static constexpr int Id(int kind, int index) { return kind | (index << 8); }
    static constexpr int kHallStates = 8;

    explicit AdvCommHallsEditor(mfcext::mvc::IFormSession& session);

    mfcext::mvc::IFormSession* GetSession() override { return session_; }
    bool initialize() override;
    bool apply() override { return true; }
    void collectGroups(std::vector<int>&) override {}
    void markSessionPending() override {}
    bool requiresParameter(int) override { return sensor_ != nullptr; }
    // Phase centres in degrees.
    bool getDoubleParam(int id, double& value) override;
    // The enabled-Hall mask.
    bool getIntParam(int id, int& value) override;

private:
    static bool IsValidId(int id) { return id >= 0 && (id & 0xFF) <= 2 && id <= Id(0xFF, kHallStates); }

    mfcext::mvc::IFormSession* session_;
    motion::drive::model::Device_Simple_CommutationSensor* sensor_ = nullptr;
};

// The commutation type of the working model and, for incremental sinusoidal commutation, how
// the commutation angle is synchronised to the rotor: on or off, by the Hall sensors or the
// encoder index, and the two null-torque edge angles of that source. The choices offered follow
// the motor, its feedback, the Hall sensors and the encoder's index.
class AdvCommRegistrationEditor : public mfcext::mvc::TransferEditor {
public:
    enum Param : int {
        kType = 0,
        kSynchronization = 1,
        kSource = 2,
        kMaxError = 3,
        kMaxAdjust = 4,
        kFirstEdge = 5,
        kSecondEdge = 6,
    };
    enum Source : int { kSourceNone = 0, kSourceHalls = 1, kSourceIndex = 2 };

    explicit AdvCommRegistrationEditor(mfcext::mvc::IFormSession& session);

    bool initialize() override;
    bool apply() override;
    void revertChanges() override;
    bool getLabel(int id, QString& text) override;
    bool getUnits(int id, QString& text) override;
    bool getEnumEntries(int id, EnumEntries& entries) override;
    bool getEnumParam(int id, int& value) override;
    bool acceptEnumParam(int id, int value) override;
    bool getDoubleParam(int id, double& value) override;
    bool acceptDoubleParam(int id, double value) override;
    bool validateDoubleRange(int id, double value) override;
    double toDisplayUnits(int id, double value) override;
    double fromDisplayUnits(int id, double value) override;
    int GetTransferIndex(int id) override;
    int GetParamClassId(int id) override;
    int GetParamObjectId(int id) override;
    int GetParamFieldId(int id) override;

    // The commutation type of the working model; -1 without a commutation.
    std::int32_t Type() const;
    bool IsTypeOffered(std::int32_t type) const;
    // Synchronisation may be set to `value` (only incremental sinusoidal commutation has it).
    bool IsSynchronizationAllowed(int value) const;
    bool IsIndexSourceAvailable() const;
    bool IsHallSourceAvailable() const;
    bool HasHallSource() const;

private:
    motion::drive::model::electrical::Commutation* Commutation() const;
    // The incremental commutation while the type is neither brushed one; null otherwise.
    motion::drive::model::electrical::IncrementalCommutation* Incremental() const;
    // The channel of the present synchronisation source; null when there is none.
    motion::drive::model::electrical::CommutationChannel* Channel() const;
    // 1 incremental, 2 absolute, 0 no motor feedback.
    int FeedbackKind() const;
    int FeedbackObject() const;
    bool EncoderHasIndex() const;
    bool AcceptType(int value);
    bool AcceptSynchronization(int value);

    int protocolIndex_ = 0;
};

}  // namespace jov::setup::qor
