/*
 * Keeps a floating window of four motion pages in step with one session's drive objects.
 * SetSession and the session's own LetGoOfDriveObjects call both run LetGo first and TakeUp after
 * it, so the old pages stop before Build deletes them. The index in active_ names the one page
 * that is running, and PageChanged, showEvent and hideEvent move it, with -1 for none. Changes to
 * the units or the jog settings arrive through SettingsSubscriber and are queued to the panel's
 * thread before a page is touched.
 */
#include "gui/motion/MotionTabPanel.h"

#include "app/FormSession.h"
#include "app/frame/FloatingPanelPlace.h"
#include "app/session/CUserUnitsTranslation.h"
#include "framework/BackgroundWork.h"
#include "gui/motion/ExecutionStatusPane.h"
#include "gui/motion/JogExecPane.h"
#include "gui/motion/MotionCommanders.h"
#include "gui/motion/MotionExecPanes.h"
#include "gui/motion/MotionPages.h"
#include "gui/motion/PvtExecPane.h"
#include "model/DriveModel.h"
#include "transfer/ITransferSubscriber.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QCloseEvent>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace jov::setup::qor::indexing {

// Sorts transfer notices by group number. Every group but the jogging one is taken for the units,
// which holds because TakeUp subscribes to just these two; a third group would need its own branch
// here.
class CMotionTabPanel::SettingsSubscriber : public motion::drive::transfer::ITransferSubscriber {
public:
    explicit SettingsSubscriber(CMotionTabPanel& panel) : panel_(panel) {}
    bool OnTransferChanged(int /*groupId*/) override { return true; }
    bool OnTransferredToCache(int groupId) override
    {
        return groupId == motion::drive::transfer::kJoggingGroup ? panel_.OnJogSettingsChanged()
                                                                 : panel_.OnUnitsStored();
    }
    bool OnTransferredFromCache(int groupId) override
    {
        // Units read out of the cache need nothing here and count as handled; the jog settings
        // alone make the page show them again.
        return groupId != motion::drive::transfer::kJoggingGroup || panel_.OnJogSettingsChanged();
    }

private:
    CMotionTabPanel& panel_;
};

CMotionTabPanel::CMotionTabPanel(QWidget* parent)
    : QWidget(parent, Qt::Tool), settingsSubscriber_(std::make_unique<SettingsSubscriber>(*this)), tabs_(new QTabWidget)
{
    setWindowTitle(QStringLiteral("Motion Panel"));
    // The help pane following the focus and F1 (the main window's, which reaches a tool window of
    // it) find the panel's topic here.
    setProperty("helpTopic", kHelpTopic);
    (new QVBoxLayout(this))->addWidget(tabs_);
    connect(tabs_, &QTabWidget::currentChanged, this, &CMotionTabPanel::PageChanged);
    // Pages exist from the start, even without a session, because the pane accessors and SetUnits
    // use the page pointers without a null check.
    Build(nullptr);
}

CMotionTabPanel::~CMotionTabPanel()
{
    // Qt deletes the pages as child widgets only after this class's members are gone, so they must
    // give up the commanders here, while those still exist.
    LetGo();
}

void CMotionTabPanel::GiveCommanders(MotionCommanders* commanders)
{
    for (int page = 0; page < PageCount; ++page)
        PageAt(page)->SetCommanders(commanders);
}

QORPropertyPage* CMotionTabPanel::PageAt(int page) const
{
    switch (page) {
        case IndexPage: return index_;
        case DynamicPage: return dynamic_;
        case JogPage: return jog_;
        case PvtPage: return pvt_;
        default: return nullptr;
    }
}

CIndexExecPane* CMotionTabPanel::IndexPane() const
{
    return index_->Pane();
}

CDynOpExecPane* CMotionTabPanel::DynamicPane() const
{
    return dynamic_->Pane();
}

CJogExecPane* CMotionTabPanel::JogPane() const
{
    return jog_->Pane();
}

CPVTExecPane* CMotionTabPanel::PvtPane() const
{
    return pvt_->Pane();
}

CExecutionStatusPane* CMotionTabPanel::StatusPane(int page) const
{
    const QORPropertyPage* shown = PageAt(page);
    return shown != nullptr ? shown->StatusPane() : nullptr;
}

void CMotionTabPanel::Build(FormSession* session)
{
    // Removing and adding tabs moves the current index. Unblocked, that would run PageChanged
    // while some page pointers still name deleted pages.
    const QSignalBlocker block(tabs_);
    const int shown = tabs_->currentIndex();
    while (tabs_->count() > 0) {
        QWidget* page = tabs_->widget(0);
        // removeTab only takes the page out of the tab widget and does not delete it, hence the
        // delete that follows.
        tabs_->removeTab(0);
        delete page;
    }
    // The status panes ask the panel's source as it stands when they ask.
    const auto engineReady = [this] { return engineReady_ && engineReady_(); };
    index_ = new MotionIndexPage(session, engineReady);
    dynamic_ = new MotionDynamicPage(session, engineReady);
    jog_ = new MotionJogPage(session, engineReady);
    pvt_ = new MotionPVTPage(engineReady);
    const char* captions[PageCount] = {"Index", "Dynamic", "Jog", "PVT"};
    for (int page = 0; page < PageCount; ++page) {
        QORPropertyPage* made = PageAt(page);
        connect(made, &QORPropertyPage::RefreshRequested, this, &CMotionTabPanel::RefreshPages);
        tabs_->addTab(made, tr(captions[page]));
        made->SetSession(session);
    }
    tabs_->setCurrentIndex(shown >= 0 ? shown : 0);
    // None of the new pages has been activated. An old index left here would make PageChanged
    // return early on a visible panel and leave the new page idle.
    active_ = -1;
}

void CMotionTabPanel::SetSession(FormSession* session)
{
    LetGo();
    session_ = session;
    // An idle callback still waiting from LetGoOfDriveObjects finds the flag cleared and does
    // nothing, so the pages are not built a second time.
    awaitingObjects_ = false;
    TakeUp(session_);
}

void CMotionTabPanel::LetGo()
{
    // The pages let go of the commanders (their polls stopped) before the commanders go; their
    // queue sends the halts still waiting first.
    Activate(active_, false);
    GiveCommanders(nullptr);
    motion::drive::transfer::TransferSet::UnsubscribeEverywhere(settingsSubscriber_.get());
    mfcext::mvc::DriveObjectsHolders::Remove(*this);
    commanders_.reset();
}

// The order matters: pages first, then commanders, then unit names, and the shown page is
// activated last, when it has all it works with. A hidden panel activates nothing here; showEvent
// does it later.
void CMotionTabPanel::TakeUp(FormSession* session)
{
    if (session != nullptr) {
        if (motion::drive::transfer::TransferSet* transfers = session->GetTransferSet()) {
            const int groups[] = {motion::drive::transfer::kWorkingUnitsGroup, motion::drive::transfer::kJoggingGroup};
            transfers->Subscribe(settingsSubscriber_.get(), std::span<const int>(groups));
        }
        mfcext::mvc::DriveObjectsHolders::Add(session->Session(), *this);
    }
    Build(session);
    commanders_ = session != nullptr ? std::make_unique<MotionCommanders>(session->Session()) : nullptr;
    GiveCommanders(commanders_.get());
    if (session != nullptr)
        TakeUnits();
    if (isVisible())
        PageChanged(tabs_->currentIndex());
}

void CMotionTabPanel::LetGoOfDriveObjects(mfcext::mvc::DriveSession& /*session*/)
{
    // LetGo also takes the panel off the session's holders. session_ itself is kept, so the idle
    // callback can take the same session up and register again.
    LetGo();
    TakeUp(nullptr);
    awaitingObjects_ = true;
    mfcext::mvc::BackgroundWork::WhenIdle(this, [this] {
        // Two releases before the drive is idle leave two callbacks waiting; the first clears the
        // flag and rebuilds, the second finds it false.
        if (std::exchange(awaitingObjects_, false))  // else the session was given again meanwhile
            TakeUp(session_);
    });
}

void CMotionTabPanel::SetUnits(const QString& position, const QString& velocity)
{
    for (const int page : {DynamicPage, IndexPage, JogPage, PvtPage})
        PageAt(page)->SetUnits(position, velocity);
}

void CMotionTabPanel::SetEngineReadySource(std::function<bool()> engineReady)
{
    engineReady_ = std::move(engineReady);
}

// Without a session or a translation the pages keep the unit names they have.
bool CMotionTabPanel::TakeUnits()
{
    if (session_ == nullptr)
        return false;
    std::shared_ptr<CUserUnitsTranslation> units = GetUserUnitsTranslation(&session_->Session());
    if (units == nullptr)
        return false;
    SetUnits(QString::fromStdString(units->getPositionUnits()), QString::fromStdString(units->getVelocityUnits()));
    return true;
}

bool CMotionTabPanel::OnUnitsStored()
{
    auto model = session_ != nullptr ? session_->GetDriveModel0() : nullptr;
    if (model == nullptr || model->GetApplication().workingUnits.GetWorkingUnits() == nullptr)
        return false;
    // Told with the transfer set's lock held, perhaps on another thread: the pages read the drive
    // (and wait for their polls) once the store is over, on this thread.
    QMetaObject::invokeMethod(
        this,
        [this] {
            RefreshPages();
            TakeUnits();
        },
        Qt::QueuedConnection);
    return true;
}

bool CMotionTabPanel::OnJogSettingsChanged()
{
    // Told as the units are; the pane reads the model on this thread.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The page pointer is read when the queued call runs, not when it is posted, because
            // Build may have replaced the page in between.
            if (jog_ != nullptr)
                jog_->Pane()->Refresh();
        },
        Qt::QueuedConnection);
    return true;
}

void CMotionTabPanel::RefreshPages()
{
    // With the panel hidden active_ is -1, PageAt gives null and nothing is read.
    if (QORPropertyPage* page = PageAt(active_))
        page->Refresh();
}

void CMotionTabPanel::Toggle()
{
    if (isVisible()) {
        close();
        return;
    }
    if (!placed_) {
        // The size is settled first because the placement is worked out from size().
        adjustSize();
        setGeometry(FloatingPanelRect(parentWidget(), size()));
        placed_ = true;
    }
    show();
    raise();
    activateWindow();
}

void CMotionTabPanel::Activate(int page, bool on)
{
    if (QORPropertyPage* shown = PageAt(page))
        shown->SetActive(on);
}

void CMotionTabPanel::PageChanged(int page)
{
    // showEvent and TakeUp pass the current tab whether or not it changed, so a page already
    // running is left alone. Going from tab 0 to tab 2 on a visible panel switches page 0 off,
    // then page 2 on.
    if (active_ == page && isVisible())
        return;
    Activate(active_, false);
    active_ = isVisible() ? page : -1;
    Activate(active_, true);
}

void CMotionTabPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // While the session's drive objects are away its units are not asked for; TakeUp fetches them
    // when the new objects are taken up.
    if (!awaitingObjects_)
        TakeUnits();
    PageChanged(tabs_->currentIndex());
}

void CMotionTabPanel::hideEvent(QHideEvent* event)
{
    // A hidden panel runs nothing: what the page shown runs halts.
    Activate(active_, false);
    // Cleared so that the next showEvent activates the page again, even when the tab is the same.
    active_ = -1;
    QWidget::hideEvent(event);
}

void CMotionTabPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QScreen* shownOn = screen();
    if (!isVisible() || shownOn == nullptr)
        return;
    const QRect available = shownOn->availableGeometry();
    const QRect frame = frameGeometry();
    // With the frame's bottom at 1100, the screen's at 1080 and y at 200, the panel moves to 180.
    // It stops at the top of the available area, so a panel taller than the screen keeps its title
    // bar in reach.
    if (frame.bottom() > available.bottom())
        move(x(), std::max(available.top(), y() - (frame.bottom() - available.bottom())));
}

void CMotionTabPanel::closeEvent(QCloseEvent* event)
{
    // The close is refused and turned into a hide, which brings hideEvent to halt the page; the
    // panel and its pages live on for the next Toggle.
    event->ignore();
    hide();
}

}  // namespace jov::setup::qor::indexing
