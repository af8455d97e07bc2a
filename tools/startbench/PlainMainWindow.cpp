// The second reference of the start-up benchmark: what QOR shows at its start, built with plain Qt
// and nothing of QOR's own: the main window with the same menus, the same three toolbars with the
// same SVG icons, the System Browser, status and help panes, and the start screen's dialog with
// its three buttons, reported once that dialog is exposed on the display. What QOR takes beyond
// this program is what its own start costs (its libraries, its set-up, its splash).
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

QIcon Bundled(const char* name)
{
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name)));
}

// A menu of the menu bar with its entries; an entry with an icon name carries that icon.
struct Entry {
    const char* text;
    const char* icon = nullptr;
};

QMenu* AddMenu(QMenuBar& bar, const char* title, std::initializer_list<Entry> entries)
{
    QMenu* menu = bar.addMenu(QString::fromLatin1(title));
    for (const Entry& entry : entries) {
        if (entry.text == nullptr)
            menu->addSeparator();
        else if (entry.icon != nullptr)
            menu->addAction(Bundled(entry.icon), QString::fromLatin1(entry.text));
        else
            menu->addAction(QString::fromLatin1(entry.text));
    }
    return menu;
}

void AddToolBar(QMainWindow& window, const char* title,
                std::initializer_list<std::pair<const char*, const char*>> buttons)
{
    auto* bar = new QToolBar(QString::fromLatin1(title), &window);
    bar->setIconSize(QSize(24, 24));
    for (const auto& [text, icon] : buttons)
        bar->addAction(Bundled(icon), QString::fromLatin1(text));
    window.addToolBar(Qt::TopToolBarArea, bar);
}

void BuildMenus(QMenuBar& bar)
{
    const Entry separator{nullptr};
    AddMenu(bar, "&File",
            {{"New Project", "new"},
             {"&Open Project", "open"},
             separator,
             {"&Save Project", "save"},
             {"Save Project &As..."},
             separator,
             {"App&ly Changes", "apply"},
             {"A&uto Apply", "autoapply"},
             separator,
             {"Recent Projects"},
             separator,
             {"E&xit"}});
    AddMenu(bar, "Dr&ive",
            {{"&Enable Drive", "enable"},
             {"&Disable Drive", "disable"},
             {"&Motion Ready", "motionready"},
             {"S&top Motion", "stop"},
             {"Switch Co&nfigurations"},
             {"Switch &Gains"},
             separator,
             {"Co&nnect", "connect"},
             {"D&isconnect", "disconnect"},
             separator,
             {"&Store to Drive", "store"},
             {"&Restore from Drive"},
             {"Reset Drive"},
             separator,
             {"&Firmware Download"},
             separator,
             {"&About Drive"}});
    AddMenu(bar, "&Motion Engine", {{"&Run", "run"}});
    QMenu* tools = AddMenu(bar, "&Tools", {{"Scop&e"}, {"&Multimeter"}, {"Mo&tion Panel"}});
    tools->addMenu(QStringLiteral("Motor"))
        ->addActions(
            {new QAction(QStringLiteral("Diagnostics"), tools), new QAction(QStringLiteral("Manage Database"), tools)});
    tools->addMenu(QStringLiteral("Commutation"))
        ->addActions({new QAction(QStringLiteral("ManualComm"), tools),
                      new QAction(QStringLiteral("Advanced Settings"), tools)});
    AddMenu(bar, "&Settings",
            {{"&Hot Key Settings"},
             {"Log File Location"},
             {"Motor DB File Location"},
             {"&User Units"},
             {"Check for updates"}});
    QMenu* view = AddMenu(bar, "&View", {{"&System Browser"}, {"St&atus Panel"}, {"&Help Browser"}, {"Ca&ption Bar"}});
    view->addMenu(QStringLiteral("&Toolbars"));
    view->addMenu(QStringLiteral("T&heme"));
    AddMenu(
        bar, "&Window",
        {{"New &Horizontal Tab Group"}, {"New &Vertical Tab Group"}, {"Close &All Windows"}, {"&Reset Window Layout"}});
    AddMenu(bar, "&Help", {{"Help..."}, {"&About..."}});
}

QDockWidget* AddPane(QMainWindow& window, const char* title, QWidget* content, Qt::DockWidgetArea area)
{
    auto* pane = new QDockWidget(QString::fromLatin1(title), &window);
    pane->setWidget(content);
    window.addDockWidget(area, pane);
    return pane;
}

QTreeWidget* SystemBrowserTree()
{
    auto* tree = new QTreeWidget;
    tree->setHeaderHidden(true);
    const std::pair<const char*, std::vector<const char*>> groups[] = {
        {"Drive", {"Settings", "Configuration 0", "Configuration 1", "Loop Feedback", "Encoder Output", "Power-up"}},
        {"Motor", {"Parameters", "AutoComm", "Phase Detect"}},
        {"Inputs / Outputs", {"Analog Inputs", "Analog Outputs", "Digital Inputs", "Digital Outputs"}},
        {"Limits", {"Current", "Velocity", "Position", "Stop", "Voltage", "Temperature"}},
        {"Tuning", {"Current Loop Gains", "Gain Set 0 (P,V)", "Gain Set 1 (P,V)", "Advanced Settings"}},
    };
    for (const auto& [heading, items] : groups) {
        auto* group = new QTreeWidgetItem(tree, {QString::fromLatin1(heading)});
        for (const char* item : items)
            new QTreeWidgetItem(group, {QString::fromLatin1(item)});
    }
    return tree;
}

// The start screen: a line of text above three buttons with their icons.
class StartScreen : public QDialog {
public:
    explicit StartScreen(QWidget* parent) : QDialog(parent)
    {
        setWindowTitle(QStringLiteral("QOR"));
        auto* buttons = new QHBoxLayout;
        for (const auto& [text, icon] : {std::pair{"&New", "new"}, {"&Open", "open"}, {"&Connect", "connect"}}) {
            auto* button = new QToolButton;
            button->setText(QString::fromLatin1(text));
            button->setIcon(Bundled(icon));
            button->setIconSize(QSize(32, 32));
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            button->setMinimumSize(QSize(96, 72));
            buttons->addWidget(button);
        }
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(
            new QLabel(QStringLiteral("Start a new project, open a project file or connect to a drive.")));
        layout->addLayout(buttons);
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }
};

}  // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("QOR"));
    window.setWindowIcon(Bundled("qor"));
    BuildMenus(*window.menuBar());
    AddToolBar(window, "Standard",
               {{"New Project", "new"},
                {"Open Project", "open"},
                {"Save Project", "save"},
                {"Connect", "connect"},
                {"Disconnect", "disconnect"}});
    AddToolBar(window, "Configuration", {{"Apply Changes", "apply"}, {"Auto Apply", "autoapply"}, {"Store", "store"}});
    AddToolBar(window, "Command",
               {{"Enable Drive", "enable"},
                {"Disable Drive", "disable"},
                {"Motion Ready", "motionready"},
                {"Stop Motion", "stop"},
                {"Run", "run"}});
    AddPane(window, "System Browser", SystemBrowserTree(), Qt::LeftDockWidgetArea);
    QDockWidget* status =
        AddPane(window, "Status Panel", new QLabel(QStringLiteral("Not connected")), Qt::RightDockWidgetArea);
    QDockWidget* help = AddPane(window, "Help Browser", new QTextBrowser, Qt::RightDockWidgetArea);
    window.splitDockWidget(status, help, Qt::Vertical);
    window.showMaximized();

    StartScreen screen(&window);
    screen.show();
    QElapsedTimer waited;
    waited.start();
    while ((screen.windowHandle() == nullptr || !screen.windowHandle()->isExposed()) && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    std::puts("shown");
    std::fflush(stdout);
    return 0;
}
