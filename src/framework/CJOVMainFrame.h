#pragma once

#include "framework/IDriveMonitor.h"

#include <QByteArray>
#include <QMainWindow>

class QMdiSubWindow;

namespace jov::mfcext::mvc {

class CJOVFormView;
class TabGroupArea;

// The framework's main window: the tab groups of the form area, the drive session the window
// watches, the window commands, and closing the program through the open forms. The program's
// frame adds the bars, panes and commands.
class CJOVMainFrame : public QMainWindow, public IDriveMonitor {
    Q_OBJECT
public:
    explicit CJOVMainFrame(QWidget* parent = nullptr);
    ~CJOVMainFrame() override;

    void SetSession(DriveSession* session);
    DriveSession* GetSession() const override { return session_; }

    TabGroupArea& Tabs() const { return *tabs_; }
    // Puts a new form frame into the form area: a standalone view into the last tab group,
    // any other form into the first.
    void AddFormFrame(QMdiSubWindow* frame, bool standalone);
    void ActivateFormFrame(QMdiSubWindow* frame);
    // After a form opened: standalone views get a tab group of their own beside the forms, and
    // standalone views found among the forms move there.
    void ArrangeTabGroups(bool standalone);

    void NewTabGroup(Qt::Orientation orientation);
    void MoveActiveFrame(int step);
    // Puts bars and panes back where they were when the window was made.
    virtual void ResetWindowLayout();
    // The window's place and size and its bars and panes as the user left them when the program
    // last closed (the user's profile); false, leaving the layout as made, when none is kept or it
    // does not fit this window.
    bool RestoreWindowLayout();
    void SaveWindowLayout();
    // Shows the window maximised over the screen's available area. Its normal size is that area
    // too, so that where nothing maximises it (an X server without a window manager) the forms
    // still get the whole screen rather than the window's small preferred size.
    void ShowFillingScreen();
    // Brings the panes that float (restored with the layout before the window was shown) in front
    // of the main window, and keeps them there: they are made transient for it.
    void RaiseFloatingPanes();
    bool WindowLayoutRestored() const { return layoutRestored_; }
    // A form was marked modified or unmarked: the commands that depend on it follow.
    virtual void OnFormModified() {}
    // A form became the active one: opened, its tab chosen, or chosen again while open.
    virtual void OnFormActivated(CJOVFormView& form) { Q_UNUSED(form); }

protected:
    virtual void OnSessionChanged() = 0;
    // Remembers the layout that ResetWindowLayout restores; called once the bars exist.
    void CaptureDefaultLayout();
    void closeEvent(QCloseEvent* event) override;

private:
    void SplitOffStandalone(QMdiSubWindow* frame);

    DriveSession* session_ = nullptr;
    TabGroupArea* tabs_;
    QByteArray defaultLayout_;
    bool layoutRestored_ = false;
};

}  // namespace jov::mfcext::mvc
