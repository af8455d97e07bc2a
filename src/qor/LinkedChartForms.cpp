// Linked into a program that carries the chart forms itself (the screenshot tool, the tests): its
// chart forms are made here, without the chart library.
#include "qor/ChartLibrary.h"

namespace {

const bool linked = [] {
    jov::setup::qor::ChartLibrary::UseLinkedForms(&jov::setup::qor::MakeChartFormView);
    return true;
}();

}  // namespace
