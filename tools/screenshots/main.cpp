// Renders the program's windows offscreen into PNG files, for people to look at (scripts/screenshots).
//
//   qorshots <output folder>
//
// Run it with QT_QPA_PLATFORM=offscreen; QT_SCALE_FACTOR=2 renders at a device pixel ratio of 2.
#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "app/CQORApp.h"
#include "app/CSessionSaveDlg.h"
#include "app/CSplashWindow.h"
#include "app/CSynchronizeDataDialog.h"
#include "app/CWaitDialog.h"
#include "app/LogFileLocDlg.h"
#include "app/MotorDbFileLocDlg.h"
#include "app/OpeningScreen.h"
#include "app/AppIcons.h"
#include "app/ProgramVersion.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QLabel>
#include <QPixmap>
#include <QTimer>

#include <cstdio>

namespace {

QString outputFolder;
int failures = 0;

void Save(QWidget& widget, const QString& name)
{
    widget.show();
    QApplication::processEvents();
    const QPixmap picture = widget.grab();
    const QString path = QDir(outputFolder).filePath(name + QStringLiteral(".png"));
    if (picture.isNull() || !picture.save(path)) {
        std::fprintf(stderr, "qorshots: could not write %s\n", qPrintable(path));
        ++failures;
        return;
    }
    std::printf("%s (%dx%d)\n", qPrintable(path), picture.width(), picture.height());
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: qorshots <output folder>\n");
        return 2;
    }
    outputFolder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(outputFolder);

    using namespace jov::setup::qor;
    CQORApp app;
    // The product name comes from the executable's name: render as the program does.
    app.SetExecutablePath(QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("QOR")));
    bool startScreenShown = false;
    app.SetStartScreenRunner([&](OpeningScreen& screen) {
        Save(screen, QStringLiteral("start-screen"));
        startScreenShown = true;
        return int(QDialog::Rejected);
    });
    QMessageBox* lastBox = nullptr;
    app.SetMessageBoxHook([&](const jov::mfcext::mvc::MessageBoxRequest& request) {
        QMessageBox box(request.icon, request.title, request.text, request.buttons, app.MainFrame());
        lastBox = &box;
        Save(box, QStringLiteral("message-box"));
        lastBox = nullptr;
        return QMessageBox::Ok;
    });
    if (!app.InitInstance({QStringLiteral("QOR")})) {
        std::fprintf(stderr, "qorshots: the program did not start\n");
        return 1;
    }
    CMainFrame& frame = *app.Frame();
    frame.showNormal();
    frame.resize(1366, 768);
    while (!startScreenShown) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    Save(frame, QStringLiteral("main-window"));

    // A form that this build does not have says so.
    app.OpenView(612);

    {
        CAboutDlg about(app.GetAppConfig(), ProgramIcon(), &frame);
        Save(about, QStringLiteral("about"));
    }
    {
        auto* splash = new QLabel;
        splash->setPixmap(CSplashWindow::Render(app.GetAppConfig().Company(), app.GetAppConfig().Product(),
                                                QString::fromLatin1(kProgramVersion), splash->devicePixelRatioF()));
        Save(*splash, QStringLiteral("splash"));
        delete splash;
    }
    {
        LogFileLocDlg dialog(app, &frame);
        Save(dialog, QStringLiteral("log-file-location"));
    }
    {
        MotorDbFileLocDlg dialog(app, &frame);
        Save(dialog, QStringLiteral("motor-db-location"));
    }
    {
        CSessionSaveDlg dialog(&frame, true);
        dialog.SetChangesMade(true);
        dialog.SetProject(true);
        dialog.AddChangedView(QStringLiteral("Motor"));
        dialog.AddChangedView(QStringLiteral("Current Loop"));
        Save(dialog, QStringLiteral("save-changes"));
    }
    {
        CWaitDialog dialog(app.GetAppConfig().Product(),
                           QStringLiteral("Please wait: Writing settings to non volatile memory..."), &frame);
        Save(dialog, QStringLiteral("wait"));
    }
    {
        CSynchronizeDataDialog dialog(true, &frame);
        Save(dialog, QStringLiteral("download-upload"));
    }
    {
        CSynchronizeDataDialog dialog(false, &frame);
        Save(dialog, QStringLiteral("download-upload-incompatible"));
    }
    {
        COkToContinueDialog dialog(&frame);
        Save(dialog, QStringLiteral("ok-to-continue"));
    }
    app.ExitInstance();
    return failures == 0 ? 0 : 1;
}
