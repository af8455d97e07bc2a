#include "qor/ChartLibrary.h"

#include <QCoreApplication>

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>

namespace jov::setup::qor::ChartLibrary {

namespace {

constexpr const char* kLibrary = "libqor_charts.so";

ViewMaker& LinkedMaker()
{
    static ViewMaker maker = nullptr;
    return maker;
}

// The folder of the running program, with its closing slash; empty when unknown. (The installed
// command is a link to the program in its own folder: this is the program's folder.)
std::string ProgramFolder()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    const std::string program(path, static_cast<std::size_t>(length));
    return program.substr(0, program.rfind('/') + 1);
}

struct Loaded {
    ViewMaker maker = nullptr;
    QString failure;
};

// Loaded once: a library that failed to load fails the same way until the program starts again.
const Loaded& Library()
{
    static const Loaded loaded = [] {
        Loaded result;
        const std::string path = ProgramFolder() + kLibrary;
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char* why = dlerror();
            // The loader's reason names the file.
            result.failure = QCoreApplication::translate("ChartLibrary", "The chart library could not be loaded: %1.")
                                 .arg(why != nullptr ? QString::fromLocal8Bit(why) : QString::fromStdString(path));
            return result;
        }
        result.maker = reinterpret_cast<ViewMaker>(dlsym(handle, kMakeViewExport));
        if (result.maker == nullptr) {
            result.failure = QCoreApplication::translate("ChartLibrary", "The chart library %1 lacks its function %2.")
                                 .arg(QString::fromStdString(path), QString::fromLatin1(kMakeViewExport));
        }
        // The library stays loaded: the forms it made may live until the program ends.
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
