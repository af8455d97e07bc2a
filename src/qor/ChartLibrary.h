#pragma once

#include <QString>

class QWidget;

namespace jov::setup::qor {

// The program's way to the chart forms (ChartFormViews.h). Their code is a library of its own,
// libqor_charts.so beside the program (as it is built and as it is installed), loaded the first
// time a chart form opens: the chart code, QCustomPlot and Qt's printing support then cost a start
// nothing. The library's code calls the program's own (the forms, the sessions, the drive model),
// which the program exports for it.
namespace ChartLibrary {

// The name of the library's one export: QWidget* (int templateId), MakeChartFormView.
inline constexpr const char* kMakeViewExport = "qor_make_chart_form_view";

using ViewMaker = QWidget* (*)(int templateId);

// A new view of the chart form with that template id. Null when there is none, with `error`
// saying why: the library cannot be loaded (which file, and the loader's reason), lacks its
// export, or makes no form of that id.
QWidget* MakeView(int templateId, QString& error);

// A program that links the chart forms in (the screenshot tool, the tests) makes them with this
// maker; the library is then never loaded.
void UseLinkedForms(ViewMaker maker);

}  // namespace ChartLibrary

// A new view of the chart form with that template id (ChartFormViews.h); null for an id of no
// chart form. The chart library's export, and the maker of a program that links the forms in.
QWidget* MakeChartFormView(int templateId);

}  // namespace jov::setup::qor
