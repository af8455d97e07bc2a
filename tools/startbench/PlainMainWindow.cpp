// The second reference of the start-up benchmark: what QOR shows at its start, built with plain Qt
// and nothing of QOR's own: the main window with the same menus, the same three toolbars with the
// same SVG icons, the System Browser, status and help panes, and the start screen's dialog with
// its three buttons, reported once that dialog is exposed on the display. What QOR takes beyond
// this program is what its own start costs (its libraries, its set-up, its splash).
//
// With --whole it shows the rest of QOR's start window as well, the way plain Qt makes it: the
// toolbar buttons with their text and the same ones disabled, the caption line over the empty
// window area, the Drive Status pane (its buttons of the style's icons and its tree of event
// groups), the Help Browser (its buttons and its tree of topics) in place of the text pane, the
// System Browser's one line and the status bar's fields in the same fonts.
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Takes the bare name, without folder or suffix: "open" becomes ":/icons/open.svg" in the
// program's resources. QIcon loads a file on demand, so a wrong name shows up as a blank icon and
// not as an error here.
QIcon Bundled(const char* name)
{
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name)));
}

// A menu of the menu bar with its entries; an entry with an icon name carries that icon.
struct Entry {
    // Null marks a separator; AddMenu then ignores the icon.
    const char* text;
    // The default lets an entry be written with its text alone, as {"E&xit"}.
    const char* icon = nullptr;
};

// Appends the entries in list order and returns the menu, which the menu bar owns, so that the
// caller can hang submenus below the entries. An ampersand in a text marks the letter after it as
// the keyboard mnemonic.
QMenu* AddMenu(QMenuBar& bar, const char* title, std::initializer_list<Entry> entries)
{
    QMenu* menu = bar.addMenu(QString::fromLatin1(title));
    for (const Entry& entry : entries) {
        // The text is tested before the icon because a separator has neither; in the last branch
        // it would become an entry with empty text.
        if (entry.text == nullptr)
            menu->addSeparator();
        else if (entry.icon != nullptr)
            menu->addAction(Bundled(entry.icon), QString::fromLatin1(entry.text));
        else
            menu->addAction(QString::fromLatin1(entry.text));
    }
    return menu;
}

// Each pair is the text first and the icon name second. The buttons stay enabled and keep the tool
// bar's default style; AddButtonBar is the variant that sets both per button.
void AddToolBar(QMainWindow& window, const char* title,
                std::initializer_list<std::pair<const char*, const char*>> buttons)
{
    // The window is the parent and deletes the bar, so the pointer need not be kept.
    auto* bar = new QToolBar(QString::fromLatin1(title), &window);
    bar->setIconSize(QSize(24, 24));
    for (const auto& [text, icon] : buttons)
        bar->addAction(Bundled(icon), QString::fromLatin1(text));
    window.addToolBar(Qt::TopToolBarArea, bar);
}

void BuildMenus(QMenuBar& bar)
{
    // Only the text is given; the icon falls back to its default, null. The same value is copied
    // into the lists wherever a line is wanted.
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
    // Kept because the Motor and Commutation submenus are appended to this menu after its three
    // plain entries.
    QMenu* tools = AddMenu(bar, "&Tools", {{"Scop&e"}, {"&Multimeter"}, {"Mo&tion Panel"}});
    // addActions does not take ownership of the actions, so each is given the Tools menu as its
    // parent, which deletes it.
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
    // These two submenus get a title and no entries.
    view->addMenu(QStringLiteral("&Toolbars"));
    view->addMenu(QStringLiteral("T&heme"));
    AddMenu(
        bar, "&Window",
        {{"New &Horizontal Tab Group"}, {"New &Vertical Tab Group"}, {"Close &All Windows"}, {"&Reset Window Layout"}});
    AddMenu(bar, "&Help", {{"Help..."}, {"&About..."}});
}

// Docks the content at the given side and returns the pane, which main needs for splitting the
// right side between two panes. The pane takes ownership of the content, so callers pass widgets
// made without a parent.
QDockWidget* AddPane(QMainWindow& window, const char* title, QWidget* content, Qt::DockWidgetArea area)
{
    auto* pane = new QDockWidget(QString::fromLatin1(title), &window);
    pane->setWidget(content);
    window.addDockWidget(area, pane);
    return pane;
}

QTreeWidget* SystemBrowserTree()
{
    // Has no parent until AddPane puts it into its dock widget; a caller that does not pass it on
    // would have to delete it.
    auto* tree = new QTreeWidget;
    tree->setHeaderHidden(true);
    // A vector for the items lets each group have its own number of them, from three under Motor
    // to six under Drive.
    const std::pair<const char*, std::vector<const char*>> groups[] = {
        {"Drive", {"Settings", "Configuration 0", "Configuration 1", "Loop Feedback", "Encoder Output", "Power-up"}},
        {"Motor", {"Parameters", "AutoComm", "Phase Detect"}},
        {"Inputs / Outputs", {"Analog Inputs", "Analog Outputs", "Digital Inputs", "Digital Outputs"}},
        {"Limits", {"Current", "Velocity", "Position", "Stop", "Voltage", "Temperature"}},
        {"Tuning", {"Current Loop Gains", "Gain Set 0 (P,V)", "Gain Set 1 (P,V)", "Advanced Settings"}},
    };
    for (const auto& [heading, items] : groups) {
        // An item constructed with a parent adds itself to it and is owned by it, which is why the
        // children below are created without keeping a pointer. The groups stay collapsed, so the
        // pane opens with only the five headings in view.
        auto* group = new QTreeWidgetItem(tree, {QString::fromLatin1(heading)});
        for (const char* item : items)
            new QTreeWidgetItem(group, {QString::fromLatin1(item)});
    }
    return tree;
}

// A button of a toolbar: its text, its icon, whether it shows its text beside the icon and whether
// it is enabled at the start (without a project or a drive).
struct Button {
    const char* text;
    const char* icon;
    bool withText;
    bool enabled;
};

// Unlike AddToolBar, decides for each button whether it is enabled and whether it shows its text.
void AddButtonBar(QMainWindow& window, const char* title, std::initializer_list<Button> buttons)
{
    auto* bar = new QToolBar(QString::fromLatin1(title), &window);
    bar->setIconSize(QSize(24, 24));
    for (const Button& button : buttons) {
        QAction* action = bar->addAction(Bundled(button.icon), QString::fromLatin1(button.text));
        // Set on the action, from which the tool bar's button takes its state and draws its icon
        // greyed.
        action->setEnabled(button.enabled);
        if (button.withText) {
            // The style is set on the single button because a bar-wide style would reach its
            // neighbours too: in the Standard bar, Connect shows its text while New Project does
            // not. The button exists only once addAction has run, and for a plain action it is a
            // QToolButton, so the cast yields a valid pointer.
            qobject_cast<QToolButton*>(bar->widgetForAction(action))->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        }
    }
    window.addToolBar(Qt::TopToolBarArea, bar);
}

// Asks the application's style, so a QApplication must exist and the look of the icon depends on
// the platform's style.
QIcon Standard(QStyle::StandardPixmap which)
{
    return QApplication::style()->standardIcon(which);
}

// A pane's body: a row of small buttons of the style's icons above a tree.
QWidget* PaneBody(std::initializer_list<std::pair<QStyle::StandardPixmap, const char*>> buttons, QTreeWidget* tree)
{
    // Setting the layout on the body makes it the parent of the bar and the tree, so handing the
    // body to a pane passes on all three.
    auto* body = new QWidget;
    auto* bar = new QToolBar;
    bar->setIconSize(QSize(16, 16));
    for (const auto& [icon, text] : buttons)
        bar->addAction(Standard(icon), QString::fromLatin1(text));
    // Done here for both callers, which leave the header of their trees alone.
    tree->setHeaderHidden(true);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    // The stretch of 1 gives the tree all the height the button row does not need.
    layout->addWidget(tree, 1);
    return body;
}

QWidget* DriveStatusBody()
{
    auto* tree = new QTreeWidget;
    // Fetched once and shared by the fourteen groups instead of asking the style in each pass.
    const QIcon folder = Standard(QStyle::SP_DirClosedIcon);
    for (const char* group : {"Fault", "User", "Software", "Motor", "Feedback", "Command", "Current", "Velocity",
                              "Position", "Capture", "Home", "Motion Engine", "Jog", "Shunt Regulator"}) {
        new QTreeWidgetItem(tree, {QString::fromLatin1(group)});
        // The item just created is the last top-level one: after "Fault" the count is 1, so index
        // 0 is taken.
        tree->topLevelItem(tree->topLevelItemCount() - 1)->setIcon(0, folder);
    }
    // The texts serve as tooltips, since the buttons show only their icons.
    return PaneBody({{QStyle::SP_ArrowDown, "Expand"},
                     {QStyle::SP_ArrowUp, "Collapse"},
                     {QStyle::SP_ToolBarVerticalExtensionButton, "Expand All"},
                     {QStyle::SP_ToolBarHorizontalExtensionButton, "Collapse All"},
                     {QStyle::SP_BrowserReload, "Reset Events"},
                     {QStyle::SP_FileDialogDetailedView, "Show Inactive"},
                     {QStyle::SP_FileDialogContentsView, "Show History"}},
                    tree);
}

QWidget* HelpBrowserBody()
{
    auto* tree = new QTreeWidget;
    const QIcon heading = Standard(QStyle::SP_DirIcon);
    const QIcon page = Standard(QStyle::SP_FileDialogInfoView);
    // The one top-level item; the topics are created as its children.
    auto* help = new QTreeWidgetItem(tree, {QStringLiteral("Help")});
    help->setIcon(0, heading);
    for (const char* topic : {"Getting Started", "Event Trouble Shooting", "Menu Bar", "Toolbar",
                              "Configuration Information", "System Browser"}) {
        auto* item = new QTreeWidgetItem(help, {QString::fromLatin1(topic)});
        // The string_view makes this a comparison of characters; two plain char pointers would be
        // compared by address.
        const bool pageOnly = std::string_view(topic) == "Event Trouble Shooting";
        // "Event Trouble Shooting" is a page itself and has no children. The other five topics
        // look like folders and get one "Overview" child, so that the tree draws an expander
        // beside them.
        item->setIcon(0, pageOnly ? page : heading);
        if (!pageOnly)
            new QTreeWidgetItem(item, {QStringLiteral("Overview")});
    }
    // Only the root is opened, so seven rows are in view: "Help" and its six topics. The
    // "Overview" children stay hidden in their collapsed topics.
    help->setExpanded(true);
    return PaneBody({{QStyle::SP_ArrowBack, "Back to page"},
                     {QStyle::SP_ArrowForward, "Forward to page"},
                     {QStyle::SP_MediaPause, "Pause Dynamic Help"}},
                    tree);
}

// The caption line over the empty window area.
QWidget* CentralArea()
{
    auto* central = new QWidget;
    auto* caption = new QFrame;
    caption->setFrameShape(QFrame::StyledPanel);
    // A child widget does not paint its own background by default; without this the role set next
    // would have no visible effect.
    caption->setAutoFillBackground(true);
    caption->setBackgroundRole(QPalette::AlternateBase);
    auto* icon = new QLabel;
    // The style's own size for small icons, used for both sides: a metric of 16 asks for a pixmap
    // of 16 by 16.
    const int size = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
    icon->setPixmap(Standard(QStyle::SP_MessageBoxInformation).pixmap(size, size));
    auto* text = new QLabel(QStringLiteral("Open an existing project file or connect to a drive."));
    // Lets the line break in a narrow window instead of forcing the window to be as wide as the
    // sentence.
    text->setWordWrap(true);
    auto* captionLayout = new QHBoxLayout(caption);
    captionLayout->setContentsMargins(8, 4, 8, 4);
    captionLayout->addWidget(icon);
    // With the stretch on the text, the icon keeps its own width at the left and the text takes
    // the rest.
    captionLayout->addWidget(text, 1);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(caption);
    // The caption has no stretch, so the empty window area receives all remaining height.
    layout->addWidget(new QMdiArea, 1);
    return central;
}

// The status bar's fields: labels, and sunken fields of a fixed-pitch font, sized for their text
// and blank without a drive but for the motion and the connection.
void StatusFields(QStatusBar& bar)
{
    // An empty label that stretches over the left part; the permanent widgets added below stay at
    // the right end.
    bar.addWidget(new QLabel, 1);
    const QFont fixed(QStringLiteral("monospace"));
    struct Field {
        const char* text;
        // A framed field gets the sunken frame, the filled background and the fixed-pitch font;
        // the others are plain captions.
        bool framed;
        // A blank field is sized for its text but shown empty.
        bool blank;
    };
    // The first element names its type so that the type of the list can be deduced; the bare
    // braces after it are then converted to Field.
    for (const Field& f : {Field{"Motion", false, false},
                           {"OFF", true, false},
                           {" Bridge | Action ", false, false},
                           {"BRIDGE DISABLED", true, true},
                           {"BRIDGE DISABLED      ", true, true},
                           {" Comm | Access ", false, false},
                           {"NOT CONNECTED", true, false},
                           {"READ-ONLY      ", true, true}}) {
        auto* field = new QLabel(QString::fromLatin1(f.text));
        if (f.framed) {
            field->setFrameShape(QFrame::StyledPanel);
            field->setFrameShadow(QFrame::Sunken);
            field->setAutoFillBackground(true);
            field->setFont(fixed);
        }
        bar.addPermanentWidget(field);
        if (f.blank) {
            // The width is measured while the label still holds its text and after the font is
            // set, and only then is the text cleared. In the other order the field would shrink to
            // the width of an empty label. "BRIDGE DISABLED" thus reserves its room without being
            // shown, while "OFF" and "NOT CONNECTED" stay readable.
            field->setMinimumWidth(field->sizeHint().width());
            field->clear();
        }
    }
}

// The start screen: a line of text above three buttons with their icons.
class StartScreen : public QDialog {
public:
    explicit StartScreen(QWidget* parent) : QDialog(parent)
    {
        setWindowTitle(QStringLiteral("QOR"));
        // Has no parent yet; the dialog takes over the row and its buttons when addLayout puts it
        // into the dialog's own layout.
        auto* buttons = new QHBoxLayout;
        // As in StatusFields, the first element fixes the type, here a pair of two char pointers,
        // the text and the icon name.
        for (const auto& [text, icon] : {std::pair{"&New", "new"}, {"&Open", "open"}, {"&Connect", "connect"}}) {
            auto* button = new QToolButton;
            button->setText(QString::fromLatin1(text));
            button->setIcon(Bundled(icon));
            button->setIconSize(QSize(32, 32));
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            // A common minimum keeps the three buttons alike although their texts differ in
            // length; one grows beyond it only if its content needs more.
            button->setMinimumSize(QSize(96, 72));
            buttons->addWidget(button);
        }
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(
            new QLabel(QStringLiteral("Start a new project, open a project file or connect to a drive.")));
        layout->addLayout(buttons);
        // Holds the dialog at the size its content asks for, so the user cannot resize it.
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }
};

}  // namespace

int main(int argc, char* argv[])
{
    // Must come before any widget, icon or style call, and is destroyed after the window and the
    // dialog declared below it.
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("QOR"));
    window.setWindowIcon(Bundled("qor"));
    // menuBar() creates the bar on its first call. The menus are the same in both variants.
    BuildMenus(*window.menuBar());
    // Only the first argument is looked at; without it, or with another word there, the lighter
    // window of the else branch is built.
    if (argc > 1 && std::strcmp(argv[1], "--whole") == 0) {
        AddButtonBar(window, "Standard",
                     {{"New Project", "new", false, true},
                      {"Open Project", "open", false, true},
                      {"Save Project", "save", false, false},
                      {"Connect", "connect", true, true},
                      {"Disconnect", "disconnect", true, false}});
        AddButtonBar(window, "Configuration",
                     {{"Apply Changes", "apply", true, false},
                      {"Auto Apply", "autoapply", true, false},
                      {"Store to Drive", "store", true, false}});
        AddButtonBar(window, "Command",
                     {{"Enable Drive", "enable", true, false},
                      {"Disable Drive (F4)", "disable", true, false},
                      {"Motion Ready", "motionready", true, false},
                      {"Stop Motion", "stop", true, false},
                      {"Run", "run", true, false}});
        // The window takes ownership. The other branch sets no central widget.
        window.setCentralWidget(CentralArea());
        auto* browser = new QTreeWidget;
        browser->setHeaderHidden(true);
        new QTreeWidgetItem(browser, {QStringLiteral("Project is not loaded")});
        AddPane(window, "System Browser", browser, Qt::LeftDockWidgetArea);
        QDockWidget* status = AddPane(window, "Drive Status", DriveStatusBody(), Qt::RightDockWidgetArea);
        QDockWidget* help = AddPane(window, "Help Browser", HelpBrowserBody(), Qt::RightDockWidgetArea);
        // Divides the place the status pane already holds, with status above and help below, so
        // both panes must have been docked first.
        window.splitDockWidget(status, help, Qt::Vertical);
        // statusBar() creates the bar on demand, so only this variant has one.
        StatusFields(*window.statusBar());
    } else {
        AddToolBar(window, "Standard",
                   {{"New Project", "new"},
                    {"Open Project", "open"},
                    {"Save Project", "save"},
                    {"Connect", "connect"},
                    {"Disconnect", "disconnect"}});
        AddToolBar(window, "Configuration",
                   {{"Apply Changes", "apply"}, {"Auto Apply", "autoapply"}, {"Store", "store"}});
        AddToolBar(window, "Command",
                   {{"Enable Drive", "enable"},
                    {"Disable Drive", "disable"},
                    {"Motion Ready", "motionready"},
                    {"Stop Motion", "stop"},
                    {"Run", "run"}});
        AddPane(window, "System Browser", SystemBrowserTree(), Qt::LeftDockWidgetArea);
        // A single label stands where the other variant builds its buttons and event groups.
        QDockWidget* status =
            AddPane(window, "Status Panel", new QLabel(QStringLiteral("Not connected")), Qt::RightDockWidgetArea);
        QDockWidget* help = AddPane(window, "Help Browser", new QTextBrowser, Qt::RightDockWidgetArea);
        window.splitDockWidget(status, help, Qt::Vertical);
    }
    // Shown before the dialog, which has this window as its parent.
    window.showMaximized();

    // Lives on the stack although it has a parent. Being declared after the window, it is
    // destroyed first and leaves the window's list of children; in the other order the window
    // would delete an object it did not allocate.
    StartScreen screen(&window);
    // show() returns at once, unlike exec(), and leaves the event processing to the loop below.
    screen.show();
    QElapsedTimer waited;
    waited.start();
    // The handle is null until the native window exists, so it is tested before isExposed() is
    // called on it. Events are processed by hand in short turns, with the condition tested between
    // them, and the limit of 10000 ms ends the wait on a display that never exposes the dialog.
    while ((screen.windowHandle() == nullptr || !screen.windowHandle()->isExposed()) && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    std::puts("shown");
    // Output to a pipe is held in a buffer; flushing hands the line to the reader now and not
    // after the widgets have been torn down.
    std::fflush(stdout);
    return 0;
}
