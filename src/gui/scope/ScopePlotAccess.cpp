/*
 * Forwards channel changes to the plot of the registered view, asking the view for it afresh on
 * each call.
 */
#include "gui/scope/ScopePlotAccess.h"

#include "gui/scope/LegacyPlot.h"

namespace jov::setup::qor {

ScopePlotAccess& ScopePlotAccess::Instance()
{
    static ScopePlotAccess access;
    return access;
}

void ScopePlotAccess::setView(ILegacyScopeHost* view)
{
    view_ = view;
}

void ScopePlotAccess::clearView(ILegacyScopeHost* view)
{
    // A view that goes after another has registered leaves the newer registration in place.
    if (view_ == view)
        view_ = nullptr;
}

LegacyPlot* ScopePlotAccess::plot() const
{
    return view_ ? view_->legacyPlot() : nullptr;
}

int ScopePlotAccess::addChannel()
{
    std::lock_guard lock(mutex_);
    LegacyPlot* p = plot();
    return p ? p->addChannel() : -1;
}

void ScopePlotAccess::removeAllChannels()
{
    std::lock_guard lock(mutex_);
    if (LegacyPlot* p = plot())
        p->removeAllChannels();
}

}  // namespace jov::setup::qor
