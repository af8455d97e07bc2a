#include "gui/tuning/GainSetView.h"

#include "app/controls/CJOVInfoPane.h"
#include "framework/ControlId.h"
#include "framework/IFormSession.h"
#include "gui/tuning/GainsSync.h"
#include "gui/tuning/LoopGainEditors.h"
#include "gui/tuning/LoopGainPages.h"
#include "gui/tuning/PositionStatus.h"
#include "gui/tuning/TuningForms.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QGridLayout>

namespace jov::setup::qor {

using mfcext::mvc::SetControlId;

GainSetView::GainSetView(int templateId, int number, const QString& title, mfcext::mvc::IFormSession* session,
                         QWidget* parent)
    : CJOVSetupView(templateId, 0, session, parent), number_(number), title_(title)
{
    setWindowTitle(title);
    // The placeholders lie in the view's own layout, where the panes take their places: the
    // velocity and position gains side by side, the position status under the velocity gains.
    auto* grid = new QGridLayout(this);
    grid->addWidget(MakeInfoPlaceholder(*this, IdInfo), 0, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(MakePaneGroup(*this, tr("Velocity Gains"), IdVelocityGroup, IdVelocityPlaceholder), 1, 0,
                    Qt::AlignTop);
    grid->addWidget(MakePaneGroup(*this, tr("Position Gains"), IdPositionGroup, IdPositionPlaceholder), 1, 1, 2, 1,
                    Qt::AlignTop);
    grid->addWidget(MakePaneGroup(*this, tr("Set Position"), IdStatusGroup, IdStatusPlaceholder), 2, 0, Qt::AlignTop);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(2, 1);
}

GainSetView::~GainSetView()
{
    // The sync works with the panes' editors: it ends before the panes go.
    sync_.reset();
}

void GainSetView::InitView()
{
    sync_.reset();
    if (QWidget* frame = TitleWindow(); frame != nullptr && frame != this)
        frame->setWindowTitle(title_);
    CreateInfoPane(*this, IdInfo);
    SetHelpTopic(840, 780);
    mfcext::mvc::IFormSession* session = GetFormSession();
    if (session == nullptr || session->GetDriveModel1() == nullptr)
        return;
    velocityPage_ = new VelocityLoopPage(CreateVelocityLoopEditor(*session, number_), this);
    PlaceOver(Control(IdVelocityPlaceholder), velocityPage_);
    AddOwnedPane(velocityPage_);
    positionPage_ = new PositionLoopPage(CreatePositionLoopEditor(*session, number_), this);
    PlaceOver(Control(IdPositionPlaceholder), positionPage_);
    AddOwnedPane(positionPage_);
    statusPage_ = new PositionStatusPage(new PositionStatusPageEditor(*session), this);
    PlaceOver(Control(IdStatusPlaceholder), statusPage_);
    AddOwnedPane(statusPage_);

    sync_ = std::make_unique<GainsSync>([this] { return SyncWithDrive(); }, [this](bool) { OnSynced(); });
    velocityPage_->setSync(sync_.get());
    positionPage_->setSync(sync_.get());
    statusPage_->setSync(sync_.get());
    sync_->SetConnection([session] { return session->IsConnected(); }, [this] { OnDriveLost(); });
    sync_->SetPendingCheck(
        [this] { return velocityPage_->editor().hasChangesToSend() || positionPage_->editor().hasChangesToSend(); });
    MarkModified(false);
    if (IsEditAllowed())
        sync_->Start();
}

VelocityLoopPage* GainSetView::velocityPage() const
{
    return velocityPage_;
}

PositionLoopPage* GainSetView::positionPage() const
{
    return positionPage_;
}

PositionStatusPage* GainSetView::statusPage() const
{
    return statusPage_;
}

void GainSetView::closeEvent(QCloseEvent* event)
{
    // A closed form is deleted later, but the program ends its session at once: the sync, which
    // works on the session's drive, ends now.
    if (sync_ != nullptr)
        sync_->Halt();
    CJOVSetupView::closeEvent(event);
}

void GainSetView::ApplyPanes()
{
    if (sync_ != nullptr)
        sync_->Finish();
    CJOVSetupView::ApplyPanes();
}

SyncOutcome GainSetView::SyncWithDrive()
{
    // A session whose drive went away has nothing to keep in step.
    if (!velocityPage_->editor().isAvailable())
        return SyncOutcome::Failed;
    const SyncOutcome position = positionPage_->syncWithDrive();
    const SyncOutcome synced = Combined(position, velocityPage_->syncWithDrive());
    // The status only reads: a drive that does not answer it fails no gains.
    statusPage_->GetEditor()->updateValues();
    return synced;
}

void GainSetView::OnDriveLost()
{
    velocityPage_->disableSliders();
    positionPage_->disableSliders();
    statusPage_->setEnabled(false);
}

void GainSetView::OnSynced()
{
    positionPage_->UpdateControls();
    velocityPage_->UpdateControls();
    // The preset is the user's: only the drive's own positions follow it.
    if (velocityPage_->editor().isAvailable())
        statusPage_->ShowPositions();
}

GainSet0View::GainSet0View(mfcext::mvc::IFormSession* session, QWidget* parent)
    : GainSetView(kTemplateId, 0, QStringLiteral("Gain Set 0"), session, parent)
{}

GainSet1View::GainSet1View(mfcext::mvc::IFormSession* session, QWidget* parent)
    : GainSetView(kTemplateId, 1, QStringLiteral("Gain Set 1"), session, parent)
{}

}  // namespace jov::setup::qor
