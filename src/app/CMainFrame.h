#pragma once

#include "framework/CJOVMainFrame.h"
#include "framework/PendingRead.h"

#include <QHash>
#include <QPalette>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace jov::mfcext::mvc {
class CJOVApp;
class CJOVFormView;
}  // namespace jov::mfcext::mvc

class QAction;
class QDockWidget;
class QMenu;
class QToolBar;

namespace jov::setup::qor {

class IMainFrameHost;
class CaptionBar;
class CDynamicHelpViewBar;
class CFaultLogActivityForm;
class CFaultLogCounterForm;
class CStatus;
class CSystemBrowser;
class DriveCommandRunner;
class DriveStatusBar;
class GlobalHotKey;
struct DriveFacts;
struct CommandFindings;

// The program's main window: menu bar, the Standard, Configuration and Command toolbars, the
// caption bar over the tabbed form area, the docking panes and the status bar. Every menu item,
// toolbar button and accelerator is a command id that OnCommand dispatches.
class CMainFrame : public jov::mfcext::mvc::CJOVMainFrame {
    Q_OBJECT
public:
    // Ids of the docking panes and toolbars.
    enum PaneId {
        SystemBrowserPane = 32842,
        DriveStatusPane = 32887,
        EventActivityPane = 32888,
        EventCountersPane = 32889,
        HelpBrowserPane = 32886,
    };
    enum ToolBarId { StandardBar = 128, ConfigurationBar = 839, CommandBar = 846 };

    // The program's application is both `app` and `host`.
    CMainFrame(jov::mfcext::mvc::CJOVApp& app, IMainFrameHost& host);
    ~CMainFrame() override;

    QAction* Action(int commandId) const { return actions_.value(commandId); }
    QDockWidget* Pane(int paneId) const { return panes_.value(paneId); }
    QToolBar* ToolBar(int toolBarId) const { return toolBars_.value(toolBarId); }
    // The commands a toolbar shows, in order; setting them also keeps them in the profile.
    QList<int> ToolBarButtons(int toolBarId) const;
    void SetToolBarButtons(int toolBarId, const QList<int>& commands);
    // The commands any toolbar may carry, in the order a toolbar shows them.
    static const QList<int>& ToolBarCommands();
    CaptionBar& Caption() const { return *caption_; }

    // Runs a command now, or once the event loop gets to it.
    void OnCommand(int commandId);
    void PostCommand(int commandId);
    // Sets the enabled and checked state of every command from the program's state.
    void UpdateCommandStates();
    void OnFormModified() override { UpdateCommandStates(); }
    // The help pane shows the form's topic.
    void OnFormActivated(jov::mfcext::mvc::CJOVFormView& form) override;
    // The form view of the active tab, or null.
    jov::mfcext::mvc::CJOVFormView* ActiveFormView() const;

    void SetCaptionMessage(const QString& text);
    void UpdateIdleStatus();
    void ResetToolbars();
    // Shows the Critical Event Activity and Event Counters panes as tabs beside Drive Status.
    void ShowDiagnosticPanes();
    void HideStatusPanes();
    void HideSystemBrowser();
    void ApplyTheme(int themeCommand);
    int Theme() const { return theme_; }

    void StopMonitoring() override;
    // Exit and Disconnect ask about the unsaved work first: what a drive that does not answer
    // leaves out is given up before (its link closed, the user told), so that the question
    // offers nothing the drive would have to do.
    void LetGoOfSilentDrive();
    jov::mfcext::mvc::PendingRead ReleaseDrive() override;
    void Monitor(bool on) override;
    void ResetWindowLayout() override;

    // The status bar's drive panes and their polls.
    DriveStatusBar& StatusPanes() const { return *statusPanes_; }
    GlobalHotKey& HotKey() const { return *hotKey_; }
    CSystemBrowser& SystemBrowser() const { return *systemBrowser_; }
    CStatus& DriveStatus() const { return *driveStatus_; }
    CDynamicHelpViewBar& HelpBar() const { return *helpBar_; }
    CFaultLogActivityForm& EventActivity() const { return *eventActivity_; }
    CFaultLogCounterForm& EventCounters() const { return *eventCounters_; }
    // F1: the help page of the window with the focus, opened in the help view.
    void ShowContextHelp();
    // F6 and Shift+F6: the focus goes into the next (or previous) pane shown, in the order the
    // window lays them out: the System Browser, the forms, the Help Browser, the status panes.
    void FocusNextPane(bool forward);
    // The property by which a window that is no form names its help topic (an int), for the help
    // pane that follows the focus and for F1.
    static constexpr const char* kHelpTopicProperty = "helpTopic";
    // One drive-status poll now, on this thread.
    void UpdateDriveStatus();
    // The drive commands of the Drive menu, the toolbar, Esc and the hot key, which run off this
    // thread: a drive that answers slowly never stands the window still.
    DriveCommandRunner& DriveCommands() const { return *commands_; }
    // The disable hot key: disables (or stops) this program's connected drive, whatever the panes
    // last showed.
    void OnHotKey();
    // Every status field and the Drive Status pane show that no drive is connected.
    void ShowDisconnected();
    // The toolbars' and panes' context menu, ending in "Customize..." as every toolbar offers it.
    QMenu* createPopupMenu() override;

protected:
    void OnSessionChanged() override;
    bool event(QEvent* event) override;

private:
    class SessionFollower;
    QAction* MakeAction(int commandId, const QString& text, const QKeySequence& shortcut = QKeySequence(),
                        const QIcon& icon = QIcon());
    void CreateActions();
    void CreateMenus();
    void CreateToolBars();
    void CreatePanes();
    void FillRecentFiles();
    // The Disable and Stop commands name the hot key of the one the hot key runs.
    void RetitleDriveCommands();
    bool OpensView(int commandId, int& templateId) const;
    // Selects in the System Browser the item of the form shown, unless the selected one is its.
    void SelectBrowserItemOfActiveForm();
    // The name the user knows a command by: its menu text, else its System Browser item.
    QString CommandName(int commandId) const;
    void ToggleDock(int paneId);
    void ToggleStatusPanes();
    // Shows or hides one of the fault-log panes.
    void ToggleFaultLogPane(int paneId);
    // Widens the Drive Status pane's dock, when its panes are tabs, so that every tab shows its
    // whole title.
    void FitStatusTabs();
    // A form wider than the room the panes leave it: the panes share one column.
    void MakeRoomFor(const QWidget& form);
    void CreateDriveStatus();
    void RunDriveCommand(int commandId);
    // Starts a drive command off this thread (false: one like it is still out, or the command
    // was refused before anything was sent, and the user has been told).
    bool StartDriveCommand(int commandId, jov::mfcext::mvc::DriveSession& session, bool endProgramFirst = false);
    void DriveCommandLanded(int commandId, bool done, const CommandFindings& findings);
    // Before Motion Ready or Enable Drive, while the engine still runs a program: the user's choice
    // to end it first (true), to let it move the motor (false), or to leave the drive (nullopt);
    // false without a program.
    std::optional<bool> EndActiveProgramFirst(int commandId, jov::mfcext::mvc::DriveSession& session);
    // While a long drive operation runs: the command is run again later; true when deferred.
    bool DeferWhileBusy(const std::function<void()>& command);
    // While a modal window is open: the command is refused and the user told; true when refused.
    bool RefuseUnderModalWindow(int commandId);
    DriveFacts CurrentDriveFacts() const;
    // The help topic and page of the window (or its nearest parent that has one).
    bool HelpTopicOf(QWidget* widget, int& topic, int& page) const;

    jov::mfcext::mvc::CJOVApp& app_;
    IMainFrameHost& host_;
    std::unique_ptr<SessionFollower> follower_;
    CaptionBar* caption_ = nullptr;
    DriveStatusBar* statusPanes_ = nullptr;
    GlobalHotKey* hotKey_ = nullptr;
    // Tells an Esc that closed a pop-up from the emergency disable's Esc.
    QObject* popupEscape_ = nullptr;
    CSystemBrowser* systemBrowser_ = nullptr;
    CStatus* driveStatus_ = nullptr;
    CDynamicHelpViewBar* helpBar_ = nullptr;
    CFaultLogActivityForm* eventActivity_ = nullptr;
    CFaultLogCounterForm* eventCounters_ = nullptr;
    QMetaObject::Connection focusWatch_;
    QHash<int, QAction*> actions_;
    QHash<int, QDockWidget*> panes_;
    QHash<int, QToolBar*> toolBars_;
    QHash<int, QList<int>> toolBarDefaults_;
    QHash<int, QList<int>> toolBarTexts_;  // commands whose button shows its text
    void ShowToolBarButtons(int toolBarId, const QList<int>& commands);
    void CustomizeToolBars();
    QMenu* recentMenu_ = nullptr;
    bool diagnosticPanesShown_ = false;
    // The panes share one column, to make room for a form.
    bool onePaneColumn_ = false;
    // The developer entry of the commutation commander test page, shown with the hidden features.
    QAction* commanderTestPage_ = nullptr;
    int theme_ = 0;
    QString defaultStyle_;
    QPalette defaultPalette_;
    // The status read still out when the drive was lost (ShowDisconnected).
    jov::mfcext::mvc::PendingRead lostRead_;
    // The command last started in each lane of the drive commands (DriveCommandRunner::Lane).
    std::array<int, 3> laneCommands_{};
    // Before the polls stop or hand over, and the drive commands are waited for: a command or the status read
    // still out that the drive does not answer within a moment is given up, by closing the link
    // at once, and the user is told what it means. A drive that answers is waited for as before.
    // The text to tell, empty when nothing was given up.
    QString GiveUpOnSilentDrive();
    // Shows the closed link and says what giving up meant; nothing when nothing was given up.
    void TellGivenUp(const QString& givenUp);
    // Last, so that it goes first: a command still out lands on the frame.
    std::unique_ptr<DriveCommandRunner> commands_;
};

}  // namespace jov::setup::qor
