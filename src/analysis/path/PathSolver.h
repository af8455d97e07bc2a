#pragma once

#include "analysis/path/Path.h"
#include "analysis/path/PathInterpolator.h"

#include <memory>

namespace jov::motion::analysis::path {

// Plans a move by extending a path from its last knot: to rest at a position, or to a velocity,
// within the limits the solver was made with. Operations return false on an empty path, on limits
// that are not positive finite numbers, and when a step they rely on fails; knots appended
// before a failure stay, so callers discard the path then. Nothing throws.
class PathSolver {
public:
    virtual ~PathSolver() = default;

    // A new interpolator that samples paths of this solver's kind.
    virtual std::unique_ptr<PathInterpolator> CreateInterpolator(const Path& path, double samplePeriod) const = 0;
    // Extends the path so that it ends at rest at position x.
    virtual bool MoveTo(Path& path, double x) const = 0;
    // Extends the path so that it ends moving at velocity v.
    virtual bool ChangeVelocity(Path& path, double v) const = 0;
    // What the accelerations of this solver's knots mean.
    virtual SegmentShape GetSegmentShape() const = 0;
};

namespace detail {

// A working copy for planning: starts with the real path's last knot.
inline Path StartFrom(const Path& path)
{
    return Path{path.back()};
}

// Moves a working copy's knots onto the real path: its first knot (possibly changed by the plan)
// replaces the real path's last knot, the rest are appended in order.
inline void Splice(Path& path, const Path& working)
{
    path.back() = working.front();
    path.insert(path.end(), working.begin() + 1, working.end());
}

}  // namespace detail

}  // namespace jov::motion::analysis::path
