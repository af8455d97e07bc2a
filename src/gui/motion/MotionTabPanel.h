#pragma once

#include "app/session/DriveSession.h"

#include <QWidget>

#include <functional>
#include <memory>

class QTabWidget;

namespace jov::setup::qor {
class FormSession;
}

namespace jov::setup::qor::indexing {

class CDynOpExecPane;
class CExecutionStatusPane;
class CIndexExecPane;
class CJogExecPane;
class CPVTExecPane;
class MotionCommanders;
class MotionDynamicPage;
class MotionIndexPage;
class MotionJogPage;
class MotionPVTPage;
class QORPropertyPage;

// The "Motion Panel": a window of four pages that move the motor with the drive's motion engine,
// "Index" (a stored index), "Dynamic" (a move defined on the spot), "Jog" and "PVT" (a PVT file),
// each an execution pane above a status pane. Only the page shown polls the drive. Leaving a page,
// hiding the panel or closing it (which only hides it) halts what that page runs. The pages show
// the user's units, and take them again whenever the user's units of the session are stored.
//
// The pages and their commanders work on the session's drive objects. When the session lets go of
// them (a connect, an upload, a restore) the panel is told first: what runs halts, the polls end,
// the commanders go and the pages stand on no session; once no long operation has the drive any
// more they are made again on the session's new objects.
class CMotionTabPanel : public QWidget, private mfcext::mvc::IDriveObjectsHolder {
    Q_OBJECT
public:
    enum Page : int { IndexPage = 0, DynamicPage, JogPage, PvtPage, PageCount };

    explicit CMotionTabPanel(QWidget* parent = nullptr);
    ~CMotionTabPanel() override;

    // The session the pages command (null: none); the pages are made again for it.
    void SetSession(FormSession* session);
    FormSession* Session() const { return session_; }
    // The user's units for the index, dynamic and jog pages.
    void SetUnits(const QString& position, const QString& velocity);
    // Where the status panes read the main window's motion-engine-ready indication.
    void SetEngineReadySource(std::function<bool()> engineReady);
    // The panel's help topic ("motionpanel.htm"), named on the panel as the "helpTopic" property.
    static constexpr int kHelpTopic = 799;
    // The active page reads the drive again.
    void RefreshPages();
    // Shows the panel, or hides it when it is shown (the program's motion-panel command).
    void Toggle();

    QTabWidget* Tabs() const { return tabs_; }
    // The page (null outside 0 to 3).
    QORPropertyPage* PageAt(int page) const;
    CIndexExecPane* IndexPane() const;
    CDynOpExecPane* DynamicPane() const;
    CJogExecPane* JogPane() const;
    CPVTExecPane* PvtPane() const;
    CExecutionStatusPane* StatusPane(int page) const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // A page that grows the panel (the index page shows the chosen index's box) keeps it on its
    // screen: the panel moves up as far as it grew past the screen's bottom.
    void resizeEvent(QResizeEvent* event) override;

private:
    class SettingsSubscriber;

    // The pages made again, on the session (null: on none).
    void Build(FormSession* session);
    // What runs halts and the pages and commanders let go of the session's drive objects.
    void LetGo();
    // The pages made on the session and, with one, its commanders.
    void TakeUp(FormSession* session);
    // The pages take the session's new objects up once no long operation has the drive.
    void LetGoOfDriveObjects(mfcext::mvc::DriveSession& session) override;
    // The user's units were stored: the pages take their names. False without working units.
    bool OnUnitsStored();
    // The drive's jog settings changed (a form applied them, or they were read again): the jog
    // page shows them.
    bool OnJogSettingsChanged();
    void GiveCommanders(MotionCommanders* commanders);
    // The session's unit names to the pages; false without the user's units.
    bool TakeUnits();
    void Activate(int page, bool on);
    void PageChanged(int page);

    FormSession* session_ = nullptr;
    std::function<bool()> engineReady_;
    std::unique_ptr<MotionCommanders> commanders_;
    // Hears the user's units (group 57) and the jog settings of the session's drive.
    std::unique_ptr<SettingsSubscriber> settingsSubscriber_;
    QTabWidget* tabs_;
    MotionIndexPage* index_ = nullptr;
    MotionDynamicPage* dynamic_ = nullptr;
    MotionJogPage* jog_ = nullptr;
    MotionPVTPage* pvt_ = nullptr;
    int active_ = -1;
    // The session let go of its drive objects and the pages have not taken its new ones yet.
    bool awaitingObjects_ = false;
    // Placed beside the main window when first shown; afterwards it opens where it was left.
    bool placed_ = false;
};

}  // namespace jov::setup::qor::indexing
