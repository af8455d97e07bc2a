// Start-up benchmark: the time from starting QOR to its start screen shown on the display (what a
// user waits for), next to a bare Qt main window program and a plain Qt program that shows what QOR
// shows at its start (the same menus, toolbars of the same icons, three panes and the start
// screen's dialog), each started the same way in the same run and shown on the same display. A
// measurement run by hand, not a test.
//
// Beside the goal it prints the bare window showing one line of text: the fonts such a window
// sets up (the font configuration read and matched) are a cost of any window with text, which
// the bare window without text never pays; and the plain program showing the whole of QOR's start
// window (startbench_plain --whole: the pane buttons and trees with the style's icons, the
// toolbar texts, the caption line and the status bar's fields too), made the way plain Qt makes it.
//
//   startbench [--rounds N]
//
// Both programs run on the display the session has (X11 or Wayland); only without one, or when
// QT_QPA_PLATFORM says so, offscreen. They run alternately, each N times; the medians and their
// ratios are printed (goals: QOR at most 1.5 times the bare program and at most 1.1 times the plain
// one).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Milliseconds from the start of the program to its "shown" line; negative when it never came.
double TimeToShown(const QString& program, const QProcessEnvironment& environment, const QStringList& arguments = {})
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    QByteArray output;
    while (!output.contains("shown")) {
        if (!process.waitForReadyRead(30000)) {
            process.kill();
            process.waitForFinished();
            return -1.0;
        }
        output += process.readAllStandardOutput();
    }
    const double elapsed = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    process.waitForFinished(30000);
    return elapsed;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    int rounds = 10;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QStringLiteral("--rounds") && i + 1 < arguments.size()) {
            rounds = std::max(1, arguments[++i].toInt());
        } else {
            std::fprintf(stderr, "usage: startbench [--rounds N]\n");
            return 2;
        }
    }
    const QDir bin(QCoreApplication::applicationDirPath());
    const QString qor = bin.filePath(QStringLiteral("QOR"));
    const QString bare = bin.filePath(QStringLiteral("startbench_bare"));
    const QString plain = bin.filePath(QStringLiteral("startbench_plain"));

    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const bool display =
        environment.contains(QStringLiteral("DISPLAY")) || environment.contains(QStringLiteral("WAYLAND_DISPLAY"));
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")) && !display) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    const QString platform = environment.value(
        QStringLiteral("QT_QPA_PLATFORM"),
        environment.contains(QStringLiteral("WAYLAND_DISPLAY"))
            ? QStringLiteral("the session's display (Wayland %1)")
                  .arg(environment.value(QStringLiteral("WAYLAND_DISPLAY")))
            : QStringLiteral("the session's display (X11 %1)").arg(environment.value(QStringLiteral("DISPLAY"))));
    // QOR's settings and cache go to a scratch folder, never the user's profile.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("QOR_EXIT_WHEN_SHOWN"), QStringLiteral("1"));

    const QStringList withText = {QStringLiteral("--text")};
    const QStringList whole = {QStringLiteral("--whole")};
    // One run of each first, so that all start from a warm file cache (and QOR from the cache its
    // first start leaves, as every later start of a user's does).
    TimeToShown(bare, environment);
    TimeToShown(bare, environment, withText);
    TimeToShown(plain, environment);
    TimeToShown(plain, environment, whole);
    TimeToShown(qor, environment);
    std::vector<double> plainTimes;
    std::vector<double> wholeTimes;
    std::vector<double> qorTimes;
    std::vector<double> bareTimes;
    std::vector<double> textTimes;
    for (int round = 0; round < rounds; ++round) {
        const double b = TimeToShown(bare, environment);
        const double t = TimeToShown(bare, environment, withText);
        const double p = TimeToShown(plain, environment);
        const double w = TimeToShown(plain, environment, whole);
        const double q = TimeToShown(qor, environment);
        if (b < 0 || t < 0 || p < 0 || w < 0 || q < 0) {
            std::fprintf(stderr, "startbench: a program did not show its window\n");
            return 1;
        }
        bareTimes.push_back(b);
        textTimes.push_back(t);
        plainTimes.push_back(p);
        wholeTimes.push_back(w);
        qorTimes.push_back(q);
    }
    const double qorMedian = Median(qorTimes);
    const double bareMedian = Median(bareTimes);
    const double textMedian = Median(textTimes);
    const double plainMedian = Median(plainTimes);
    const double wholeMedian = Median(wholeTimes);
    std::printf("platform        %s\n", qPrintable(platform));
    std::printf("rounds          %d\n", rounds);
    std::printf("bare main window %8.1f ms (median)\n", bareMedian);
    std::printf("QOR              %8.1f ms (median)\n", qorMedian);
    std::printf("plain program    %8.1f ms (median): the same menus, toolbars, panes and start screen\n", plainMedian);
    std::printf("ratio            %8.2f to the bare window (goal: at most 1.50)\n", qorMedian / bareMedian);
    std::printf("ratio            %8.2f to the plain program (goal: at most 1.10)\n", qorMedian / plainMedian);
    std::printf("bare main window with a line of text %8.1f ms (median); QOR's ratio to it %.2f\n", textMedian,
                qorMedian / textMedian);
    std::printf("plain program showing QOR's whole start window %8.1f ms (median); QOR's ratio to it %.2f\n",
                wholeMedian, qorMedian / wholeMedian);
    return 0;
}
