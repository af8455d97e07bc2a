#include "AppFixture.h"

#include "app/AppIcons.h"
#include "app/CSplashWindow.h"
#include "app/CaptionBar.h"
#include "app/frame/FaultLogPane.h"
#include "app/session/SessionConnect.h"
#include "framework/CommandIds.h"
#include "framework/Settings.h"
#include "framework/TabGroupArea.h"

#include <QDockWidget>
#include <QImage>
#include <QLabel>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using jov::setup::qor::CMainFrame;
using jov::setup::qor::FaultLogPane;
using jov::setup::qor::OpeningScreen;
namespace cmd = jov::mfcext::mvc::cmd;

class StartupTest : public qortest::AppFixture {
protected:
    // Closes the program as the user does, keeping what it stores, and starts it again.
    bool Restart()
    {
        Settle();
        if (!Frame().close()) {
            return false;
        }
        app_.ExitInstance();
        started_ = false;
        const bool started = Start();
        Settle();
        return started;
    }
};

TEST_F(StartupTest, StartsWithoutADriveShowsTheWindowAndTheStartScreenAndExits)
{
    ASSERT_TRUE(Start());
    Settle();
    CMainFrame& frame = Frame();
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("QOR"));
    EXPECT_EQ(startScreens_, 1);
    EXPECT_TRUE(boxes_.empty()) << "Esc on the start screen issues no command";

    QStringList menus;
    for (QAction* menu : frame.menuBar()->actions()) {
        menus.append(menu->text());
    }
    EXPECT_EQ(menus,
              (QStringList{"&File", "Dr&ive", "&Motion Engine", "&Tools", "&Settings", "&View", "&Window", "&Help"}));
    // A menu's Alt+letter is no command's shortcut too: a key both claim does neither.
    for (QAction* menu : frame.menuBar()->actions()) {
        const QKeySequence mnemonic = QKeySequence::mnemonic(menu->text());
        for (QAction* action : frame.findChildren<QAction*>()) {
            if (action->menu() == nullptr) {
                EXPECT_NE(action->shortcut(), mnemonic)
                    << action->text().toStdString() << " and the menu " << menu->text().toStdString();
            }
        }
    }
    for (int bar : {CMainFrame::StandardBar, CMainFrame::ConfigurationBar, CMainFrame::CommandBar}) {
        ASSERT_NE(frame.ToolBar(bar), nullptr);
        EXPECT_TRUE(frame.ToolBar(bar)->isVisible());
    }
    EXPECT_TRUE(frame.Pane(CMainFrame::SystemBrowserPane)->isVisible());
    EXPECT_TRUE(frame.Pane(CMainFrame::DriveStatusPane)->isVisible());
    EXPECT_TRUE(frame.Pane(CMainFrame::HelpBrowserPane)->isVisible());
    EXPECT_FALSE(frame.Pane(CMainFrame::EventActivityPane)->isVisible());
    EXPECT_EQ(frame.Caption().Message(), QStringLiteral("Open an existing project file or connect to a drive."));
    EXPECT_EQ(frame.Tabs().GroupCount(), 1);
    // Nothing that needs a drive session can be started without one.
    EXPECT_FALSE(frame.Action(cmd::StoreToDrive)->isEnabled());
    EXPECT_FALSE(frame.Action(cmd::FileSave)->isEnabled());
    EXPECT_TRUE(frame.Action(cmd::FileOpen)->isEnabled());
    EXPECT_EQ(jov::setup::qor::CSplashWindow::Current(), nullptr) << "the splash is gone once the window shows";
}

TEST_F(StartupTest, StartScreenChoiceBecomesTheCommand)
{
    startChoice_ = OpeningScreen::Connect;
    ASSERT_TRUE(Start());
    Settle();
    // Connect ran the connect operation; without a connect dialog in this test nothing connects,
    // and the session it made for the connect is discarded.
    EXPECT_EQ(startScreens_, 1);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(app_.CurrentSession(), nullptr);
}

// The start screen does not block the main window behind it: the toolbar's Connect closes it and
// opens the connect dialog, as the screen's own Connect does.
TEST_F(StartupTest, TheWindowsCommandsWorkWithTheStartScreenUp)
{
    app_.SetStartScreenRunner(nullptr);
    int connectDialogs = 0;
    app_.Connector().SetConnectDialog([&](jov::setup::qor::drive::HostDriveSession&) {
        ++connectDialogs;
        return jov::setup::qor::drive::SessionConnect::DialogAnswer{};
    });
    ASSERT_TRUE(Start());
    // Whatever the start screen does, nothing waits on it for long: a screen that held the
    // event loop would be dismissed here.
    QTimer dismiss;
    dismiss.setSingleShot(true);
    QObject::connect(&dismiss, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    dismiss.start(3000);
    const auto shownScreen = [] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* screen = qobject_cast<OpeningScreen*>(window); screen != nullptr && screen->isVisible())
                return screen;
        }
        return static_cast<OpeningScreen*>(nullptr);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownScreen() != nullptr; }, 2000));
    QPointer<OpeningScreen> screen = shownScreen();
    QWidget* connect = Frame().ToolBar(CMainFrame::StandardBar)->widgetForAction(Frame().Action(cmd::Connect));
    ASSERT_NE(connect, nullptr);
    QTest::mouseClick(connect, Qt::LeftButton);
    Settle();
    EXPECT_EQ(connectDialogs, 1);
    EXPECT_TRUE(screen.isNull() || !screen->isVisible()) << "the window's command answered the start screen";

    // Its own button still posts its command.
    app_.RunStartScreen();
    ASSERT_NE(shownScreen(), nullptr);
    jov::mfcext::mvc::FindControl<QAbstractButton>(shownScreen(), OpeningScreen::IdConnect)->click();
    Settle();
    EXPECT_EQ(connectDialogs, 2);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(StartupTest, MissingProjectOnTheCommandLineIsReportedAndNoStartScreenFollows)
{
    const QString missing = sandbox_.Path(QStringLiteral("gone.qxf"));
    ASSERT_TRUE(Start({missing}));
    Settle();
    EXPECT_TRUE(Frame().isVisible());
    EXPECT_EQ(startScreens_, 0);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].title, QStringLiteral("Invalid Project File"));
    EXPECT_EQ(boxes_[0].text, missing + QStringLiteral(".\nCannot find this file.\nPlease verify that the correct "
                                                       "path and file name are given."));
}

TEST_F(StartupTest, ProjectsOpenAsFarAsTheProgramCanAndDeletedRecentFilesDropOut)
{
    const QString project = sandbox_.Path(QStringLiteral("Demo.qxf"));
    QFile file(project);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    auto profile = jov::mfcext::mvc::UserProfile(QStringLiteral("Jovtek"), QStringLiteral("QOR"));
    profile->setValue(QStringLiteral("Recent File List/File1"), sandbox_.Path(QStringLiteral("deleted.qxf")));
    profile->setValue(QStringLiteral("Recent File List/File2"), project);
    profile->sync();

    ASSERT_TRUE(Start({project}));
    Settle();
    EXPECT_EQ(startScreens_, 0);
    // An empty file is no project: one message names the file, says why and where the log is; no
    // session stays.
    ASSERT_EQ(boxes_.size(), 1u);
    const QString text = boxes_[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Project file is invalid:\n") + project)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("does not name the drive it was made for"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(app_.GetAppConfig().LogFilePath())) << text.toStdString();
    EXPECT_EQ(app_.CurrentSession(), nullptr);
    EXPECT_EQ(app_.ProjectPath(), project);

    ASSERT_EQ(app_.RecentFiles().Entries().size(), 2);
    Frame().OnCommand(cmd::RecentFile1);
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[1].title, QStringLiteral("Invalid Project File"));
    EXPECT_EQ(app_.RecentFiles().Entries(), QStringList{project});
}

TEST_F(StartupTest, PrivateLabelNamesTheWindowAndShowsNoSplash)
{
    QFile branding(sandbox_.Path(QStringLiteral("bin/UISetup.config")));
    ASSERT_TRUE(branding.open(QIODevice::WriteOnly));
    branding.write("<Amp_Setup_Software><PrivateLabel_Text><Company_Name>Acme</Company_Name>"
                   "<Abbrv_Name>ACM</Abbrv_Name><Product_Name>Servo Studio</Product_Name>"
                   "</PrivateLabel_Text></Amp_Setup_Software>");
    branding.close();
    ASSERT_TRUE(Start({QStringLiteral("--VoltageMode"), QStringLiteral("/KestrelOx")}));
    Settle();
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("Servo Studio"));
    EXPECT_EQ(Frame().Action(cmd::About)->text(), QStringLiteral("&About Servo Studio..."));
    EXPECT_TRUE(app_.IsVoltageMode());
    EXPECT_EQ(app_.HiddenFeatures(), 1);
    app_.SetMainTitle(QStringLiteral("Demo.qxf"));
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("Demo.qxf - Acme Servo Studio"));
}

TEST_F(StartupTest, HiddenFeaturesKeyShowsTheDiagnosticPanes)
{
    ASSERT_TRUE(Start());
    Settle();
    EXPECT_EQ(app_.HiddenFeatures(), 0);
    Frame().OnCommand(cmd::HiddenFeatures);
    EXPECT_EQ(app_.HiddenFeatures(), 1);
    EXPECT_TRUE(Frame().Pane(CMainFrame::EventActivityPane)->isVisible());
    EXPECT_TRUE(Frame().Pane(CMainFrame::EventCountersPane)->isVisible());
    Frame().OnCommand(cmd::StatusPanel);
    EXPECT_FALSE(Frame().Pane(CMainFrame::DriveStatusPane)->isVisible());
    EXPECT_FALSE(Frame().Pane(CMainFrame::EventActivityPane)->isVisible());
}

// A fault-log pane left open comes back open at the next start, whole and at the size it had,
// though a pane starting hidden builds its list only when it is first shown.
TEST_F(StartupTest, AFaultLogPaneLeftOpenComesBackWholeAtItsSize)
{
    ASSERT_TRUE(Start());
    Settle();
    Frame().OnCommand(cmd::HiddenFeatures);
    Settle();
    const QSize size = Frame().Pane(CMainFrame::EventCountersPane)->size();
    ASSERT_TRUE(Restart());
    for (const int id : {int(CMainFrame::EventActivityPane), int(CMainFrame::EventCountersPane)}) {
        SCOPED_TRACE(id);
        auto* pane = qobject_cast<FaultLogPane*>(Frame().Pane(id));
        ASSERT_NE(pane, nullptr);
        EXPECT_TRUE(pane->isVisible());
        auto* list = jov::mfcext::mvc::FindControl<QTreeWidget>(pane, FaultLogPane::IdList);
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->isVisible());
        EXPECT_EQ(list->columnCount(), 2);
        EXPECT_TRUE(pane->RefreshAction()->isVisible());
    }
    EXPECT_EQ(Frame().Pane(CMainFrame::EventCountersPane)->size(), size);
}

// The developer's current-loop test page is offered in the Tools menu with the hidden features
// only, and needs a drive session.
TEST_F(StartupTest, CurrentLoopTestEntryAppearsWithTheHiddenFeatures)
{
    ASSERT_TRUE(Start());
    Settle();
    QAction* entry = Frame().Action(cmd::CurrentLoopTest);
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->isVisible());
    Frame().OnCommand(cmd::HiddenFeatures);
    EXPECT_TRUE(entry->isVisible());
    EXPECT_FALSE(entry->isEnabled());
}

// The bars and panes as the user left them come back at the next start; a pane closed by its
// own button comes back from the View menu.
TEST_F(StartupTest, WindowLayoutComesBackAtTheNextStart)
{
    ASSERT_TRUE(Start());
    Settle();
    EXPECT_TRUE(Frame().isMaximized()) << "a first start fills the screen";
    // Where nothing maximises the window (no window manager) it has its normal size: the screen's too.
    const QRect available = Frame().screen()->availableGeometry();
    EXPECT_EQ(Frame().normalGeometry().size(), available.size());
    Frame().showNormal();
    Settle();
    EXPECT_EQ(Frame().size(), available.size());
    Frame().showMaximized();
    ASSERT_TRUE(Restart());
    EXPECT_TRUE(Frame().isMaximized()) << "a window left maximised opens maximised";
    // Its normal place is the screen's area again, not pushed down by a title bar it may not have.
    const QPoint margins = Frame().geometry().topLeft() - Frame().frameGeometry().topLeft();
    EXPECT_EQ(Frame().normalGeometry(), QRect(available.topLeft() + margins, available.size()));
    Frame().showNormal();
    Frame().resize(1000, 700);
    Frame().addDockWidget(Qt::RightDockWidgetArea, Frame().Pane(CMainFrame::SystemBrowserPane));
    Frame().Pane(CMainFrame::HelpBrowserPane)->close();
    ASSERT_TRUE(Restart());
    CMainFrame& frame = Frame();
    EXPECT_FALSE(frame.isMaximized());
    EXPECT_EQ(frame.size(), QSize(1000, 700));
    EXPECT_EQ(frame.dockWidgetArea(frame.Pane(CMainFrame::SystemBrowserPane)), Qt::RightDockWidgetArea);
    EXPECT_TRUE(frame.Pane(CMainFrame::SystemBrowserPane)->isVisible());
    EXPECT_FALSE(frame.Pane(CMainFrame::HelpBrowserPane)->isVisible());

    QAction& help = *frame.Action(cmd::HelpBrowser);
    bool inView = false;
    for (QAction* menu : frame.menuBar()->actions()) {
        if (menu->text() == QStringLiteral("&View")) {
            inView = menu->menu()->actions().contains(&help);
        }
    }
    EXPECT_TRUE(inView) << "the View menu offers the Help Browser";
    frame.UpdateCommandStates();
    EXPECT_FALSE(help.isChecked());
    help.trigger();
    EXPECT_TRUE(frame.Pane(CMainFrame::HelpBrowserPane)->isVisible());
    EXPECT_TRUE(help.isChecked());

    frame.OnCommand(cmd::ResetWindowLayout);
    EXPECT_EQ(frame.dockWidgetArea(frame.Pane(CMainFrame::SystemBrowserPane)), Qt::LeftDockWidgetArea);
}

// Contrast ratio of two colours as the accessibility guidelines define it (1 to 21).
double ThemeContrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& colour) {
        const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How much a picture stands out from its first pixel, the background.
double ThemeInk(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const QColor background = image.pixelColor(0, 0);
    double ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            ink += std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                   std::abs(c.blue() - background.blue());
        }
    }
    return ink;
}

TEST_F(StartupTest, BlackThemeKeepsTheCaptionReadableAndDisabledCommandsFaded)
{
    ASSERT_TRUE(Start());
    Settle();
    Frame().OnCommand(cmd::ThemeBlack);
    Settle();
    const auto& caption = Frame().Caption();
    QLabel* text = nullptr;
    for (QLabel* label : caption.findChildren<QLabel*>()) {
        if (label->text() == caption.Message()) {
            text = label;
        }
    }
    ASSERT_NE(text, nullptr);
    const QColor background = caption.palette().color(caption.backgroundRole());
    const QColor ink = text->palette().color(text->foregroundRole());
    EXPECT_GE(ThemeContrast(background, ink), 4.5)
        << background.name().toStdString() << " behind " << ink.name().toStdString();

    // Save is disabled without a project: its button fades, and shows again once it is enabled.
    QAction& save = *Frame().Action(cmd::FileSave);
    ASSERT_FALSE(save.isEnabled());
    QWidget* button = Frame().ToolBar(CMainFrame::StandardBar)->widgetForAction(&save);
    ASSERT_NE(button, nullptr);
    const double disabled = ThemeInk(button->grab().toImage());
    save.setEnabled(true);
    const double enabled = ThemeInk(button->grab().toImage());
    EXPECT_LT(disabled, 0.5 * enabled) << "disabled " << disabled << ", enabled " << enabled;

    Frame().OnCommand(cmd::ThemeWindows7);
}

// A later start shows the splash picture an earlier start drew, from the user's cache folder; a
// picture drawn for another version or screen pixel ratio, or a cache file that does not read
// whole, is drawn anew and replaces the file.
TEST(SplashPicture, ALaterStartShowsThePictureDrawnBeforeAndRedrawsWhatNoLongerFits)
{
    using jov::setup::qor::CSplashWindow;
    qortest::EnsureApplication();
    jov::setup::qor::InitAppResources();
    const qortest::SettingsSandbox sandbox;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/splash.cache";
    ASSERT_TRUE(cache.startsWith(sandbox.Path())) << cache.toStdString();
    const auto image = [](const QPixmap& picture) {
        QImage pixels = picture.toImage().convertToFormat(QImage::Format_ARGB32);
        pixels.setDevicePixelRatio(picture.devicePixelRatio());
        return pixels;
    };
    const auto picture = [](const char* version, qreal ratio) {
        return CSplashWindow::Picture("Jovtek", "QOR", QString::fromLatin1(version), ratio);
    };
    const auto drawn = [&image](const char* version, qreal ratio) {
        return image(CSplashWindow::Render("Jovtek", "QOR", QString::fromLatin1(version), ratio));
    };
    const auto rewrite = [&cache](const std::function<QByteArray(QByteArray)>& change) {
        QFile file(cache);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = change(file.readAll());
        file.close();
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };

    ASSERT_FALSE(QFile::exists(cache));
    EXPECT_EQ(image(picture("1.2.0", 1.0)), drawn("1.2.0", 1.0)) << "the first start draws it";
    ASSERT_TRUE(QFile::exists(cache));

    // Taken from the file: a pixel changed in it shows.
    rewrite([](QByteArray bytes) {
        bytes[bytes.size() - 2] = char(bytes[bytes.size() - 2] ^ 0x5a);
        return bytes;
    });
    EXPECT_NE(image(picture("1.2.0", 1.0)), drawn("1.2.0", 1.0)) << "the second start reads the cache";

    struct Case {
        const char* what;
        const char* version;
        qreal ratio;
        std::function<QByteArray(QByteArray)> damage;
    };
    const Case cases[] = {
        {"another version", "1.3.0", 1.0, nullptr},
        {"a screen of pixel ratio 2", "1.2.0", 2.0, nullptr},
        {"a file cut short", "1.2.0", 1.0, [](QByteArray bytes) { return bytes.left(bytes.size() / 2); }},
        {"a file of no picture", "1.2.0", 1.0, [](QByteArray) { return QByteArray("not a picture"); }},
        {"an empty file", "1.2.0", 1.0, [](QByteArray) { return QByteArray(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.damage) {
            rewrite(c.damage);
        }
        const QImage shown = image(picture(c.version, c.ratio));
        EXPECT_EQ(shown, drawn(c.version, c.ratio));
        EXPECT_EQ(shown.devicePixelRatio(), c.ratio);
        // The file now holds this picture, whole.
        EXPECT_EQ(image(picture(c.version, c.ratio)), shown);
    }
}

}  // namespace
