/*
 * Builds the motion panel's four pages, each an execution pane stacked over a status pane, and
 * hands calls on the page down to them. SetActive is the shared entry for showing and leaving a
 * page: it runs the page's own Activate first, then starts or stops the status pane's monitoring.
 * A session goes to the status pane on all four pages, but only the index and jog pages also
 * enable their execution pane by its access. Units, where a page takes them, commanders and
 * refreshes go straight to the execution pane.
 */
#include "gui/motion/MotionPages.h"

#include "app/FormSession.h"
#include "gui/motion/ExecutionStatusPane.h"
#include "gui/motion/JogExecPane.h"
#include "gui/motion/MotionExecPanes.h"
#include "gui/motion/PvtExecPane.h"

#include <QVBoxLayout>

namespace jov::setup::qor::indexing {

// ---- QORPropertyPage ----------------------------------------------------------------------------

QORPropertyPage::QORPropertyPage(QWidget* pane, std::function<bool()> engineReady) : status_(new CExecutionStatusPane)
{
    // Adding both panes to the layout makes the page their Qt parent, which deletes them with it.
    // Only the execution pane has a stretch factor, so it takes the spare height.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pane, 1);
    layout->addWidget(status_);
    status_->SetEngineReadySource(std::move(engineReady));
    // The page does not refresh itself here; it passes the signal on for a listener to act on.
    connect(status_, &CExecutionStatusPane::RefreshPage, this, &QORPropertyPage::RefreshRequested);
}

bool QORPropertyPage::Editable(const FormSession* session)
{
    // A missing session and any access other than ReadWrite both give false.
    return session != nullptr && session->GetAccessState() == mfcext::mvc::IFormSession::ReadWrite;
}

void QORPropertyPage::GiveStatusSession(FormSession* session)
{
    status_->SetSession(session != nullptr ? &session->Session() : nullptr);
}

void QORPropertyPage::SetActive(bool on)
{
    Activate(on);
    if (on)
        status_->Monitor(true);
    else
        status_->StopMonitoring();
}

// ---- MotionIndexPage ----------------------------------------------------------------------------

MotionIndexPage::MotionIndexPage(FormSession* session, std::function<bool()> engineReady)
    : MotionIndexPage(new CIndexExecPane(session), std::move(engineReady))
{}

// The public constructor delegates here so that the one new pane can go both to the base, which
// lays it out, and to pane_. The base is built first, so pane_ is not yet set while its
// constructor runs.
MotionIndexPage::MotionIndexPage(CIndexExecPane* pane, std::function<bool()> engineReady)
    : QORPropertyPage(pane, std::move(engineReady)), pane_(pane)
{}

void MotionIndexPage::SetSession(FormSession* session)
{
    GiveStatusSession(session);
    // With a null session the whole pane is disabled, as Editable gives false for it.
    pane_->SetEnabled(Editable(session));
}

void MotionIndexPage::SetUnits(const QString& position, const QString& velocity)
{
    pane_->SetUnits(position, velocity);
}

void MotionIndexPage::Refresh()
{
    pane_->Poll();
}

void MotionIndexPage::SetCommanders(MotionCommanders* commanders)
{
    pane_->SetCommanders(commanders);
}

void MotionIndexPage::Activate(bool on)
{
    // The list of indexes as the drive's programs stand now.
    if (on)
        pane_->Refresh();
    // Comes after the list is refreshed, so that the poll it starts works on the current indexes;
    // leaving the page does not read the list.
    pane_->Activate(on);
}

// ---- MotionDynamicPage --------------------------------------------------------------------------

MotionDynamicPage::MotionDynamicPage(FormSession* session, std::function<bool()> engineReady)
    : MotionDynamicPage(new CDynOpExecPane(session), std::move(engineReady))
{}

MotionDynamicPage::MotionDynamicPage(CDynOpExecPane* pane, std::function<bool()> engineReady)
    : QORPropertyPage(pane, std::move(engineReady)), pane_(pane)
{}

void MotionDynamicPage::SetSession(FormSession* session)
{
    GiveStatusSession(session);
}

void MotionDynamicPage::SetUnits(const QString& position, const QString& velocity)
{
    pane_->SetUnits(position, velocity);
}

void MotionDynamicPage::Refresh()
{
    pane_->Poll();
}

void MotionDynamicPage::SetCommanders(MotionCommanders* commanders)
{
    pane_->SetCommanders(commanders);
}

void MotionDynamicPage::Activate(bool on)
{
    pane_->Activate(on);
}

// ---- MotionJogPage ------------------------------------------------------------------------------

MotionJogPage::MotionJogPage(FormSession* session, std::function<bool()> engineReady)
    : MotionJogPage(new CJogExecPane(session), std::move(engineReady))
{}

MotionJogPage::MotionJogPage(CJogExecPane* pane, std::function<bool()> engineReady)
    : QORPropertyPage(pane, std::move(engineReady)), pane_(pane)
{}

void MotionJogPage::SetSession(FormSession* session)
{
    GiveStatusSession(session);
    pane_->SetEnabled(Editable(session));
}

void MotionJogPage::SetUnits(const QString& position, const QString& velocity)
{
    pane_->SetUnits(position, velocity);
}

void MotionJogPage::Refresh()
{
    pane_->Poll();
}

void MotionJogPage::SetCommanders(MotionCommanders* commanders)
{
    pane_->SetCommanders(commanders);
}

void MotionJogPage::Activate(bool on)
{
    pane_->Activate(on);
}

// ---- MotionPVTPage ------------------------------------------------------------------------------

MotionPVTPage::MotionPVTPage(std::function<bool()> engineReady)
    : MotionPVTPage(new CPVTExecPane, std::move(engineReady))
{}

MotionPVTPage::MotionPVTPage(CPVTExecPane* pane, std::function<bool()> engineReady)
    : QORPropertyPage(pane, std::move(engineReady)), pane_(pane)
{}

void MotionPVTPage::SetSession(FormSession* session)
{
    // The PVT pane was made without a session, so the session goes to the status pane alone.
    GiveStatusSession(session);
}

void MotionPVTPage::Refresh()
{
    pane_->Poll();
}

void MotionPVTPage::SetCommanders(MotionCommanders* commanders)
{
    pane_->SetCommanders(commanders);
}

void MotionPVTPage::Activate(bool on)
{
    pane_->Activate(on);
}

}  // namespace jov::setup::qor::indexing
