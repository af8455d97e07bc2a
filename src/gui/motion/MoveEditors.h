#pragma once

#include "framework/editors/JOVDataEditor.h"

#include <memory>
#include <optional>

namespace jov::motion::drive::config {
class FixedPointFormat;
}
namespace jov::motion::drive::model {
class DriveModel;
}
namespace jov::motion::drive::programs {
class Jog;
}
namespace jov::motion::drive::programs::index {
class Move;
class DynMove;
class Index;
class AbsoluteIndex;
class RelativeIndex;
class RotaryIndex;
class RegistrationIndex;
}  // namespace jov::motion::drive::programs::index

namespace jov::setup::qor {
class CUserUnitsTranslation;
}

namespace jov::setup::qor::indexing {

namespace programs = motion::drive::programs;
using FixedPointFormat = motion::drive::config::FixedPointFormat;

// The parameter ids every move editor and pane shares.
enum MoveParam : int {
    kVelocity = 0,
    kAcceleration = 1,
    kDeceleration = 2,
    kJerk = 3,
    kJogSpeed0 = 4,  // to kJogSpeed0 + 3
    kPosition = 8,
    kDistance = 9,
    kDwell = 10,
    kWindowStart = 11,
    kWindowEnd = 12,
    kOffset = 13,
    kDirection = 15,
    kCaptureSource = 16,
    kWindowState = 17,
    kName = 18,
    kComment = 19,
};

// The conversions between a move's records (drive values: base units, per second) and the
// drive's fixed-point representation and the user's units, read from the session's reference
// model at each call.
struct MoveFactors {
    double loopRate = 1.0;     // R: position-loop samples per second
    double sourceScale = 1.0;  // S: base units per count
    double dynamics = 1.0;     // U: base velocity (and velocity per second) to the user's unit
    double position = 1.0;     // P: base position to the user's unit
};

// The drive-level control sources of the position and the velocity feedback.
inline constexpr int kPositionFeedbackSource = 3;
inline constexpr int kVelocityFeedbackSource = 4;

// The base units per count of the drive-level control source (3 the position feedback, 4 the
// velocity feedback) as the drive model (the session's reference model) calibrates it; 1.0
// without a calibration. The user-units translation takes counts and applies this calibration
// itself: a base value (a move's record, the model's position status) is divided by it before
// the translation converts it, or the calibration counts twice.
double BaseUnitsPerCount(const motion::drive::model::DriveModel* model, int source);
double BaseUnitsPerCount(mfcext::mvc::IFormSession* session, int source);

// Edits one move record in place (the motion cache's, or a new index the index dialog holds until
// it applies it); every change marks the drive's motion cache modified. The record is not owned.
class MoveEditor : public mfcext::mvc::JOVDataEditor {
public:
    explicit MoveEditor(mfcext::mvc::IFormSession& session);

    mfcext::mvc::IFormSession* GetSession() override { return session_; }
    // Takes the units translation and makes sure the power-board group (servo timing) is loaded.
    bool initialize() override;
    // A move's changes live in the motion cache, which the programs' store writes.
    bool apply() override { return true; }
    void collectGroups(std::vector<int>& /*groups*/) override {}
    void markSessionPending() override {}
    void commitChange() override;
    // The fixed-point format of a parameter; null for one without.
    virtual const FixedPointFormat* getParamFormat(int /*id*/) { return nullptr; }

    void Bind(programs::index::Move* move);
    programs::index::Move* GetMove() const { return move_; }
    MoveFactors Factors() const;

protected:
    std::shared_ptr<motion::drive::model::DriveModel> Reference() const;
    // The fastest the drive lets a move run, in the user's units: the smaller of its positive and
    // negative velocity limits (a move may go either way); none while the drive sets no limit.
    std::optional<double> DriveVelocityLimit() const;
    CUserUnitsTranslation* Translation() const { return translation_.get(); }
    // The message of a refused value, "<what> must be between <low> and <high>", both bounds to 3
    // significant digits rounded into the range, the lower one no finer than the fields' 0.001;
    // `period` ends it with a full stop.
    void SetRangeMessage(const char* what, double low, double high, bool period = true);

private:
    mfcext::mvc::IFormSession* session_;
    std::shared_ptr<CUserUnitsTranslation> translation_;
    programs::index::Move* move_ = nullptr;
};

// The velocity, acceleration, deceleration and jerk of a move. An index stores its acceleration,
// deceleration and jerk relative to its velocity (raw x velocity x loop rate).
class DynMoveEditor : public MoveEditor {
public:
    using MoveEditor::MoveEditor;

    bool requiresParameter(int id) override;
    bool getDoubleParam(int id, double& value) override;
    bool acceptDoubleParam(int id, double value) override;
    const FixedPointFormat* getParamFormat(int id) override;

    void Bind(programs::index::DynMove* move);
    programs::index::DynMove* GetDynMove() const { return dynMove_; }

protected:
    // stored value = raw x Scale(id)
    virtual double Scale(int id, const MoveFactors& f) const;

private:
    programs::index::DynMove* dynMove_ = nullptr;
};

// The dwell, name and comment every index has.
class IndexEditor : public DynMoveEditor {
public:
    using DynMoveEditor::DynMoveEditor;

    bool requiresParameter(int id) override;
    bool getDoubleParam(int id, double& value) override;
    bool getStringParam(int id, QString& text) override;
    bool acceptDoubleParam(int id, double value) override;
    bool acceptStringParam(int id, const QString& text) override;
    const FixedPointFormat* getParamFormat(int id) override;

    void Bind(programs::index::Index* index);
    programs::index::Index* GetIndex() const { return index_; }

protected:
    // A whole-count position or distance of the user's into a stored value: false, with the
    // message "<what> must be between %f and %f.", outside the signed 32-bit range.
    bool AcceptCounts(const char* what, double x, double& stored);
    bool ShowCounts(double stored, double& value);

private:
    programs::index::Index* index_ = nullptr;
};

// The editor of one kind of index (absolute, relative, rotary, registration). The fields the kind
// adds to the dynamics, dwell, name and comment (its positions and distances in the user's units,
// its choices) are rows of one table (MoveEditors.cpp), not code of their own. A registration's
// window start or end the record refuses is not kept: the record keeps the value in force.
template <class Record>
class IndexKindEditor : public IndexEditor {
public:
    using IndexEditor::IndexEditor;
    bool requiresParameter(int id) override;
    bool getDoubleParam(int id, double& value) override;
    bool getEnumParam(int id, int& value) override;
    bool acceptDoubleParam(int id, double value) override;
    bool acceptEnumParam(int id, int value) override;
    bool getEnumEntries(int id, EnumEntries& entries) override;
    const FixedPointFormat* getParamFormat(int id) override;
    void Bind(Record* index);

private:
    Record* record_ = nullptr;
};

extern template class IndexKindEditor<programs::index::AbsoluteIndex>;
extern template class IndexKindEditor<programs::index::RelativeIndex>;
extern template class IndexKindEditor<programs::index::RotaryIndex>;
extern template class IndexKindEditor<programs::index::RegistrationIndex>;
using AbsoluteIndexEditor = IndexKindEditor<programs::index::AbsoluteIndex>;
using RelativeIndexEditor = IndexKindEditor<programs::index::RelativeIndex>;
using RotaryIndexEditor = IndexKindEditor<programs::index::RotaryIndex>;
using RegistrationIndexEditor = IndexKindEditor<programs::index::RegistrationIndex>;

// The jog: its speeds, acceleration, deceleration and jerk (none relative to a velocity), copied to
// and from the drive model's jog settings; its plot time lives in the drive's storage area 0.
class JogEditor : public DynMoveEditor {
public:
    using DynMoveEditor::DynMoveEditor;

    bool requiresParameter(int id) override;
    bool getDoubleParam(int id, double& value) override;
    bool acceptDoubleParam(int id, double value) override;
    const FixedPointFormat* getParamFormat(int id) override;
    void collectGroups(std::vector<int>& groups) override;
    void markSessionPending() override;

    void Bind(programs::Jog* jog);
    programs::Jog* GetJog() const { return jog_; }
    // The model's jog settings into the record, and the plot time from the drive's records.
    void LoadFromModel(const motion::drive::model::DriveModel& model);
    // The record into the model's jog settings (not the number of speeds); a changed plot time
    // goes to the drive's records and marks the editor modified.
    void StoreToModel(motion::drive::model::DriveModel& model);

protected:
    double Scale(int id, const MoveFactors& f) const override;

private:
    programs::Jog* jog_ = nullptr;
};

}  // namespace jov::setup::qor::indexing
