#include "qor/ChartLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace jov::setup::qor::ChartLibrary {

namespace {

constexpr const char* kLibrary = "libqor_charts.so";

ViewMaker& LinkedMaker()
{
    static ViewMaker maker = nullptr;
    return maker;
}

struct Loaded {
    ViewMaker maker = nullptr;
    QString failure;
};

// The library beside the program, loaded once and kept: the forms it made may live until the
// program ends. All its symbols are bound as it loads, so that a library that does not fit the
// program fails here, with the reason, and not in the middle of a form. A library that failed
// fails the same way until the program starts again.
const Loaded& Library()
{
    static const Loaded loaded = [] {
        Loaded result;
        static QLibrary module(QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(kLibrary)));
        module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        result.maker = reinterpret_cast<ViewMaker>(module.resolve(kMakeViewExport));
        if (result.maker == nullptr) {
            result.failure = QCoreApplication::translate("ChartLibrary", "The chart library could not be loaded (%1).")
                                 .arg(module.errorString());
        }
        return result;
    }();
    return loaded;
}

}  // namespace

QWidget* MakeView(int templateId, QString& error)
{
    ViewMaker maker = LinkedMaker();
    if (maker == nullptr) {
        const Loaded& library = Library();
        if (library.maker == nullptr) {
            error = library.failure;
            return nullptr;
        }
        maker = library.maker;
    }
    QWidget* view = maker(templateId);
    if (view == nullptr)
        error = QCoreApplication::translate("ChartLibrary", "The chart library has no form %1.").arg(templateId);
    return view;
}

void UseLinkedForms(ViewMaker maker)
{
    LinkedMaker() = maker;
}

}  // namespace jov::setup::qor::ChartLibrary
