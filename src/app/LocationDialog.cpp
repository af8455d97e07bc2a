/*
 * Builds the shared dialog and leaves the choosing to derived classes. A button click calls
 * OnChoose or OnDefault, and the override reports its result through SetSelected, which keeps the
 * value and the display in step.
 */
#include "app/LocationDialog.h"

#include "framework/ControlId.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace jov::setup::qor {

using jov::mfcext::mvc::SetControlId;

LocationDialog::LocationDialog(QWidget* parent, const QString& title, const QString& explanation)
    : QDialog(parent), shown_(new QLineEdit), default_(new QPushButton(tr("&Default")))
{
    setWindowTitle(title);
    auto* text = new QLabel(explanation);
    text->setWordWrap(true);
    text->setMinimumWidth(text->fontMetrics().averageCharWidth() * 72);
    SetControlId(text, IdExplanation);
    shown_->setReadOnly(true);
    shown_->setMinimumWidth(shown_->fontMetrics().averageCharWidth() * 60);
    SetControlId(shown_, IdShown);
    auto* choose = new QPushButton(tr("&Choose Location"));
    SetControlId(choose, IdChoose);
    SetControlId(default_, IdDefault);
    // The lambda makes the virtual call at click time, when the derived object exists; the hooks
    // are pure virtual and must not be called from this constructor.
    connect(choose, &QPushButton::clicked, this, [this] { OnChoose(); });
    connect(default_, &QPushButton::clicked, this, [this] { OnDefault(); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    SetControlId(buttons->button(QDialogButtonBox::Ok), 1);
    SetControlId(buttons->button(QDialogButtonBox::Cancel), 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* row = new QHBoxLayout;
    row->addWidget(choose);
    row->addWidget(default_);
    row->addStretch(1);
    // Installing the layout on the dialog gives the parentless widgets their owner.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(shown_);
    layout->addLayout(row);
    layout->addWidget(buttons);
}

// Cancel does not undo this, so Selected only counts as the user's choice after the dialog was
// accepted.
void LocationDialog::SetSelected(const QString& location)
{
    selected_ = location;
    shown_->setText(location);
}

}  // namespace jov::setup::qor
