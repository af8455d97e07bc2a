// The reference of the start-up benchmark: a bare Qt main window, shown the way QOR shows its own.
#include <QApplication>
#include <QMainWindow>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.showMaximized();
    QApplication::processEvents();
    std::puts("shown");
    std::fflush(stdout);
    return 0;
}
