/*
 * Turns the drive's fault log into rows of timed changes. Showing the pane and switching
 * monitoring on both lead to Refresh, which empties the list, has ReadPages fetch and decode the
 * log into the first list of pages_, and passes the result through the fault_log functions that
 * merge it, mark restarts and build the rows. Pages travel through the session's parameter cache:
 * an offset is written to the drive, then the entry object is read back. The export does not touch
 * the drive; it writes the rows now in the list.
 */
#include "app/frame/CFaultLogActivityForm.h"

#include "app/session/DriveSession.h"
#include "app/session/HostDriveSession.h"
#include "comm/ObjectRequester.h"
#include "config/cache/CacheEditor.h"
#include "config/values/CachedParameter_Block.h"
#include "control/resources/ChannelResources.h"
#include "framework/DriveStateNotifier.h"

#include <QApplication>
#include <QTextStream>
#include <QTreeWidget>

#include <array>

namespace jov::setup::qor {

namespace {

constexpr int kPageObject = 57;
constexpr int kEntryObject = 58;
// The first entry of a page is read word by word from parameters 0 upward of kEntryObject; the
// other entries come as one byte block from this parameter.
constexpr int kMoreEntries = 16;

// Descending flags of the two columns, shared by every activity pane of the run.
bool activityDirections[2] = {false, false};

}  // namespace

CFaultLogActivityForm::CFaultLogActivityForm(QWidget* parent)
    : FaultLogPane(tr("Critical Event Activity"), {tr("Activity"), tr("Time (H:M:S:ms)")}, IdRefresh,
                   tr("Refresh the event activity log"), IdExport, tr("Export the event activity log"),
                   activityDirections, parent)
{
    // The notifier is handed this pointer, so the destructor has to withdraw it.
    jov::mfcext::mvc::DriveStateNotifier::Instance().Subscribe(this);
    // A pane brought into view shows the log as it is now.
    connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible) {
            Refresh();
        }
    });
}

CFaultLogActivityForm::~CFaultLogActivityForm()
{
    jov::mfcext::mvc::DriveStateNotifier::Instance().Unsubscribe(this);
}

// Only switches monitoring on. A call with false changes nothing; StopMonitoring is what clears
// the flag.
void CFaultLogActivityForm::Monitor(bool on)
{
    if (on) {
        monitoring_ = true;
        Refresh();
    }
}

void CFaultLogActivityForm::ClearLog()
{
    // With lastTime_ at 0, the next ReadPages keeps each entry whose end time is above 0.
    lastTime_ = 0;
    pages_.clear();
    ClearList();
}

void CFaultLogActivityForm::Refresh()
{
    // A hidden pane skips the slow read; visibilityChanged calls Refresh again once it is shown.
    // The return stands before the wait cursor is set, because each override cursor needs its own
    // restore.
    if (!monitoring_ || !isVisible()) {
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ClearLog();
    ReadPages();
    // pages_ is still empty when ReadPages found no usable session; its first list is empty when
    // no entry was kept.
    if (!pages_.empty() && !pages_.front().empty()) {
        std::vector<fault_log::Entry> merged = fault_log::MergePages(pages_);
        if (!merged.empty()) {
            fault_log::MarkRestarts(merged);
            for (const fault_log::ActivityRow& row : fault_log::BuildActivity(std::move(merged), lastTime_)) {
                AddRow(row.activity, row.time);
            }
        }
    }
    SortList();
    QApplication::restoreOverrideCursor();
}

void CFaultLogActivityForm::ReadPages()
{
    jov::mfcext::mvc::DriveSession* session = Session();
    if (session == nullptr || !session->IsDriveReady()) {
        return;
    }
    auto* link = session->GetLink(drive::HostDriveSession::kSessionLink);
    auto* editor = session->GetCacheEditor();
    if (link == nullptr || editor == nullptr) {
        return;
    }
    // Only the first list is filled here; the others stay empty for MergePages. kept refers into
    // pages_, so pages_ must not be resized during the loop.
    pages_.assign(fault_log::kPagesMerged, {});
    std::vector<fault_log::Entry>& kept = pages_.front();
    bool writeError = false;
    bool readError = false;
    std::uint16_t offset = 0;
    // One request a page; the log ends at its first empty entry.
    for (int page = 0; page < kMaxPages; ++page) {
        // The offset goes into the cache first, since WriteParameter is given no value of its own.
        if (!editor->setValue<unsigned short>(kPageObject, 0, offset) ||
            !link->GetWriter().WriteParameter(kPageObject, 0)) {
            writeError = true;
            break;
        }
        // Counts entries, not pages: the requests start at 0, then at one and two times
        // kEntriesPerPage, and so on.
        offset = static_cast<std::uint16_t>(offset + fault_log::kEntriesPerPage);
        if (!link->GetWriter().GetRequester().TransferObject(kEntryObject, true, true)) {
            readError = true;
            break;
        }
        jov::motion::drive::config::ByteBlock more;
        editor->getValue<jov::motion::drive::config::ByteBlock>(kEntryObject, kMoreEntries, more);
        bool ended = false;
        for (int entry = 0; entry < fault_log::kEntriesPerPage; ++entry) {
            std::array<std::uint16_t, fault_log::kEntryWords> words{};
            for (int w = 0; w < fault_log::kEntryWords; ++w) {
                if (entry == 0) {
                    unsigned short value = 0;  // a parameter that cannot be read counts as 0
                    editor->getValue<unsigned short>(kEntryObject, w, value);
                    words[static_cast<std::size_t>(w)] = value;
                } else {
                    // Entry 1 starts at byte 0 of the block, hence entry - 1. Each word is two
                    // bytes, low byte first: 0x34 followed by 0x12 gives 0x1234. Words past the
                    // end of the block become kEmptyHeader.
                    const std::size_t byte = static_cast<std::size_t>(((entry - 1) * fault_log::kEntryWords + w) * 2);
                    words[static_cast<std::size_t>(w)] =
                        byte + 1 < more.size() ? static_cast<std::uint16_t>(more[byte] | more[byte + 1] << 8)
                                               : fault_log::kEmptyHeader;
                }
            }
            const std::optional<fault_log::Entry> decoded = fault_log::DecodeEntry(words);
            if (!decoded) {
                ended = true;
                continue;
            }
            if (decoded->endTime > lastTime_) {
                kept.push_back(*decoded);
            }
        }
        if (ended) {
            break;
        }
    }
    // A failed page ends the loop, but entries kept from earlier pages stay in pages_ and are
    // still listed by Refresh.
    if (writeError || readError) {
        const QString which = writeError && readError ? tr("Read and Write errors.\n")
                              : writeError            ? tr("Write error.\n")
                                                      : tr("Read error.\n");
        Q_EMIT Message(tr("At least one fault log page had ") + which);
    }
}

bool CFaultLogActivityForm::LessThan(const QTreeWidgetItem& left, const QTreeWidgetItem& right, int column) const
{
    if (column == 1) {
        return fault_log::CompareTimes(left.text(1), right.text(1)) < 0;
    }
    return QString::compare(left.text(0), right.text(0), Qt::CaseSensitive) < 0;
}

void CFaultLogActivityForm::WriteExport(QTextStream& out)
{
    // The export's header line is empty.
    out << "\n\n";
    QTreeWidget& list = List();
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list.topLevelItem(i);
        // Time comes first here, the reverse of the columns on screen; the rows keep the list's
        // present order.
        out << row->text(1) << '\t' << row->text(0) << '\n';
    }
}

QString CFaultLogActivityForm::ExportFailedText() const
{
    return tr("Failed to open event activity export file.");
}

}  // namespace jov::setup::qor
