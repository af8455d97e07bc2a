// The QOR program.
#include "app/CQORApp.h"
#include "app/CommandLineOptions.h"
#include "app/OpeningScreen.h"
#include "app/ProgramVersion.h"
#include "qor/FormViews.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    using jov::setup::qor::CommandLine;

    // --help and --version work without a display.
    QStringList raw;
    for (int i = 0; i < argc; ++i) {
        raw.append(QString::fromLocal8Bit(argv[i]));
    }
    const CommandLine line = CommandLine::Parse(raw);
    if (line.help) {
        std::fputs(jov::setup::qor::CommandLineHelp(QFileInfo(raw.value(0)).fileName()).toLocal8Bit().constData(),
                   stdout);
        return 0;
    }
    if (line.version) {
        std::printf("%s\n", jov::setup::qor::kProgramVersion);
        return 0;
    }

    QApplication application(argc, argv);
    jov::setup::qor::CQORApp app;
    app.SetFormRegistration(jov::setup::qor::RegisterFormViews);
    jov::setup::qor::RegisterFormDialogs(app);
    // The start-up benchmark (tools/startbench) only wants to know when the main window is up.
    const bool exitWhenShown = std::getenv("QOR_EXIT_WHEN_SHOWN") != nullptr;
    if (exitWhenShown) {
        app.SetStartScreenRunner([](jov::setup::qor::OpeningScreen&) { return int(QDialog::Rejected); });
    }
    if (!app.InitInstance(QApplication::arguments())) {
        app.ExitInstance();
        return 1;
    }
    if (exitWhenShown) {
        QApplication::processEvents();
        std::puts("shown");
        std::fflush(stdout);
        app.ExitInstance();
        return 0;
    }
    const int code = QApplication::exec();
    const int exitCode = app.ExitInstance();
    return code != 0 ? code : exitCode;
}
