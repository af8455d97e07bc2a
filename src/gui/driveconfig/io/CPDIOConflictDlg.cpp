/*
 * Lists the digital points whose functions clash with the signals a device uses, and clears those
 * functions on the drive if the user agrees. Update has to be called first: it stores the session
 * and device, collects the clashing points from the working model and fills the list, and until
 * then Ok is disabled. The points are plain pointers into the model's device set, so that set must
 * stay in place while the dialog is open. Accepting empties their function lists, writes the group
 * and puts the lists back if the write fails.
 */
#include "gui/driveconfig/io/CPDIOConflictDlg.h"

#include "app/frame/EventCategories.h"
#include "app/session/FormTransaction.h"
#include "framework/ControlId.h"
#include "framework/IFormSession.h"
#include "framework/views/FormMessageBox.h"
#include "gui/driveconfig/io/PinFunctionLists.h"
#include "model/DriveModel.h"
#include "model/devices/SimpleDevices.h"
#include "transfer/TransferGroups.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;
using model::digital::SignalKind::DigitalInput;
using model::digital::SignalKind::DigitalOutput;

QString FunctionName(const EventCategories::EventInfo* info)
{
    // Covers both an unknown number and an entry without a name, so the list never shows a blank
    // function.
    return info != nullptr && info->name != nullptr ? QString::fromUtf8(info->name) : QStringLiteral("Unknown");
}

}  // namespace

CPDIOConflictDlg::CPDIOConflictDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Digital I/O Conflicts"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    auto* text = new QLabel(QStringLiteral("Conflicts with existing Digital I/O function assignments have been "
                                           "detected."),
                            this);
    text->setWordWrap(true);
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(text, 1);
    layout->addLayout(top);
    list_ = new QTreeWidget(this);
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels({QStringLiteral("Point"), QStringLiteral("Functions")});
    list_->header()->setStretchLastSection(true);
    list_->setColumnWidth(0, 60);
    list_->setMinimumWidth(320);
    layout->addWidget(list_, 1);
    layout->addWidget(new QLabel(QStringLiteral("Should QOR over-ride these assignments?"), this));
    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    // accept is virtual, so this connection runs the override below, which writes to the drive
    // before it closes the dialog.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    mfcext::mvc::SetControlId(ok_, IdOk);
    mfcext::mvc::SetControlId(text, IdText);
    mfcext::mvc::SetControlId(icon, IdIcon);
    mfcext::mvc::SetControlId(list_, IdList);
    // There is nothing to apply until Update supplies a session and a device.
    ok_->setEnabled(false);
}

void CPDIOConflictDlg::Update(mfcext::mvc::IFormSession* session, model::Device* device)
{
    session_ = session;
    device_ = device;
    // Must precede FillList, which draws only what is collected here.
    CollectConflicts();
    FillList();
}

void CPDIOConflictDlg::CollectConflicts()
{
    // Cleared before the early return, so an update without a session or device leaves an empty
    // list and not the points of the previous one.
    points_.clear();
    const auto working = session_ != nullptr ? session_->GetDriveModel1() : nullptr;
    // Depends on the model and the device being there, not on whether conflicts were found.
    ok_->setEnabled(working != nullptr && device_ != nullptr);
    if (working == nullptr || device_ == nullptr)
        return;
    std::vector<const model::digital::ControlSignal*> used;
    device_->CollectUsedSignals(used);
    const model::DeviceSet& devices = working->GetElectrical().GetDeviceSet();
    for (const model::digital::ControlSignal* signal : used) {
        std::vector<const model::digital::ControlSignal*> bound;
        devices.CollectConflicts(device_, *signal, bound);
        for (const model::digital::ControlSignal* other : bound) {
            // Only digital inputs and outputs have a point whose functions can be cleared; other
            // kinds of signal are passed over.
            if (other->GetKind() != DigitalInput && other->GetKind() != DigitalOutput)
                continue;
            auto* point =
                dynamic_cast<model::Device_PDIO*>(devices.FindDeviceBySignal(other, model::DeviceSet::kDriveLevel));
            // One point can clash through several signals but must be kept once. Listed twice, it
            // would be saved twice in accept, the second time with its lists already cleared, and
            // restoring in order would end with the empty lists.
            if (point != nullptr && std::find(points_.begin(), points_.end(), point) == points_.end())
                points_.push_back(point);
        }
    }
}

void CPDIOConflictDlg::FillList()
{
    list_->clear();
    for (const model::Device_PDIO* point : points_) {
        const bool input = point->GetType() == model::DeviceType::DigitalInput;
        // The key signal gives the point its number: signal number 2 is shown as 3. A point
        // without one is shown as 0, which no counted point has.
        const auto* key = point->GetKeySignal();
        // Points are numbered from 1, as the drive's connector names them.
        const int number = key != nullptr ? key->GetNumber() + 1 : 0;
        QStringList names;
        // Events come first, then functions, both in the order in which the point holds them.
        for (std::uint32_t event : point->GetFunctions(kEventList))
            names << FunctionName(EventCategories::getEvent(static_cast<int>(event)));
        // Function names are looked up per direction: outputs use the selector that follows the
        // input one.
        const int selector = input ? EventCategories::kInputSelector : EventCategories::kInputSelector + 1;
        for (std::uint32_t function : point->GetFunctions(kFunctionList))
            names << FunctionName(EventCategories::getFunction(selector, static_cast<int>(function)));
        auto* item = new QTreeWidgetItem(list_);
        // Gives texts such as "DI 3" or "DO 1".
        item->setText(0, QStringLiteral("%1 %2").arg(input ? QStringLiteral("DI") : QStringLiteral("DO")).arg(number));
        item->setText(1, names.join(QStringLiteral(", ")));
    }
}

std::vector<CPDIOConflictDlg::Row> CPDIOConflictDlg::Rows() const
{
    // Reads the texts back from the widget, so the result is what the user sees and not a fresh
    // look at the points.
    std::vector<Row> rows;
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
        rows.push_back({list_->topLevelItem(i)->text(0), list_->topLevelItem(i)->text(1)});
    return rows;
}

bool CPDIOConflictDlg::IsOkEnabled() const
{
    return ok_->isEnabled();
}

void CPDIOConflictDlg::accept()
{
    // The dialog stays open, since neither accept nor reject of the base class is reached.
    if (session_ == nullptr || device_ == nullptr)
        return;
    struct Saved {
        model::Device_PDIO* point;
        std::vector<std::uint32_t> events;
        std::vector<std::uint32_t> functions;
    };
    std::vector<Saved> saved;
    for (model::Device_PDIO* point : points_) {
        // The lists are copied before the next two lines empty them. GetFunctions gives access to
        // the point's own list, so clearing it changes the working model straight away.
        saved.push_back({point, point->GetFunctions(kEventList), point->GetFunctions(kFunctionList)});
        point->GetFunctions(kEventList).clear();
        point->GetFunctions(kFunctionList).clear();
    }
    // The plan names the whole group, not single points, so the cleared lists must already be in
    // the model when it is applied.
    const auto plan = mfcext::mvc::FormTransaction::WriteGroup(motion::drive::transfer::kPDIODeviceGroup);
    // The dialog reports acceptance only after the write has succeeded; a caller can take that
    // result as proof that the points were released.
    if (mfcext::mvc::FormTransaction(*session_).Apply(plan).Succeeded()) {
        QDialog::accept();
        return;
    }
    // The points get their functions back: the caller stops, nothing half done remains.
    for (Saved& entry : saved) {
        // The saved lists are moved, not copied, as they are not needed after this.
        entry.point->GetFunctions(kEventList) = std::move(entry.events);
        entry.point->GetFunctions(kFunctionList) = std::move(entry.functions);
    }
    mfcext::mvc::FormMessageBox(QStringLiteral("Failed to apply PDIO configuration."), QMessageBox::Ok,
                                QMessageBox::Warning, QStringLiteral("PDIO Conflicts dialog"));
    // Ends with the same result as Cancel, so the caller handles a failed write and a refusal
    // alike.
    QDialog::reject();
}

}  // namespace jov::setup::qor
