/*
 * Lists how often each counted event occurred and exports the same figures with the run time.
 * Refresh exchanges the counter group with a connected drive, carries it from the cache into the
 * model, and builds the rows from a copy of the model's events. The export does not use these
 * rows: it takes its own copy of the events and asks the drive for the run time at that moment, so
 * its lines follow the event numbers and not the sorting of the list.
 */
#include "app/frame/CFaultLogCounterForm.h"

#include "config/cache/ObjectIds.h"
#include "app/frame/EventCategories.h"
#include "app/frame/FaultLog.h"
#include "app/session/DriveSession.h"
#include "app/session/HostDriveSession.h"
#include "comm/ObjectRequester.h"
#include "config/cache/CacheEditor.h"
#include "control/resources/ChannelResources.h"
#include "model/DriveModel.h"
#include "transfer/TransferSet.h"
#include "transfer/status/EventTransfers.h"

#include <QApplication>
#include <QDateTime>
#include <QTextStream>
#include <QTreeWidget>

namespace jov::setup::qor {

namespace {

constexpr int kFaultLogEventRole = Qt::UserRole + 1;
// Holds the count as a number on column 0, for LessThan; the text in column 1 is for display only.
constexpr int kCountRole = Qt::UserRole + 2;
using jov::motion::drive::config::kFaultCounterState;
constexpr int kRunTimeParameter = 0;

// Descending flags of the two columns, shared by every counter pane of the run.
bool counterDirections[2] = {false, false};

}  // namespace

CFaultLogCounterForm::CFaultLogCounterForm(QWidget* parent)
    : FaultLogPane(tr("Event Counters"), {tr("Event"), tr("Count")}, IdRefresh, tr("Refresh the event counter values"),
                   IdExport, tr("Export event counter values"), counterDirections, parent)
{
    // A pane brought into view shows the counters as they are now.
    connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible) {
            Refresh();
        }
    });
}

void CFaultLogCounterForm::Refresh()
{
    jov::mfcext::mvc::DriveSession* session = Session();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Talking to the drive needs a connection, while listing below needs a ready drive. A drive
    // that is connected but not ready therefore leaves the list empty.
    if (session != nullptr && session->IsConnected()) {
        using jov::motion::drive::transfer::kEventCountersGroup;
        if (auto* transfers = session->GetTransferSet()) {
            // The exchange has to come before TransferFromCache, which fills the model from the
            // cache; CopyEvents below then reads the model.
            transfers->ExchangeTransfer(kEventCountersGroup, true);
            transfers->TransferFromCache(kEventCountersGroup, 0);
        }
    }
    // Cleared whatever the state of the session, so that no counts of an earlier drive stay
    // listed.
    List().clear();
    if (session != nullptr && session->IsDriveReady()) {
        if (auto* transfers = session->GetTransferSet()) {
            const jov::motion::drive::model::Events events = transfers->CopyEvents(0);
            for (int number = 0; number < static_cast<int>(jov::motion::drive::model::Events::kEventCount); ++number) {
                const EventCategories::EventInfo* info = EventCategories::getEvent(number);
                // Not each number up to kEventCount need have an entry in the category table, so a
                // null answer is passed over like an uncounted event.
                if (info == nullptr || !info->counted) {
                    continue;
                }
                const int count = events.At(static_cast<std::size_t>(number)).count;
                QTreeWidgetItem* row = AddRow(QString::fromUtf8(info->name), QString::number(count));
                row->setData(0, kFaultLogEventRole, number);
                row->setData(0, kCountRole, count);
            }
        }
    }
    SortList();
    QApplication::restoreOverrideCursor();
}

bool CFaultLogCounterForm::LessThan(const QTreeWidgetItem& left, const QTreeWidgetItem& right, int column) const
{
    // Compared by value: 9 sorts before 10, whereas as text "10" would come before "9".
    if (column == 1) {
        return left.data(0, kCountRole).toLongLong() < right.data(0, kCountRole).toLongLong();
    }
    // Ordinal: code unit by code unit, case counts.
    return QString::compare(left.text(0), right.text(0), Qt::CaseSensitive) < 0;
}

// Reads the parameter from the drive into the cache, then takes it from the cache. The conditions
// run left to right, so the pointers are tested before use and the cache is asked only after the
// read succeeded.
QString CFaultLogCounterForm::ReadRunTime() const
{
    jov::mfcext::mvc::DriveSession* session = Session();
    if (session == nullptr || !session->IsConnected()) {
        return {};
    }
    auto* link = session->GetLink(drive::HostDriveSession::kSessionLink);
    auto* editor = session->GetCacheEditor();
    long long milliseconds = 0;
    // A negative time is refused because the cast below would make it huge: -1 would become
    // 18446744073709551615.
    if (link == nullptr || editor == nullptr ||
        !link->GetWriter().ReadParameter(kFaultCounterState, kRunTimeParameter) ||
        !editor->getValue<long long>(kFaultCounterState, kRunTimeParameter, milliseconds) || milliseconds < 0) {
        return {};
    }
    return fault_log::RunTimeText(static_cast<std::uint64_t>(milliseconds));
}

void CFaultLogCounterForm::WriteExport(QTextStream& out)
{
    const QDateTime now = QDateTime::currentDateTime();
    // The run time may be empty; date and time are written all the same, followed by a blank line.
    out << now.toString(QStringLiteral("MM/dd/yy")) << ' ' << now.toString(QStringLiteral("HH:mm:ss")) << ' '
        << ReadRunTime() << "\n\n";
    jov::mfcext::mvc::DriveSession* session = Session();
    auto* transfers = session != nullptr ? session->GetTransferSet() : nullptr;
    // Without a session or transfer set the export consists of the heading alone.
    if (transfers == nullptr) {
        return;
    }
    // One copy serves the whole loop, so the lines all come from the same state of the model. It
    // holds what the last transfer brought, as no counters are requested here.
    const jov::motion::drive::model::Events events = transfers->CopyEvents(0);
    for (int number = 0; number < static_cast<int>(jov::motion::drive::model::Events::kEventCount); ++number) {
        const EventCategories::EventInfo* info = EventCategories::getEvent(number);
        if (info != nullptr && info->counted) {
            out << QString::fromUtf8(info->name) << " = " << events.At(static_cast<std::size_t>(number)).count << '\n';
        }
    }
}

QString CFaultLogCounterForm::ExportFailedText() const
{
    return tr("Failed to open event counter export file.");
}

}  // namespace jov::setup::qor
