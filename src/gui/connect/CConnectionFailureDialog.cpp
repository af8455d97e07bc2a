#include "gui/connect/CConnectionFailureDialog.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace jov::setup::qor {

CConnectionFailureDialog::CConnectionFailureDialog(QWidget* parent)
    : QDialog(parent), confirm_(new QPushButton(this)), deny_(new QPushButton(this))
{
    setWindowTitle(tr("AutoCommutation Feedback "));
    confirm_->setObjectName(QStringLiteral("confirmTravel"));
    deny_->setObjectName(QStringLiteral("denyTravel"));
    confirm_->setDefault(true);
    for (QPushButton* button : {confirm_, deny_}) {
        button->setMinimumHeight(2 * button->sizeHint().height());
        button->setMinimumWidth(520);
    }
    connect(confirm_, &QPushButton::clicked, this, &QDialog::accept);
    connect(deny_, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(confirm_);
    layout->addWidget(deny_);
}

QString CConnectionFailureDialog::ConfirmText() const
{
    return linear_ ? tr("The motor traveled %1 %2 in each direction.").arg(distance_, 0, 'f', 2).arg(units_)
                   : tr("The motor rotated %1 revolutions in each direction.").arg(revolutions_, 0, 'f', 2);
}

QString CConnectionFailureDialog::DenyText() const
{
    return linear_ ? tr("The motor did not travel %1 %2 in each direction.  Edit the Motor Data.")
                         .arg(distance_, 0, 'f', 2)
                         .arg(units_)
                   : tr("The motor did not rotate %1 revolutions in each direction.  Edit the Motor Data.")
                         .arg(revolutions_, 0, 'f', 2);
}

void CConnectionFailureDialog::showEvent(QShowEvent* event)
{
    confirm_->setText(ConfirmText());
    deny_->setText(DenyText());
    QDialog::showEvent(event);
}

}  // namespace jov::setup::qor
