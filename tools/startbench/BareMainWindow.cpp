// The reference of the start-up benchmark: a bare Qt main window, shown the way QOR shows its own,
// reported once it is exposed on the display. With --text it shows one line of text, so that it
// sets up the fonts as every window with text must.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QWindow>

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0)
        window.setCentralWidget(new QLabel(QStringLiteral("Open an existing project file or connect to a drive.")));
    window.showMaximized();
    QElapsedTimer waited;
    waited.start();
    while ((window.windowHandle() == nullptr || !window.windowHandle()->isExposed()) && waited.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    std::puts("shown");
    std::fflush(stdout);
    return 0;
}
