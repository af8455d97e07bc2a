/*
 * Lays three limit panes out next to each other in one dialog and applies them together. The
 * constructor builds the layout first, then initializes and updates each pane. Apply runs through
 * OnApply, which commits text still being typed, applies the panes in turn and gathers the names
 * of those that refuse; Close rejects the dialog without applying.
 */
#include "gui/driveconfig/limits/LimitsReviewDlg.h"

#include "framework/ControlId.h"
#include "framework/views/FormMessageBox.h"
#include "gui/driveconfig/limits/LimitPanes.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace jov::setup::qor {

namespace {

// The area of the dialog that holds one pane (the pane has its own titled frame).
QWidget* PaneArea(QWidget* parent, int id, mfcext::mvc::CJOVSetupPane* pane)
{
    auto* area = new QWidget(parent);
    mfcext::mvc::SetControlId(area, id);
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    // The panes are created without a parent; from here the area owns its pane, and Qt deletes it
    // along with the dialog.
    pane->setParent(area);
    layout->addWidget(pane);
    layout->addStretch(1);
    return area;
}

}  // namespace

LimitsReviewDlg::LimitsReviewDlg(mfcext::mvc::IFormSession& session, QWidget* parent)
    : QDialog(parent), position_(new PositionLimitsPane(session)), velocity_(new VelocityLimitsPane(session)),
      current_(new CurrentLimitsPane(session))
{
    setWindowTitle(QStringLiteral("Review Limits"));
    auto* layout = new QVBoxLayout(this);
    auto* panes = new QHBoxLayout;
    panes->addWidget(PaneArea(this, IdPositionArea, position_));
    panes->addWidget(PaneArea(this, IdVelocityArea, velocity_));
    panes->addWidget(PaneArea(this, IdCurrentArea, current_));
    layout->addLayout(panes);
    auto* buttons = new QDialogButtonBox(this);
    auto* apply = buttons->addButton(QStringLiteral("&Apply"), QDialogButtonBox::AcceptRole);
    mfcext::mvc::SetControlId(apply, IdApply);
    buttons->addButton(QDialogButtonBox::Close);
    // Only the click is connected, not the box's accepted signal, so one press applies once.
    connect(apply, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    for (mfcext::mvc::CJOVSetupPane* pane :
         std::initializer_list<mfcext::mvc::CJOVSetupPane*>{position_, velocity_, current_}) {
        pane->InitializePane();
        pane->UpdateControls();
    }
}

LimitsReviewDlg::~LimitsReviewDlg() = default;

void LimitsReviewDlg::OnApply()
{
    // A typed value still in its edit counts.
    for (mfcext::mvc::CJOVSetupPane* pane :
         std::initializer_list<mfcext::mvc::CJOVSetupPane*>{position_, velocity_, current_})
        pane->CommitFocusedEdit();
    QString failed;
    // Each pane has its own test, so a refusal does not skip the next one. If position and current
    // refuse, the text reads "Failed to Apply Position Current Limits.", the trailing spaces
    // joining the words.
    if (!position_->Apply())
        failed += QStringLiteral("Position ");
    if (!velocity_->Apply())
        failed += QStringLiteral("Velocity ");
    if (!current_->Apply())
        failed += QStringLiteral("Current ");
    if (!failed.isEmpty())
        mfcext::mvc::FormMessageBox(QStringLiteral("Failed to Apply ") + failed + QStringLiteral("Limits."),
                                    QMessageBox::Ok, QMessageBox::Critical);
    accept();
}

}  // namespace jov::setup::qor
