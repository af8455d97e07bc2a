/*
 * Makes a view by walking the chart form list until one entry's template id equals the requested
 * one.
 */
#include "qor/ChartFormViews.h"
#include "qor/ChartLibrary.h"

namespace jov::setup::qor {

QWidget* MakeChartFormView(int templateId)
{
    QWidget* view = nullptr;
    ChartFormViews::ForEach([&]<class View>() {
        if (view == nullptr && templateId == View::kTemplateId)
            view = new View;
    });
    return view;
}

}  // namespace jov::setup::qor
