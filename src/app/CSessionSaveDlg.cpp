/*
 * Builds a dialog of three tick boxes, a list of changed views and a notice line, and hands the
 * ticks back through the base class's setters. The constructor only lays out the controls and
 * leaves the boxes disabled. The first show event runs InitControls, which reads the base class's
 * flags, so these must be set before the dialog is shown. While it is open, ShowDriveState can
 * withdraw the store box, and a click on the keep box can carry over to it.
 */
#include "app/CSessionSaveDlg.h"

#include "framework/ControlId.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace jov::setup::qor {

using jov::mfcext::mvc::SetControlId;

CSessionSaveDlg::CSessionSaveDlg(QWidget* parent, bool connected)
    : CJOVSaveDlg(parent, connected), heading_(new QLabel(tr("Save Changes..."))), list_(new QListWidget),
      keep_(new QCheckBox(tr("&Keep Changes"))), save_(new QCheckBox(tr("Save &Project to File"))),
      store_(new QCheckBox(tr("&Store Changes to Drive NVM"))), driveNotice_(new QLabel)
{
    setWindowTitle(tr("Save Changes"));
    auto* icon = new QLabel;
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    SetControlId(icon, IdIcon);
    SetControlId(heading_, IdHeading);
    SetControlId(list_, IdChangedList);
    SetControlId(keep_, IdKeep);
    SetControlId(save_, IdSave);
    SetControlId(store_, IdStore);
    SetControlId(driveNotice_, IdDriveNotice);
    driveNotice_->setWordWrap(true);
    driveNotice_->hide();
    keep_->setEnabled(false);
    save_->setEnabled(false);
    store_->setEnabled(false);
    heading_->setWordWrap(true);

    auto* choices = new QGroupBox(tr("Would you like to:"));
    auto* choiceLayout = new QVBoxLayout(choices);
    choiceLayout->addWidget(keep_);
    choiceLayout->addWidget(save_);
    choiceLayout->addWidget(store_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    cancel_ = buttons->button(QDialogButtonBox::Cancel);
    SetControlId(ok_, IdOk);
    SetControlId(cancel_, IdCancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSessionSaveDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSessionSaveDlg::reject);
    // The clicked signal comes from user clicks, not from setChecked, so the calls in InitControls
    // do not reach OnKeepClicked.
    connect(keep_, &QCheckBox::clicked, this, &CSessionSaveDlg::OnKeepClicked);

    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(heading_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(list_);
    layout->addWidget(choices);
    layout->addWidget(driveNotice_);
    layout->addWidget(buttons);
    // The dialog is as large as what it shows: without the list it leaves no gap where the list was.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    list_->setMinimumHeight(list_->fontMetrics().height() * 6);
}

void CSessionSaveDlg::showEvent(QShowEvent* event)
{
    // A later show of the same dialog keeps the user's ticks instead of resetting them from the
    // flags.
    if (!initialised_) {
        InitControls();
    }
    CJOVSaveDlg::showEvent(event);
}

void CSessionSaveDlg::InitControls()
{
    initialised_ = true;
    // When keeping is blocked, or a project comes with a hidden list, the box ends up both clear
    // and disabled, so ReadKeepChoice then passes false.
    const bool keep = !KeepBlocked() && !(Project() && HideList());
    keep_->setChecked(keep);
    keep_->setEnabled(keep);

    save_->setChecked(Project() || SaveForced());
    save_->setEnabled(true);

    if (StoreFollowsKeep() && IsConnected() && !SaveForced()) {
        store_->setChecked(true);
        store_->setEnabled(false);
    } else {
        // A suggestion counts only if the box is offered: with a project but no connection,
        // offered is false and the box stays clear whatever StoreSuggested returns.
        const bool offered = Project() && IsConnected();
        store_->setChecked(offered && StoreSuggested());
        store_->setEnabled(offered);
    }

    list_->clear();
    list_->setVisible(!HideList());
    if (!HideList()) {
        list_->addItems(ChangedViews());
    }

    if (ChangesMade()) {
        heading_->setText(tr("Changes have been made to:"));
    } else {
        ok_->setToolTip(tr("Keep changes"));
    }
    keep_->setText(tr("&Keep changes"));
    cancel_->setToolTip(tr("Cancel and Go Back to the Window"));
}

void CSessionSaveDlg::ShowDriveState()
{
    // The text is built anew from the notices on each call, so repeated calls do not pile up the
    // lost-drive line.
    QStringList lines = SessionNotices();
    if (!IsConnected()) {
        store_->setChecked(false);
        store_->setEnabled(false);
        lines << tr("The drive is no longer connected: nothing can be stored in it.");
    }
    driveNotice_->setText(lines.join(QLatin1Char('\n')));
    driveNotice_->setVisible(!lines.isEmpty());
}

void CSessionSaveDlg::OnKeepClicked()
{
    if (StoreFollowsKeep()) {
        store_->setChecked(keep_->isChecked());
    }
}

void CSessionSaveDlg::ReadStoreChoice()
{
    // A disabled box still reports its tick, so a store choice fixed by InitControls is read as
    // true.
    SetStoreChoice(store_->isChecked());
}

void CSessionSaveDlg::ReadKeepChoice()
{
    SetKeepChoice(keep_->isChecked());
}

void CSessionSaveDlg::ReadSaveChoice()
{
    SetSaveChoice(save_->isChecked());
}

}  // namespace jov::setup::qor
