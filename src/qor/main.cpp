// The QOR program.
#include "app/CQORApp.h"
#include "app/CommandLineOptions.h"
#include "app/OpeningScreen.h"
#include "app/ProgramVersion.h"
#include "qor/FormViews.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    using jov::setup::qor::CommandLine;

    // --help and --version work without a display.
    QStringList raw;
    // The arguments are decoded by hand because QApplication::arguments() needs the application
    // object, which is made further down.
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
    // The start-up benchmark (tools/startbench) wants to know when the user sees the start screen:
    // shown and exposed on the display, after everything the start queued before it.
    if (std::getenv("QOR_EXIT_WHEN_SHOWN") != nullptr) {
        app.SetStartScreenRunner([](jov::setup::qor::OpeningScreen& screen) {
            screen.show();
            QElapsedTimer waited;
            waited.start();
            // The window handle is null until the native window exists, so it is tested first.
            // Exposure arrives as an event, so the loop has to process events while it waits, for
            // about 10 seconds at most.
            while ((screen.windowHandle() == nullptr || !screen.windowHandle()->isExposed()) &&
                   waited.elapsed() < 10000) {
                QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            }
            std::puts("shown");
            // Without the flush, a reader on a pipe would get the word only when the buffer is
            // written out.
            std::fflush(stdout);
            // A direct quit() would have no effect before exec() runs, so it is queued for the
            // event loop's first pass.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            return int(QDialog::Rejected);
        });
    }
    if (!app.InitInstance(QApplication::arguments())) {
        app.ExitInstance();
        return 1;
    }
    const int code = QApplication::exec();
    const int exitCode = app.ExitInstance();
    // The event loop's code wins when it is not 0: 3 and 2 give 3, while 0 and 2 give 2.
    return code != 0 ? code : exitCode;
}
