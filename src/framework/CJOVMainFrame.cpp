#include "framework/CJOVMainFrame.h"

#include "framework/CJOVApp.h"
#include "framework/CJOVChildFrame.h"
#include "framework/views/CJOVFormView.h"
#include "framework/Settings.h"
#include "framework/TabGroupArea.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWindow>

namespace jov::mfcext::mvc {

namespace {

// The profile keys of the window layout, and the version of the bars and panes it describes: a
// layout of other bars is not applied.
const QString kGeometryKey = QStringLiteral("Workspace/WindowGeometry");
const QString kStateKey = QStringLiteral("Workspace/WindowState");
constexpr int kLayoutVersion = 1;

std::unique_ptr<QSettings> LayoutProfile()
{
    const CJOVApp* app = CJOVApp::Instance();
    const AppConfig* config = app != nullptr ? app->FindAppConfig() : nullptr;
    return config != nullptr ? UserProfile(config->Company(), config->Product()) : nullptr;
}

bool IsStandaloneTitle(const QString& title)
{
    const CJOVApp* app = CJOVApp::Instance();
    return app != nullptr && app->IsStandaloneName(title);
}

}  // namespace

CJOVMainFrame::CJOVMainFrame(QWidget* parent) : QMainWindow(parent), tabs_(new TabGroupArea(this))
{
    connect(tabs_, &TabGroupArea::FrameActivated, this, [](QMdiSubWindow* frame) {
        auto* child = qobject_cast<CJOVChildFrame*>(frame);
        if (auto* form = child != nullptr ? qobject_cast<CJOVFormView*>(child->View()) : nullptr) {
            form->OnActivateView(true);
        }
    });
}

CJOVMainFrame::~CJOVMainFrame()
{
    // Frames that go with the window activate no form of it any more.
    tabs_->disconnect(this);
}

void CJOVMainFrame::SetSession(DriveSession* session)
{
    session_ = session;
    OnSessionChanged();
}

void CJOVMainFrame::AddFormFrame(QMdiSubWindow* frame, bool standalone)
{
    tabs_->AddFrame(frame, standalone ? tabs_->GroupCount() - 1 : 0);
}

void CJOVMainFrame::ActivateFormFrame(QMdiSubWindow* frame)
{
    const int group = tabs_->GroupOf(frame);
    if (group >= 0) {
        tabs_->Group(group)->setActiveSubWindow(frame);
    }
}

void CJOVMainFrame::SplitOffStandalone(QMdiSubWindow* frame)
{
    const QList<QMdiSubWindow*> first = tabs_->Group(0)->subWindowList(QMdiArea::CreationOrder);
    const QString firstTitle = first.isEmpty() ? QString() : first.first()->windowTitle();
    const int group = tabs_->NewGroup(Qt::Horizontal);
    tabs_->MoveFrame(frame, group);
    // A gain form needs more room than the others.
    tabs_->NarrowFirstGroup(firstTitle.contains(QStringLiteral("Gain")) ? 0.25 : 0.5);
}

void CJOVMainFrame::ArrangeTabGroups(bool standalone)
{
    QMdiArea* first = tabs_->Group(0);
    const QList<QMdiSubWindow*> frames = first->subWindowList(QMdiArea::CreationOrder);
    if (standalone) {
        if (tabs_->GroupCount() == 1 && frames.size() > 1) {
            if (QMdiSubWindow* active = first->activeSubWindow(); active != nullptr) {
                SplitOffStandalone(active);
            }
        }
        return;
    }
    QList<QMdiSubWindow*> standaloneFrames;
    for (QMdiSubWindow* frame : frames) {
        if (IsStandaloneTitle(frame->windowTitle())) {
            standaloneFrames.append(frame);
        }
    }
    if (standaloneFrames.isEmpty()) {
        return;
    }
    QMdiSubWindow* form = first->activeSubWindow();
    if (tabs_->GroupCount() == 1) {
        SplitOffStandalone(standaloneFrames.takeFirst());
    }
    for (QMdiSubWindow* frame : standaloneFrames) {
        tabs_->MoveFrame(frame, 1);
    }
    if (form != nullptr && tabs_->GroupOf(form) == 0) {
        first->setActiveSubWindow(form);
    }
}

void CJOVMainFrame::NewTabGroup(Qt::Orientation orientation)
{
    QMdiSubWindow* active = tabs_->ActiveFrame();
    const int from = tabs_->GroupOf(active);
    if (active == nullptr || tabs_->Group(from)->subWindowList().size() < 2) {
        return;
    }
    tabs_->MoveFrame(active, tabs_->NewGroup(orientation));
}

void CJOVMainFrame::MoveActiveFrame(int step)
{
    QMdiSubWindow* active = tabs_->ActiveFrame();
    const int to = tabs_->GroupOf(active) + step;
    if (active != nullptr && to >= 0 && to < tabs_->GroupCount()) {
        tabs_->MoveFrame(active, to);
    }
}

void CJOVMainFrame::CaptureDefaultLayout()
{
    defaultLayout_ = saveState();
}

void CJOVMainFrame::ResetWindowLayout()
{
    if (!defaultLayout_.isEmpty()) {
        restoreState(defaultLayout_);
    }
}

bool CJOVMainFrame::RestoreWindowLayout()
{
    const auto profile = LayoutProfile();
    if (profile == nullptr) {
        return false;
    }
    const QByteArray geometry = profile->value(kGeometryKey).toByteArray();
    const QByteArray state = profile->value(kStateKey).toByteArray();
    layoutRestored_ =
        !geometry.isEmpty() && !state.isEmpty() && restoreGeometry(geometry) && restoreState(state, kLayoutVersion);
    return layoutRestored_;
}

void CJOVMainFrame::SaveWindowLayout()
{
    if (const auto profile = LayoutProfile()) {
        profile->setValue(kGeometryKey, saveGeometry());
        profile->setValue(kStateKey, saveState(kLayoutVersion));
    }
}

void CJOVMainFrame::ShowFillingScreen()
{
    if (const QScreen* where = screen(); where != nullptr) {
        // A window restored maximised keeps its old normal place unless it is normal while placed.
        setWindowState(windowState() & ~Qt::WindowMaximized);
        const QRect available = where->availableGeometry();
        resize(available.size());
        move(available.topLeft());
    }
    showMaximized();
}

void CJOVMainFrame::RaiseFloatingPanes()
{
    for (QDockWidget* pane : findChildren<QDockWidget*>()) {
        if (!pane->isFloating() || !pane->isVisible())
            continue;
        // A pane made floating before the main window was shown was mapped before the window it
        // belongs to: a window manager (openbox) then lets the main window cover it at the next
        // click. Mapped again, now that the main window is, it stays in front of it.
        if (QWindow* own = pane->windowHandle(); own != nullptr && windowHandle() != nullptr)
            own->setTransientParent(windowHandle());
        pane->hide();
        pane->show();
        pane->raise();
    }
}

void CJOVMainFrame::closeEvent(QCloseEvent* event)
{
    // The polls stop only once the user let the program close: a cancelled exit keeps it
    // watching the drive.
    CJOVApp* app = CJOVApp::Instance();
    if (app != nullptr && !app->EndSessionForExit()) {
        event->ignore();
        return;
    }
    StopMonitoring();
    SaveWindowLayout();
    QMainWindow::closeEvent(event);
}

}  // namespace jov::mfcext::mvc
