/*
 * Shows the current-loop gains and, for an induction motor, the flux-loop gains, and keeps them in
 * step with the drive through a GainsSync. The constructor only lays out placeholders; InitView
 * builds the pages over them, wires the sync to them and starts it if editing is allowed. A timed
 * sync runs SyncWithDrive on a worker thread, then OnSynced refreshes the pages, and OnDriveLost
 * switches the sliders off when the connection is gone. The sync uses the page editors, so it has
 * to end before they do.
 */
#include "gui/tuning/CurrentLoopView.h"

#include "app/controls/CJOVInfoPane.h"
#include "framework/ControlId.h"
#include "framework/IFormSession.h"
#include "gui/tuning/GainsSync.h"
#include "gui/tuning/LoopGainEditors.h"
#include "gui/tuning/LoopGainPages.h"
#include "gui/tuning/TuningForms.h"
#include "model/DriveModel.h"
#include "model/electrical/Motor.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace jov::setup::qor {

namespace {

constexpr int kInductionMotor = 5;

}  // namespace

CurrentLoopView::CurrentLoopView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : CJOVSetupView(kTemplateId, 0, session, parent)
{
    setWindowTitle(QStringLiteral("Current Loop Gains"));
    // The placeholders lie in the view's own layout, where the panes take their places.
    auto* column = new QVBoxLayout(this);
    column->addWidget(MakeInfoPlaceholder(*this, IdInfo), 0, Qt::AlignLeft);
    column->addWidget(MakePaneGroup(*this, tr("Current Loop"), IdCurrentGroup, IdCurrentPlaceholder), 0, Qt::AlignLeft);
    fluxGroup_ = MakePaneGroup(*this, tr("Flux Loop"), IdFluxGroup, IdFluxPlaceholder);
    column->addWidget(fluxGroup_, 0, Qt::AlignLeft);
    column->addStretch(1);
}

CurrentLoopView::~CurrentLoopView()
{
    // The sync works with the panes' editors: it ends before the panes go.
    sync_.reset();
}

void CurrentLoopView::InitView()
{
    // Ends a sync left from an earlier call, worker thread included, before new pages take the
    // place of those it works with.
    sync_.reset();
    SetHelpTopic(770, 780);
    if (QWidget* frame = TitleWindow(); frame != nullptr && frame != this)
        frame->setWindowTitle(QStringLiteral("Current Loop Gains"));
    CreateInfoPane(*this, IdInfo);
    mfcext::mvc::IFormSession* session = GetFormSession();
    if (session == nullptr || session->GetDriveModel1() == nullptr) {
        fluxGroup_->hide();
        return;
    }
    const bool induction = session->GetDriveModel1()->GetElectrical().GetMotor().GetMotorType() == kInductionMotor;
    currentPage_ = new CurrentLoopPage(CreateCurrentLoopEditor(*session), this);
    PlaceOver(Control(IdCurrentPlaceholder), currentPage_);
    AddOwnedPane(currentPage_);
    if (induction) {
        fluxPage_ = new FluxLoopPage(CreateFluxLoopEditor(*session), this);
        PlaceOver(Control(IdFluxPlaceholder), fluxPage_);
        AddOwnedPane(fluxPage_);
    } else {
        fluxGroup_->hide();
    }
    // The flag for success is dropped because GainsSync shows the failure message itself.
    sync_ = std::make_unique<GainsSync>([this] { return SyncWithDrive(); }, [this](bool) { OnSynced(); });
    currentPage_->setSync(sync_.get());
    if (fluxPage_ != nullptr)
        fluxPage_->setSync(sync_.get());
    sync_->SetConnection([session] { return session->IsConnected(); }, [this] { OnDriveLost(); });
    // Halt asks this when the form closes: with a gain still unsent and the drive connected,
    // SyncWithDrive runs once more.
    sync_->SetPendingCheck([this] {
        return currentPage_->editor().hasChangesToSend() ||
               (fluxPage_ != nullptr && fluxPage_->editor().hasChangesToSend());
    });
    MarkModified(false);
    if (IsEditAllowed())
        sync_->Start();
}

CurrentLoopPage* CurrentLoopView::currentPage() const
{
    return currentPage_;
}

FluxLoopPage* CurrentLoopView::fluxPage() const
{
    return fluxPage_;
}

void CurrentLoopView::closeEvent(QCloseEvent* event)
{
    // A closed form is deleted later, but the program ends its session at once: the sync, which
    // works on the session's drive, ends now.
    if (sync_ != nullptr)
        sync_->Halt();
    CJOVSetupView::closeEvent(event);
}

void CurrentLoopView::ApplyPanes()
{
    // Waits for a running sync and lands it, with the changes deferred behind it, so that the base
    // class applies the panes with no worker still using the editors.
    if (sync_ != nullptr)
        sync_->Finish();
    CJOVSetupView::ApplyPanes();
}

SyncOutcome CurrentLoopView::SyncWithDrive()
{
    // The flux loop is synced even if the current loop failed. In Combined a failure outweighs the
    // rest: Reached with Failed gives Failed, Reached with NothingSent gives Reached.
    const SyncOutcome current = currentPage_->syncWithDrive();
    return fluxPage_ != nullptr ? Combined(current, fluxPage_->syncWithDrive()) : current;
}

void CurrentLoopView::OnDriveLost()
{
    currentPage_->disableSliders();
    if (fluxPage_ != nullptr)
        fluxPage_->disableSliders();
}

void CurrentLoopView::OnSynced()
{
    // Runs after a failed sync as well.
    currentPage_->UpdateControls();
    if (fluxPage_ != nullptr)
        fluxPage_->UpdateControls();
}

}  // namespace jov::setup::qor
