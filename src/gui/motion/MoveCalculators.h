#pragma once

#include "analysis/path/Path.h"
#include "gui/motion/MoveSource.h"

#include <QString>

#include <array>
#include <memory>

namespace jov::mfcext::mvc {
class IFormSession;
}
namespace jov::motion::analysis::path {
class PathSolver;
}
namespace jov::motion::drive::programs {
class Jog;
}
namespace jov::motion::drive::programs::index {
class DynMove;
class Index;
class AbsoluteIndex;
class RelativeIndex;
class RegistrationIndex;
}  // namespace jov::motion::drive::programs::index

namespace jov::setup::qor {
class CUserUnitsTranslation;
}

namespace jov::setup::qor::indexing {

namespace path = motion::analysis::path;

// A point of an extra curve of a preview (a capture, a window edge): a leading value and the path
// point it marks.
struct MarkerPoint {
    double lead = 0.0;
    path::PathPoint point;
};
using MarkerList = std::vector<MarkerPoint>;

// Condition-form templates of the calculators.
inline constexpr int kJogConditionForm = 138;
inline constexpr int kRegistrationConditionForm = 139;
inline constexpr int kAbsoluteConditionForm = 666;

// Turns a move into velocity-over-time profiles for the preview. Profiles are in drive units
// (seconds, positions, velocities); the conversions give the user's values.
class MoveCalculator : public CalcSource {
public:
    explicit MoveCalculator(mfcext::mvc::IFormSession* session);
    ~MoveCalculator() override;

    virtual void SetMove(Move* move) = 0;
    virtual Move* GetMove() const = 0;
    virtual bool AcceptsMove(Move* move) const = 0;
    // The template of the form that edits the calculation's extra inputs; 0 for none.
    virtual int GetConditionFormId() const = 0;
    // The move is complete enough to calculate.
    virtual bool IsReady() = 0;
    virtual bool Calculate() = 0;
    virtual int GetProfileCount() const = 0;
    virtual const path::Path* GetProfile(int i) const = 0;
    virtual QString GetProfileName(int i) const = 0;
    virtual int GetCurveCount() const { return 0; }
    virtual const MarkerList* GetCurve(int /*i*/) const { return nullptr; }
    virtual QString GetCurveName(int /*i*/) const { return {}; }
    virtual int GetCurveCode(int /*i*/) const { return -1; }

    // A drive position to the user's unit (toUser) or back.
    double PositionToUser(double x, bool toUser) const;
    // A drive velocity to the user's velocity unit.
    double VelocityToUser(double x) const;
    mfcext::mvc::IFormSession* Session() const { return session_; }

private:
    mfcext::mvc::IFormSession* session_;
    std::shared_ptr<CUserUnitsTranslation> translation_;
};

// The solver of a move's previews: jerk-limited when the jerk is set and j.v/(a+d)^2 is at most
// 1000, trapezoidal otherwise.
std::unique_ptr<path::PathSolver> CreatePathSolver(double v, double a, double d, double j);
std::unique_ptr<path::PathSolver> CreatePathSolver(const motion::drive::programs::index::DynMove& move);

// The calculator of an index: holds it and ends a profile with the index's dwell.
class IndexCalculator : public MoveCalculator {
public:
    using MoveCalculator::MoveCalculator;
    void SetMove(Move* move) override;
    Move* GetMove() const override;
    bool AcceptsMove(Move* move) const override;

protected:
    motion::drive::programs::index::Index* GetIndex() const { return index_; }
    // Holds the last point for the dwell: a copy of it later by the dwell (0 too).
    void DwellStep(path::Path& profile) const;

private:
    motion::drive::programs::index::Index* index_ = nullptr;
};

// One profile "Motion" from the start position the user gave to the target, then the dwell.
class AbsoluteIndexCalculator : public IndexCalculator {
public:
    using IndexCalculator::IndexCalculator;
    void SetMove(Move* move) override;
    bool AcceptsMove(Move* move) const override;
    int GetConditionFormId() const override { return kAbsoluteConditionForm; }
    bool IsReady() override;
    bool Calculate() override;
    int GetProfileCount() const override { return 1; }
    const path::Path* GetProfile(int i) const override { return i == 0 ? &profile_ : nullptr; }
    QString GetProfileName(int i) const override;
    motion::drive::programs::index::AbsoluteIndex* Record() const { return absolute_; }

private:
    motion::drive::programs::index::AbsoluteIndex* absolute_ = nullptr;
    path::Path profile_;
};

// One profile "Motion" from 0 by the distance, then the dwell.
class RelativeIndexCalculator : public IndexCalculator {
public:
    using IndexCalculator::IndexCalculator;
    void SetMove(Move* move) override;
    bool AcceptsMove(Move* move) const override;
    int GetConditionFormId() const override { return 0; }
    bool IsReady() override;
    bool Calculate() override;
    int GetProfileCount() const override { return 1; }
    const path::Path* GetProfile(int i) const override { return i == 0 ? &profile_ : nullptr; }
    QString GetProfileName(int i) const override;

private:
    motion::drive::programs::index::RelativeIndex* relative_ = nullptr;
    path::Path profile_;
};

// "Seeking" over the whole search distance and, when the capture the user placed counts (inside
// the window, if one is in use), "Post Capture" from it to the capture plus the offset; the
// curves mark the capture (code 16) and the window's edges (code 17).
class RegistrationIndexCalculator : public IndexCalculator {
public:
    using IndexCalculator::IndexCalculator;
    void SetMove(Move* move) override;
    bool AcceptsMove(Move* move) const override;
    int GetConditionFormId() const override { return kRegistrationConditionForm; }
    bool IsReady() override;
    bool Calculate() override;
    int GetProfileCount() const override { return postCapture_.empty() ? 1 : 2; }
    const path::Path* GetProfile(int i) const override;
    QString GetProfileName(int i) const override;
    int GetCurveCount() const override { return 2; }
    const MarkerList* GetCurve(int i) const override;
    QString GetCurveName(int i) const override;
    int GetCurveCode(int i) const override;
    motion::drive::programs::index::RegistrationIndex* Record() const { return registration_; }

private:
    motion::drive::programs::index::RegistrationIndex* registration_ = nullptr;
    path::Path seeking_;
    path::Path postCapture_;
    MarkerList captures_;
    MarkerList window_;
};

// One profile per jog speed, "Jog 0".."Jog 3": up to the speed and, when the plot time allows, on
// at that speed until the plot time, then down to rest.
class JogCalculator : public MoveCalculator {
public:
    using MoveCalculator::MoveCalculator;
    void SetMove(Move* move) override;
    Move* GetMove() const override;
    bool AcceptsMove(Move* move) const override;
    int GetConditionFormId() const override { return kJogConditionForm; }
    // A jog without a plot time gets the default one: (1/a + 1/d) x 3 x the first speed.
    bool IsReady() override;
    bool Calculate() override;
    int GetProfileCount() const override;
    const path::Path* GetProfile(int i) const override;
    QString GetProfileName(int i) const override;
    motion::drive::programs::Jog* Record() const { return jog_; }

private:
    motion::drive::programs::Jog* jog_ = nullptr;
    std::array<path::Path, 4> profiles_;
};

}  // namespace jov::setup::qor::indexing
