// The chart library's one export, which the program finds by name (ChartLibrary.h).
#include "qor/ChartLibrary.h"

#include <type_traits>

extern "C" __attribute__((visibility("default"))) QWidget* qor_make_chart_form_view(int templateId)
{
    return jov::setup::qor::MakeChartFormView(templateId);
}

static_assert(std::is_same_v<decltype(&qor_make_chart_form_view), jov::setup::qor::ChartLibrary::ViewMaker>);
