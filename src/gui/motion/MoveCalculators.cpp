/*
 * Computes the velocity profiles that the motion preview plots for indexes and jogs. SetMove
 * narrows the move it gets with dynamic_cast, so a move of another type leaves the calculator
 * holding null. Calculate empties the old paths, chooses a solver from the move's dynamics, seeds
 * a path with a point at rest and lets the solver extend it; index paths then get a dwell. The
 * calculators own their paths and markers but hold the move by raw pointer, so the move must
 * outlive its use here.
 */
#include "gui/motion/MoveCalculators.h"

#include "analysis/path/AccelDecelSolver.h"
#include "analysis/path/SCurveSolver.h"
#include "app/session/CUserUnitsTranslation.h"
#include "gui/driveconfig/units/SessionUnits.h"
#include "gui/motion/MoveEditors.h"
#include "gui/motion/MoveKinds.h"
#include "programs/Moves.h"

namespace jov::setup::qor::indexing {

namespace {

using motion::drive::programs::Jog;
using motion::drive::programs::index::AbsoluteIndex;
using motion::drive::programs::index::Index;
using motion::drive::programs::index::RegistrationIndex;
using motion::drive::programs::index::RelativeIndex;

// Above this ratio of jerk to the acceleration stages the S-curve ramps are too short to matter.
constexpr double kSCurveRatioLimit = 1000.0;

// A path's starting point: time 0, at the given position, standing still. The solver calls below
// extend a path from the point it already holds, so each path is seeded before the first of them.
path::PathPoint Rest(double position = 0.0)
{
    return path::PathPoint{0.0, position, 0.0, 0.0};
}

bool IsIndexOf(Move* move, int kind)
{
    const auto* index = dynamic_cast<Index*>(move);
    return index != nullptr && index->MoveType() == kIndexMove && index->GetKind() == kind;
}

}  // namespace

MoveCalculator::MoveCalculator(mfcext::mvc::IFormSession* session)
    : session_(session), translation_(TranslationOf(session))
{}

MoveCalculator::~MoveCalculator() = default;

double MoveCalculator::PositionToUser(double x, bool toUser) const
{
    // Without a translation the value passes through unchanged, still in base units.
    if (translation_ == nullptr)
        return x;
    // Profiles hold base units; the translation converts counts.
    const double perCount = BaseUnitsPerCount(session_, kPositionFeedbackSource);
    // The two directions undo each other. With 4 base units per count, 100 base units are handed
    // to the translation as 25 counts; on the way back those 25 counts are multiplied to 100
    // again.
    return toUser ? translation_->positionToUser(x / perCount) : translation_->positionFromUser(x) * perCount;
}

double MoveCalculator::VelocityToUser(double x) const
{
    return translation_ != nullptr
               ? translation_->velocityToUser(x / BaseUnitsPerCount(session_, kVelocityFeedbackSource))
               : x;
}

std::unique_ptr<path::PathSolver> CreatePathSolver(double v, double a, double d, double j)
{
    // With v = 10 and a = d = 100, a jerk of 1,000,000 gives 10,000,000 / 40,000 = 250 and an
    // S-curve; ten times that jerk gives 2500 and a trapezoid. A jerk of 0 means no limit and
    // skips the division.
    if (j != 0.0 && j * v / ((a + d) * (a + d)) <= kSCurveRatioLimit)
        return std::make_unique<path::SCurveSolver>(v, a, d, j);
    return std::make_unique<path::AccelDecelSolver>(v, a, d);
}

std::unique_ptr<path::PathSolver> CreatePathSolver(const motion::drive::programs::index::DynMove& move)
{
    return CreatePathSolver(move.Velocity(), move.Acceleration(), move.Deceleration(), move.Jerk());
}

// --- IndexCalculator

void IndexCalculator::SetMove(Move* move)
{
    index_ = dynamic_cast<Index*>(move);
}

Move* IndexCalculator::GetMove() const
{
    return index_;
}

bool IndexCalculator::AcceptsMove(Move* move) const
{
    return move != nullptr && move->MoveType() == kIndexMove;
}

void IndexCalculator::DwellStep(path::Path& profile) const
{
    if (profile.empty() || index_ == nullptr)
        return;
    // A path that ends at 1.5 with a dwell of 0.5 gets one more point at 2.0 in the same position.
    // Velocity and acceleration are zeroed so that the added stretch is a standstill whatever the
    // last point carried.
    path::PathPoint last = profile.back();
    last.time += index_->Dwell();
    last.velocity = 0.0;
    last.acceleration = 0.0;
    profile.push_back(last);
}

// --- AbsoluteIndexCalculator

void AbsoluteIndexCalculator::SetMove(Move* move)
{
    // The typed pointer serves this class, the base's pointer serves GetMove and DwellStep. Both
    // must be set together: without the base call DwellStep would find no index and add no dwell.
    absolute_ = dynamic_cast<AbsoluteIndex*>(move);
    IndexCalculator::SetMove(move);
}

bool AbsoluteIndexCalculator::AcceptsMove(Move* move) const
{
    return IndexCalculator::AcceptsMove(move) && IsIndexOf(move, Index::kAbsolute);
}

bool AbsoluteIndexCalculator::IsReady()
{
    return absolute_ != nullptr && absolute_->IsValid();
}

bool AbsoluteIndexCalculator::Calculate()
{
    // Cleared before the readiness test, so that a move that cannot be calculated does not leave
    // the previous move's profile on show.
    path::ClearSegments(profile_);
    if (!IsReady())
        return false;
    const auto solver = CreatePathSolver(*absolute_);
    // The path begins at the start position and not at 0, because the target is a position too: a
    // start of 100 and a target of 40 make a move of 60 backwards.
    profile_.push_back(Rest(absolute_->Start()));
    const bool ok = solver->MoveTo(profile_, absolute_->Target());
    if (ok)
        DwellStep(profile_);
    return ok;
}

QString AbsoluteIndexCalculator::GetProfileName(int i) const
{
    return i == 0 ? QStringLiteral("Motion") : QString();
}

// --- RelativeIndexCalculator

void RelativeIndexCalculator::SetMove(Move* move)
{
    relative_ = dynamic_cast<RelativeIndex*>(move);
    IndexCalculator::SetMove(move);
}

bool RelativeIndexCalculator::AcceptsMove(Move* move) const
{
    return IndexCalculator::AcceptsMove(move) && IsIndexOf(move, Index::kRelative);
}

bool RelativeIndexCalculator::IsReady()
{
    return relative_ != nullptr && relative_->IsValid();
}

bool RelativeIndexCalculator::Calculate()
{
    path::ClearSegments(profile_);
    if (!IsReady())
        return false;
    const auto solver = CreatePathSolver(*relative_);
    // The distance counts from the seed, so with a seed at 0 the target position equals the
    // distance.
    profile_.push_back(Rest());
    const bool ok = solver->MoveTo(profile_, relative_->Distance());
    if (ok)
        DwellStep(profile_);
    return ok;
}

QString RelativeIndexCalculator::GetProfileName(int i) const
{
    return i == 0 ? QStringLiteral("Motion") : QString();
}

// --- RegistrationIndexCalculator

void RegistrationIndexCalculator::SetMove(Move* move)
{
    registration_ = dynamic_cast<RegistrationIndex*>(move);
    IndexCalculator::SetMove(move);
}

bool RegistrationIndexCalculator::AcceptsMove(Move* move) const
{
    return IndexCalculator::AcceptsMove(move) && IsIndexOf(move, Index::kRegistration);
}

bool RegistrationIndexCalculator::IsReady()
{
    if (registration_ == nullptr)
        return false;
    const double b = registration_->CalculationDistance();
    // Comparisons run in the search's direction, so that no capture (0) is ready on either side.
    const double c = registration_->SearchDistance() >= 0.0 ? 1.0 : -1.0;
    // WindowOff of 0 means that the window is in use. For a search of -100 with a window from -20
    // to -50 and a capture at -30, c is -1 and the tests compare 30 with 20, 50 and 100, so the
    // move is ready.
    if (registration_->WindowOff() == 0 &&
        (c * b < c * registration_->WindowStart() || c * b > c * registration_->WindowEnd()))
        return false;
    return registration_->IsValid() && c * b <= c * registration_->SearchDistance();
}

bool RegistrationIndexCalculator::Calculate()
{
    // All four results are emptied before the first return. GetProfileCount looks at postCapture_,
    // so a leftover path there would be announced as a second profile.
    path::ClearSegments(seeking_);
    path::ClearSegments(postCapture_);
    captures_.clear();
    window_.clear();
    if (registration_ == nullptr || !registration_->IsValid())
        return false;
    const auto solver = CreatePathSolver(*registration_);
    const path::SegmentShape shape = solver->GetSegmentShape();
    seeking_.push_back(Rest());
    if (!solver->MoveTo(seeking_, registration_->SearchDistance()))
        return false;
    bool result = true;
    DwellStep(seeking_);
    // A calculation distance of 0 stands for no capture; the seeking profile alone is then a
    // complete result.
    const double b = registration_->CalculationDistance();
    if (b == 0.0)
        return result;
    // Adds a marker only where the seeking path passes x. A capture or window edge beyond the
    // search distance is never reached and leaves no marker.
    const auto mark = [&](double x, MarkerList& list) {
        path::PositionCrossing crossing;
        if (path::FindPositionCrossing(seeking_, x, crossing, shape))
            list.push_back(MarkerPoint{0.0, crossing.AsPoint()});
    };
    mark(b, captures_);
    if (registration_->WindowOff() == 0) {
        mark(registration_->WindowStart(), window_);
        mark(registration_->WindowEnd(), window_);
    }
    if (captures_.empty())
        return result;
    // The window test compares times, which rise along the path in either search direction, so no
    // sign handling is needed here. With edges passed at 0.4 and 0.9, a capture at 0.6 counts.
    const path::PathPoint capture = captures_.front().point;
    const bool counts =
        window_.empty() || (capture.time >= window_.front().point.time && capture.time <= window_.back().point.time);
    if (!counts)
        return result;
    // The second path starts from the capture's own point, including its time and velocity, so it
    // branches off the seeking path in motion. A capture at 30 with a post-capture distance of 50
    // ends at 80.
    postCapture_.push_back(capture);
    result = solver->MoveTo(postCapture_, registration_->PostCaptureDistance() + capture.position);
    if (result)
        DwellStep(postCapture_);
    return result;
}

const path::Path* RegistrationIndexCalculator::GetProfile(int i) const
{
    // Profile 1 has an address even while it is empty; GetProfileCount tells whether it is there
    // to be plotted.
    return i == 0 ? &seeking_ : (i == 1 ? &postCapture_ : nullptr);
}

QString RegistrationIndexCalculator::GetProfileName(int i) const
{
    return i == 0 ? QStringLiteral("Seeking") : (i == 1 ? QStringLiteral("Post Capture") : QString());
}

const MarkerList* RegistrationIndexCalculator::GetCurve(int i) const
{
    return i == 0 ? &captures_ : (i == 1 ? &window_ : nullptr);
}

QString RegistrationIndexCalculator::GetCurveName(int i) const
{
    return i == 0 ? QStringLiteral("Captures") : (i == 1 ? QStringLiteral("Window") : QString());
}

int RegistrationIndexCalculator::GetCurveCode(int i) const
{
    return i == 0 ? 16 : (i == 1 ? 17 : -1);
}

// --- JogCalculator

void JogCalculator::SetMove(Move* move)
{
    jog_ = dynamic_cast<Jog*>(move);
}

Move* JogCalculator::GetMove() const
{
    return jog_;
}

bool JogCalculator::AcceptsMove(Move* move) const
{
    return move != nullptr && move->MoveType() == kJogMove;
}

bool JogCalculator::IsReady()
{
    if (jog_ == nullptr || !jog_->IsValid())
        return false;
    // Asking for readiness writes to the jog here. With a first speed of 10, a = 100 and d = 50
    // the time becomes (0.01 + 0.02) x 3 x 10 = 0.9, three times the 0.3 that the two ramps take.
    // A duration already set is kept.
    if (jog_->Duration() == 0.0)
        jog_->SetDuration((1.0 / jog_->Acceleration() + 1.0 / jog_->Deceleration()) * 3.0 * jog_->GetValue(0));
    return true;
}

bool JogCalculator::Calculate()
{
    for (auto& profile : profiles_)
        path::ClearSegments(profile);
    // No valid jog counts as success with empty profiles, whereas the index calculators return
    // false in that case.
    if (jog_ == nullptr || !jog_->IsValid())
        return true;
    bool result = true;
    const double plotTime = jog_->Duration();
    for (int i = 0; i < GetProfileCount(); ++i) {
        const double s = jog_->GetValue(static_cast<unsigned>(i));
        // A speed of 0 leaves its path empty but keeps its place, so the numbers in the profile
        // names still match the speeds.
        if (s == 0.0)
            continue;
        // The preview runs each speed without touching the jog's own velocity.
        const auto solver = CreatePathSolver(std::abs(s), jog_->Acceleration(), jog_->Deceleration(), jog_->Jerk());
        path::Path& profile = profiles_[static_cast<std::size_t>(i)];
        profile.push_back(Rest());
        bool ok = solver->ChangeVelocity(profile, s) && solver->ChangeVelocity(profile, 0.0);
        // The first run holds only the two ramps. If time is left, the distance for cruising is
        // added and the path is solved again as one move. With s = 10 and a = d = 10 the ramps
        // take 2 and cover 10; for a plot time of 5 the target is 3 x 10 + 10 = 40, which takes
        // exactly 5. A negative s gives a negative target.
        if (ok && plotTime > profile.back().time) {
            const double target = (plotTime - profile.back().time) * s + profile.back().position;
            path::ClearSegments(profile);
            profile.push_back(Rest());
            ok = solver->MoveTo(profile, target);
        }
        // One speed that fails makes the result false but does not keep the others from being
        // calculated.
        result = result && ok;
    }
    return result;
}

int JogCalculator::GetProfileCount() const
{
    // Limited by the number of path slots as well as by the jog's speeds. Without a jog the count
    // is 0, which makes GetProfile and GetProfileName refuse every index.
    return jog_ != nullptr ? std::min(jog_->SpeedCount(), static_cast<int>(profiles_.size())) : 0;
}

const path::Path* JogCalculator::GetProfile(int i) const
{
    return i >= 0 && i < GetProfileCount() ? &profiles_[static_cast<std::size_t>(i)] : nullptr;
}

QString JogCalculator::GetProfileName(int i) const
{
    return i >= 0 && i < GetProfileCount() ? QStringLiteral("Jog %1").arg(i) : QString();
}

}  // namespace jov::setup::qor::indexing
