/*
 * Fills a five-row table with the drive's readings. DrivePoll runs Read on a worker thread, which
 * refreshes the parameter cache and notes the groups that succeeded, and then Show on the pane's
 * thread, which takes those groups into the model and writes the cells. readGroups_ passes between
 * the two without a lock because the worker is joined before its landing runs, while the bridge's
 * and the engine's state pass as atomics. Whatever changes or ends the session's use here must
 * stop the poll first, since the worker reads session_.
 */
#include "gui/motion/ExecutionStatusPane.h"

#include "app/session/CUserUnitsTranslation.h"
#include "app/session/DriveSession.h"
#include "comm/ObjectRequester.h"
#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigVersion.h"
#include "control/controller/DriveController.h"
#include "control/resources/ChannelResources.h"
#include "control/resources/HostResources.h"
#include "framework/DriveStateNotifier.h"
#include "framework/NumberFormatter.h"
#include "gui/motion/DrivePoll.h"
#include "gui/motion/MoveEditors.h"
#include "model/DriveModel.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <atomic>
#include <cmath>

namespace jov::setup::qor::indexing {

namespace {

namespace transfer = motion::drive::transfer;

constexpr int kMotionEngineGroup = 28;
// The bridge's event (80) is bit 0 of the drive's sixth status word.
constexpr int kBridgeStatusObject = 13;
constexpr int kBridgeStatusParameter = 0;
// Only this bit of the word counts: 5 & 1 is 1 and means active, 4 & 1 is 0 and means inactive.
constexpr unsigned short kBridgeActiveBit = 1u;
// The motion engine's state (parameter 3 of its state object).
constexpr int kEngineStateObject = 110;
constexpr int kEngineStateParameter = 3;
constexpr int kSessionLink = 1;

// Shared by every status pane: the bridge's state and the engine-ready indication seen last.
std::atomic<bool> bridgeSeenActive{false};
std::atomic<bool> engineSeenReady{false};

QString Significant(double value, int digits)
{
    QString text;
    mfcext::mvc::NumberFormatter::Instance().FormatSignificant(value, digits, text);
    return text;
}

}  // namespace

QString EngineStateName(int state)
{
    const QString name = QString::fromLatin1(motion::drive::model::SequenceStateName(state));
    return name.isEmpty() ? QStringLiteral("Unknown") : name;
}

QString FormatStatusPosition(double value)
{
    const double rounded = std::round(value);  // half away from zero
    const QString whole = QString::number(static_cast<long long>(rounded));
    // The minus sign takes a place, hence five characters for negative values. 1234.4 rounds to
    // "1234" and is shown whole, and 999.6 becomes "1000"; 12.3456 gives "12" and -123.4 gives
    // "-123", both too short, so the unrounded value goes to four significant digits.
    if (whole.size() < (value < 0 ? 5 : 4))
        return Significant(value, 4);
    return whole;
}

CExecutionStatusPane::CExecutionStatusPane(QWidget* parent)
    : QWidget(parent), list_(new QTableWidget(RowCount, 3)), poll_(new DrivePoll(
                                                                 kPollMs, [this] { Read(); }, [this] { Show(); }, this))
{
    auto* group = new QGroupBox(tr("Status"));
    auto* inner = new QVBoxLayout(group);
    inner->addWidget(list_);
    (new QVBoxLayout(this))->addWidget(group);
    list_->horizontalHeader()->hide();
    list_->verticalHeader()->hide();
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setShowGrid(false);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setColumnWidth(0, 70);
    list_->setColumnWidth(1, 90);
    list_->setColumnWidth(2, 50);
    // Indexed by the Row values, so the order must follow that enum: index 3 is Error and index 4
    // is Engine.
    const char* names[RowCount] = {"Position", "Velocity", "Torque", "Error", "Engine"};
    for (int row = 0; row < RowCount; ++row) {
        for (int column = 0; column < 3; ++column) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(column == 1 ? (Qt::AlignRight | Qt::AlignVCenter)
                                               : (Qt::AlignLeft | Qt::AlignVCenter));
            list_->setItem(row, column, item);
        }
        SetCell(row, 0, tr(names[row]));
    }
    // The height is that of exactly RowCount rows plus the frame above and below; with the scroll
    // bars switched off, a row that did not fit could not be reached.
    list_->setFixedHeight(list_->verticalHeader()->defaultSectionSize() * RowCount + 2 * list_->frameWidth());
}

CExecutionStatusPane::~CExecutionStatusPane()
{
    // The poll is a child object that the base class deletes only after this class's members are
    // gone, so it is stopped here, while what its callbacks use still exists.
    poll_->Stop();
    if (subscribed_)
        mfcext::mvc::DriveStateNotifier::Instance().Unsubscribe(this);
}

void CExecutionStatusPane::SetSession(mfcext::mvc::DriveSession* session)
{
    // The worker is joined before the pointer changes, so no read mixes two sessions. The timer
    // then stays stopped until Monitor turns it on again.
    poll_->Stop();
    session_ = session;
    if (session_ != nullptr) {
        if (transfer::TransferSet* transfers = session_->GetTransferSet()) {
            transfers->EnsureTransfer(transfer::kCurrentStatusGroup);
            transfers->EnsureTransfer(transfer::kPositionStatusGroup);
            transfers->EnsureTransfer(transfer::kVelocityStatusGroup);
            transfers->EnsureTransfer(kMotionEngineGroup);
        }
    }
    // Shown once without a read, so that units and values follow the new session at once; with no
    // session the value column is cleared.
    Show();
}

void CExecutionStatusPane::SetEngineReadySource(std::function<bool()> engineReady)
{
    engineReady_ = std::move(engineReady);
}

void CExecutionStatusPane::StopMonitoring()
{
    // Stopped before the text is written, so that no landing can overwrite "Disconnected".
    poll_->Stop();
    SetCell(Engine, 1, tr("Disconnected"));
    // The shared marks go back to false only when the link is really gone. After a reconnect an
    // active bridge or a ready engine then counts as a change and the page is refreshed.
    if (session_ != nullptr && !session_->IsConnected()) {
        bridgeSeenActive = false;
        engineSeenReady = false;
        Q_EMIT RefreshPage();
    }
}

void CExecutionStatusPane::Monitor(bool on)
{
    // The flag goes up before Subscribe because of the nested call: with the flag still down, that
    // call would subscribe again. The first call subscribes whatever `on` says.
    if (!subscribed_) {
        // Subscribing tells the pane its drive's state at once, which calls back here.
        subscribed_ = true;
        mfcext::mvc::DriveStateNotifier::Instance().Subscribe(this);
    }
    // A false `on` stops nothing here; the timer is stopped by StopMonitoring, by hiding the pane
    // and by a change of session.
    if (on && session_ != nullptr)
        poll_->Start();
}

bool CExecutionStatusPane::IsPolling() const
{
    return poll_->IsActive();
}

void CExecutionStatusPane::Poll()
{
    poll_->Poll();
}

unsigned CExecutionStatusPane::Landed() const
{
    return poll_->Landed();
}

void CExecutionStatusPane::hideEvent(QHideEvent* event)
{
    // A hidden pane does no work: its page starts it again when it is shown.
    poll_->Stop();
    QWidget::hideEvent(event);
}

void CExecutionStatusPane::Read()
{
    // On the worker thread: the four readings into the parameter cache (the landing takes them into
    // the model), then the bridge's and the engine's state from the cache.
    readGroups_.clear();
    mfcext::mvc::DriveSession* session = session_;
    // An early return leaves the group list empty and the two atomics at their last values, so the
    // landing takes nothing new into the model.
    if (session == nullptr || !session->IsDriveReady())
        return;
    motion::host::ChannelResources* link = session->GetLink(kSessionLink);
    transfer::TransferSet* transfers = session->GetTransferSet();
    motion::host::DriveController* drive = session->GetDriveController();
    if (link == nullptr || transfers == nullptr || drive == nullptr)
        return;
    const motion::drive::config::ConfigVersion* version = drive->GetHostResources().GetConfigVersion();
    // The torque reading moved with the protocol: index 8 and above is read from parameter 25,
    // while index 7, or a drive whose version is not known, is read from parameter 2.
    const int torqueParameter = version != nullptr && version->GetProtocolIndex() >= 8 ? 25 : 2;
    motion::host::comm::ObjectRequester requester = link->CreateRequester();
    if (requester.TransferParameter(2, torqueParameter, true, true))
        readGroups_.push_back(transfer::kCurrentStatusGroup);
    // The position group needs both parameters. If either fails the group is left out, so the
    // model keeps its former values instead of taking a half-refreshed set.
    if (requester.TransferParameter(59, 0, true, true) && requester.TransferParameter(59, 3, true, true))
        readGroups_.push_back(transfer::kPositionStatusGroup);
    if (requester.TransferParameter(50, 1, true, true))
        readGroups_.push_back(transfer::kVelocityStatusGroup);
    // The status word and the engine's state as the drive's status reads and the commanders'
    // releases left them in the cache; the cache may be read on any thread.
    motion::drive::config::CacheEditor* cache = session->GetCacheEditor();
    if (cache == nullptr)
        return;
    unsigned short word = 0;
    // A value missing from the cache leaves the last known state standing; it is not taken as
    // "off". The engine's state below is treated the same way.
    if (cache->getValue<unsigned short>(kBridgeStatusObject, kBridgeStatusParameter, word))
        bridgeActive_ = (word & kBridgeActiveBit) != 0;
    if (cache->getValue<unsigned short>(kEngineStateObject, kEngineStateParameter, word))
        engineState_ = word;
}

void CExecutionStatusPane::Show()
{
    // The model is written here and not in Read, because it belongs to this thread; only groups
    // whose read succeeded are taken.
    if (transfer::TransferSet* transfers = session_ != nullptr ? session_->GetTransferSet() : nullptr) {
        for (const int group : readGroups_)
            transfers->TransferFromCache(group, 0);
    }
    readGroups_.clear();
    std::shared_ptr<motion::drive::model::DriveModel> model =
        session_ != nullptr ? session_->GetDriveModel0() : nullptr;
    const bool ready = engineReady_ && engineReady_();
    // exchange stores the new state and returns the old one in a single step. The mark is shared,
    // so of several panes the first to see a change is the one that reports it.
    bool changed = ready != engineSeenReady.exchange(ready);
    if (model != nullptr) {
        const bool bridge = bridgeActive_.load();
        // The exchange stands left of the || on purpose: behind a `changed` that is already true
        // it would be skipped, and the mark would keep the old state.
        changed = bridge != bridgeSeenActive.exchange(bridge) || changed;
    }
    if (changed)
        Q_EMIT RefreshPage();
    // Active as the drive monitors count it: connected and running its application.
    const bool active = session_ != nullptr && session_->IsDriveReady();
    // Without a translation the position and velocity units stay blank, and the values below are
    // shown as the model holds them.
    std::shared_ptr<CUserUnitsTranslation> units = GetUserUnitsTranslation(session_);
    const QString positionUnits = units ? QString::fromStdString(units->getPositionUnits()) : QString();
    SetCell(Position, 2, positionUnits);
    SetCell(Error, 2, positionUnits);
    SetCell(Velocity, 2, units ? QString::fromStdString(units->getVelocityUnits()) : QString());
    SetCell(Torque, 2, QStringLiteral("%"));
    // The units stay but the values are cleared, the engine's state included, so that old numbers
    // are not taken for current ones.
    if (!active || model == nullptr) {
        for (int row = 0; row < RowCount; ++row)
            SetCell(row, 1, QString());
        return;
    }
    // Positions: the model's base units to the user's (unchanged without a translation), through
    // counts. The velocity status is in counts a second already (the loop's counts a cycle times
    // its rate).
    const double positionPerCount = BaseUnitsPerCount(model.get(), kPositionFeedbackSource);
    // With 4 base units to a count, for example, a value of 1000 becomes 250 counts, and those are
    // what positionToUser converts.
    const auto position = [&](double value) { return units ? units->positionToUser(value / positionPerCount) : value; };
    const auto velocity = [&](double value) { return units ? units->velocityToUser(value) : value; };
    const auto& control = model->GetControl();
    // Only the position changes over to whole numbers when it is large; the error and the velocity
    // keep four significant digits and the torque three.
    SetCell(Position, 1, FormatStatusPosition(position(control.positionStatus.values[0])));
    SetCell(Error, 1, Significant(position(control.positionStatus.values[3]), 4));
    SetCell(Velocity, 1, Significant(velocity(control.velocityStatus.values[1]), 4));
    SetCell(Torque, 1, Significant(control.currentStatus.GetValue(0), 3));
    SetCell(Engine, 1, EngineStateName(engineState_.load()));
}

void CExecutionStatusPane::SetCell(int row, int column, const QString& text)
{
    // The constructor gives every cell an item, so item() is not null as long as the row is below
    // RowCount and the column below 3.
    list_->item(row, column)->setText(text);
}

QString CExecutionStatusPane::ValueText(int row) const
{
    return list_->item(row, 1)->text();
}

QString CExecutionStatusPane::UnitText(int row) const
{
    return list_->item(row, 2)->text();
}

}  // namespace jov::setup::qor::indexing
