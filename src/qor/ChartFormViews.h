#pragma once

// The forms that draw charts: the thermal regulation form, the scope forms, the auto-tune forms
// and the move forms with their preview. Their code, with the plotting libraries it needs
// (QCustomPlot, Qt's printing support), is the chart library (ChartLibrary.h), which the program
// loads the first time one of them opens instead of at every start. This list is the one place
// that names them: the program registers each as a chart form, the library makes them.
#include "gui/driveconfig/thermal/ThermalRegulationView.h"
#include "gui/motion/MoveConfigViews.h"
#include "gui/motion/SeqConfigView.h"
#include "gui/scope/CScopeView.h"
#include "gui/scope/HiResScopeView.h"
#include "gui/tuning/autotune/AutoTunePages.h"
#include "gui/tuning/autotune/CurrentLoopTestPage.h"

#include <type_traits>

namespace jov::setup::qor {

template <class... Views>
struct FormViewList {
    template <class View>
    static constexpr bool Contains = (std::is_same_v<View, Views> || ...);

    // Calls visit.template operator()<View>() for each view, in the list's order.
    template <class Visit>
    static void ForEach(Visit&& visit)
    {
        (visit.template operator()<Views>(), ...);
    }
};

using ChartFormViews =
    FormViewList<AutoTuneCurView, AutoTuneVelView, AutoTunePosCurView, AutoTunePosVelView,
                 CurrentLoopTestCommander_TestPage, CScopeView, HiResScopeView, ConfThermalView,
                 indexing::CIndexOnlyConfigView, indexing::CJogOnlyConfigView, indexing::CSeqConfigView>;

}  // namespace jov::setup::qor
