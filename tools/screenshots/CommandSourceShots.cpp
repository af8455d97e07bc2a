/*
 * Shows command-source panes without their forms: each pane goes into a titled host dialog, and
 * the dialog is handed to the save callback. The panes work on the session's working drive model,
 * so the transfer groups involved are loaded first and discarded at the end. Panes that edit a
 * drive configuration go through one helper, which fixes the order of their set-up; the message,
 * conflict and hard-stop panes are given no configuration and are put together one by one. Each
 * host dialog lives for a single picture.
 */
#include "CommandSourceShots.h"

#include "app/session/FormTransaction.h"
#include "framework/IFormSession.h"
#include "gui/driveconfig/commandsource/CommandSourcePanes.h"
#include "gui/driveconfig/homing/HomeHardStopPane.h"
#include "model/DriveModel.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QListWidget>
#include <QVBoxLayout>

#include <array>

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;
namespace groups = motion::drive::transfer;

// A dialog with the frame a pane sits in on its form: its caption over the pane.
class PaneHost : public QDialog {
public:
    PaneHost(QWidget* owner, const QString& caption) : QDialog(owner)
    {
        setWindowTitle(caption);
        auto* layout = new QVBoxLayout(this);
        frame_ = new QGroupBox(caption, this);
        new QVBoxLayout(frame_);
        layout->addWidget(frame_);
        resize(440, 400);
    }
    QWidget* Frame() const { return frame_; }
    // Adding the pane to the layout makes it a child of the frame, so the host deletes it when it
    // goes out of scope and the caller must not.
    void Hold(mfcext::mvc::CJOVSetupPane* pane) { frame_->layout()->addWidget(pane); }

private:
    QGroupBox* frame_;
};

}  // namespace

void RenderCommandSourcePanes(QWidget& owner, mfcext::mvc::IFormSession& forms, const ShotSaver& save)
{
    auto* transfers = forms.GetTransferSet();
    auto working = forms.GetDriveModel1();
    // Nothing has been loaded or changed yet, so leaving here needs no Discard; no picture is
    // saved.
    if (transfers == nullptr || working == nullptr)
        return;
    // The same list serves the loading below and the Discard at the end. A pane that edits another
    // group needs that group added here, or its change stays in the working copy.
    const std::array<int, 7> touched{groups::kDriveConfigurationGroup, groups::kFollowingSourceGroup,
                                     groups::kPWMSourceGroup,          groups::kStepAndDirSourceGroup,
                                     groups::kStartupOptionsGroup,     groups::kHomingGroup,
                                     groups::kRegistersGroup};
    for (int group : touched)
        transfers->EnsureTransfer(group);
    auto& drive = working->GetControl().driveConfiguration;

    // Both configurations are set before InitializePane so that the pane has them when it
    // initializes. OnDetached comes after the picture and while the pane still exists, since the
    // host deletes it on return.
    const auto source = [&](auto* pane, const char* caption, const QString& name, int configuration = 0) {
        PaneHost host(&owner, QString::fromLatin1(caption));
        pane->setParent(host.Frame());
        pane->SetDriveConfiguration(&drive);
        pane->SetCommandConfiguration(&drive.GetConfiguration(configuration));
        pane->InitializePane();
        host.Hold(pane);
        save(host, name);
        pane->OnDetached();
    };
    source(new CCSEncoderFollowingDialog(forms), "Encoder Following Setup", QStringLiteral("command-source-following"));
    source(new CCSStepAndDirectionDialog(forms), "Step && Direction Setup",
           QStringLiteral("command-source-step-and-direction"));
    source(new CCSPWMAndDirectionDialog(forms), "PWM && Direction Setup",
           QStringLiteral("command-source-pwm-and-direction"));
    // Interface input 2 is the command of configuration 1, input 3 the motor temperature.
    drive.GetConfiguration(1).SetSource(0, model::control::ControlSource(6, 1));
    // The second argument counts inputs from zero: 1 above is input 2, and 2 here is input 3. Both
    // assignments stand before the interface input panes are made, so the panes find those inputs
    // in use.
    drive.SetControlSource(2, model::control::ControlSource(6, 2));
    {
        auto* pane = new CCSInterfaceInputDialog(forms);
        pane->SetMode(CCSInterfaceInputDialog::kCommand0);
        source(pane, "Interface Input Setup", QStringLiteral("command-source-interface-input"));
    }
    {
        auto* pane = new CCSInterfaceInputDialog(forms);
        pane->SetMode(CCSInterfaceInputDialog::kPositionFeedback);
        source(pane, "Interface Input Setup", QStringLiteral("interface-input-position-feedback"));
    }
    {
        PaneHost host(&owner, QStringLiteral("Step && Direction Setup"));
        auto* message = new CCSMessageDialog(host.Frame());
        message->SetText(QStringLiteral("Step && Direction is not supported by the drive."));
        host.Hold(message);
        save(host, QStringLiteral("command-source-message"));
    }
    {
        PaneHost host(&owner, QStringLiteral("Encoder Following Setup"));
        auto* conflict = new CCSResourceConflictDialog(host.Frame());
        conflict->AddResource(QStringLiteral("Incremental Encoder 2"));
        conflict->AddResource(QStringLiteral("Step & Direction"));
        conflict->InitializePane();
        host.Hold(conflict);
        save(host, QStringLiteral("command-source-conflict"));
    }
    {
        PaneHost host(&owner, QStringLiteral("Hard Stop Homing"));
        auto* pane = new HomeHardStopPane(forms, host.Frame());
        pane->InitializePane();
        host.Hold(pane);
        pane->Criterion(HomeHardStopPane::IdSustainedCurrent)->click();
        save(host, QStringLiteral("home-hard-stop"));
    }
    // By now the hosts and their panes are destroyed, so no pane still points into the
    // configuration when the edits are dropped.
    mfcext::mvc::FormTransaction(forms).Discard(touched);
}

}  // namespace jov::setup::qor
