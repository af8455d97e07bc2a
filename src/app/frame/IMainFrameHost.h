#pragma once

namespace jov::setup::qor {

// What the main window asks of the program's application beyond the framework's application: the
// commands the program handles, whether each may run now, the start screen and the hidden features.
// The application implements it and makes the main window, which so never sees the application.
class IMainFrameHost {
public:
    virtual ~IMainFrameHost() = default;

    virtual void OnFileNew() = 0;
    virtual void OnFileOpen() = 0;
    virtual void OnFileSave() = 0;
    virtual void OnFileSaveAs() = 0;
    // Whether a project command (New, Open, Save, Save As) may run now.
    virtual bool IsFileCommandEnabled(int commandId) = 0;
    virtual void OnConnectCommand() = 0;
    // The drive commands of the main menu (disconnect, store, restore, reset, firmware download)
    // and whether each may run now.
    virtual void OnSessionCommand(int commandId) = 0;
    virtual bool IsSessionCommandEnabled(int commandId) = 0;
    virtual void OnAppAbout() = 0;
    virtual void OnAboutDrive() = 0;
    virtual void OnManageMotorDatabase() = 0;
    virtual void OnMultimeter() = 0;
    virtual void OnMotionPanel() = 0;
    virtual void CloseStartScreen() = 0;
    virtual int HiddenFeatures() const = 0;
    virtual void SetHiddenFeatures(int flag) = 0;

protected:
    IMainFrameHost() = default;
    IMainFrameHost(const IMainFrameHost&) = default;
    IMainFrameHost& operator=(const IMainFrameHost&) = default;
};

}  // namespace jov::setup::qor
