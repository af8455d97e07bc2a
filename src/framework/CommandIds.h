#pragma once

namespace jov::mfcext::mvc {

// Command ids of the menus, toolbars, accelerators and start screen. They keep the program's
// numbers so that the System Browser's items, the start screen and the forms can name a command
// by its id (CommandRouter dispatches them).
namespace cmd {
enum : int {
    ApplyChanges = 84,
    ManualComm = 88,
    AdvancedCommutation = 89,
    Connect = 32782,
    Disconnect = 32783,
    StoreToDrive = 32787,
    FirmwareDownload = 32789,
    UserUnits = 32790,
    RestoreFromDrive = 32800,
    EnableDrive = 32802,
    DisableDrive = 32803,
    AboutDrive = 32805,
    HotKeySettings = 32815,
    LogFileLocation = 32816,
    Multimeter = 32818,
    Scope = 32775,
    SystemBrowser = 32842,
    HelpBrowser = 32886,
    StopMotion = 32859,
    MotionReady = 32860,
    CaptionBar = 32879,
    StatusPanel = 32887,
    EventActivity = 32888,
    EventCounters = 32889,
    ToolbarStandard = 32891,
    ToolbarCommand = 32892,
    CloseAllWindows = 32899,
    ResetWindowLayout = 32900,
    NewHorizontalTabGroup = 32901,
    NewVerticalTabGroup = 32902,
    MoveToNextTabGroup = 32903,
    MoveToPreviousTabGroup = 32904,
    SwitchConfigurations = 32911,
    SwitchGains = 32912,
    CustomizeToolbars = 32913,
    AutoApply = 32915,
    ThemeClassic = 32919,
    ThemeBlue = 32920,
    ThemeBlack = 32922,
    ThemeSilver = 32924,
    ThemeAqua = 32926,
    ThemeWindows7 = 32928,
    MotionPanel = 32961,
    MotionEngineRun = 32974,
    ResetDrive = 33016,
    ManageMotorDatabase = 33024,
    MotorDiagnostics = 33025,
    HiddenFeatures = 33032,
    MotorDbFileLocation = 33033,
    CheckForUpdates = 4488,
    FileNew = 57600,
    FileOpen = 57601,
    FileSave = 57603,
    FileSaveAs = 57604,
    RecentFile1 = 57616,
    RecentFile9 = 57624,
    AppExit = 57665,
    About = 57664,
    Help = 57670,
    // F6 and Shift+F6: the keyboard moves between the window's panes.
    NextPane = 57680,
    PreviousPane = 57681,
    // A developer's command, offered with the hidden features only: the current-loop test page.
    CurrentLoopTest = 33040,
};
}  // namespace cmd

}  // namespace jov::mfcext::mvc
