/*
 * Shows the state of the drive's events as a tree of categories, with a hint naming the events
 * that stopped the bridge. The poll timer, the two show toggles and the expand-all and
 * collapse-all commands all end in Refresh, which works out one flag per event and rebuilds the
 * tree only if a flag changed or forceRefresh_ is set. Commands leave their wish in member flags,
 * so it outlasts a Refresh that had to return early. Monitor starts the polling; StopMonitoring
 * ends it and empties the tree. ResetEvents goes the other way and sends events with their history
 * cleared towards the drive.
 */
#include "app/frame/CStatus.h"

#include "app/AppIcons.h"

#include "app/frame/EventCategories.h"
#include "app/session/DriveSession.h"
#include "framework/BackgroundWork.h"
#include "framework/ControlId.h"
#include "framework/DriveStateNotifier.h"
#include "model/DriveModel.h"
#include "transfer/TransferSet.h"
#include "transfer/status/EventTransfers.h"

#include <QAction>
#include <QLabel>
#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace jov::setup::qor {

namespace model = jov::motion::drive::model;

namespace {

constexpr int kPollMs = 500;
// Has two meanings: on a group row it holds the category index, on an event row the event number.
constexpr int kStatusEventRole = Qt::UserRole + 1;

// The drive's bridge is off though the host asked for it on: something on the drive holds it off.
bool BridgeHeldOffByDrive(const model::Events& events)
{
    return !events.At(kBridgeActiveEvent).active && !events.At(kSoftwareDisableEvent).active;
}

// Serves both event rows and group rows. The four event states are dots; Expanded is an open
// folder and whatever else comes, such as Empty, a closed one.
QIcon FlagIcon(int flag)
{
    // Red: an event that stopped the bridge; amber: another active event; blue: history;
    // grey: inactive.
    const auto dot = [](QColor colour) {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(colour.darker(150));
        painter.setBrush(colour);
        painter.drawEllipse(3, 3, 10, 10);
        return QIcon(pixmap);
    };
    switch (flag) {
        case CStatus::ActiveStop: return dot(QColor(220, 30, 30));
        case CStatus::Active: return dot(QColor(240, 170, 0));
        case CStatus::History: return dot(QColor(60, 120, 220));
        case CStatus::Inactive: return dot(QColor(190, 190, 190));
        case CStatus::Expanded: return StandardIcon(QStyle::SP_DirOpenIcon);
        default: return StandardIcon(QStyle::SP_DirClosedIcon);
    }
}

}  // namespace

CStatus::CStatus(QWidget* parent)
    : QDockWidget(tr("Drive Status"), parent), tree_(new QTreeWidget), hint_(new QLabel), timer_(new QTimer(this))
{
    auto* body = new QWidget;
    auto* toolbar = new QToolBar;
    toolbar->setIconSize(QSize(16, 16));
    // The id kept in the action's data is what Action searches for.
    const auto make = [&](int id, QStyle::StandardPixmap icon, const QString& text, const QString& tip) {
        QAction* action = toolbar->addAction(StandardIcon(icon), text);
        action->setData(id);
        action->setStatusTip(tip);
        return action;
    };
    expand_ = make(IdExpand, QStyle::SP_ArrowDown, tr("Expand"), tr("Expand the status tree one level"));
    collapse_ = make(IdCollapse, QStyle::SP_ArrowUp, tr("Collapse"), tr("Collapse the status tree one level"));
    expandAll_ = make(IdExpandAll, QStyle::SP_ToolBarVerticalExtensionButton, tr("Expand All"),
                      tr("Expand all levels of the status tree"));
    collapseAll_ = make(IdCollapseAll, QStyle::SP_ToolBarHorizontalExtensionButton, tr("Collapse All"),
                        tr("Collapse all levels of the status tree"));
    reset_ = make(IdResetEvents, QStyle::SP_BrowserReload, tr("Reset Events"), tr("Reset the event status display"));
    showInactive_ = make(IdShowInactive, QStyle::SP_FileDialogDetailedView, tr("Show Inactive"),
                         tr("Show or hide the inactive status events"));
    showHistory_ = make(IdShowHistory, QStyle::SP_FileDialogContentsView, tr("Show History"),
                        tr("Show or hide the status history events"));
    showInactive_->setCheckable(true);
    showHistory_->setCheckable(true);
    // Checked before toggled is connected below, so this first change starts no Refresh.
    showHistory_->setChecked(true);
    for (QAction* action : toolbar->actions()) {
        action->setToolTip(action->text());
    }
    connect(expand_, &QAction::triggered, this, [this] {
        if (QTreeWidgetItem* item = tree_->currentItem()) {
            // One level per click: a closed item opens itself, an item already open opens its
            // children.
            if (!item->isExpanded()) {
                item->setExpanded(true);
            } else {
                for (int i = 0; i < item->childCount(); ++i) {
                    item->child(i)->setExpanded(true);
                }
            }
        }
    });
    connect(collapse_, &QAction::triggered, this, [this] {
        if (QTreeWidgetItem* item = tree_->currentItem()) {
            bool any = false;
            for (int i = 0; i < item->childCount(); ++i) {
                // The state has to be noted before the child is closed in the next statement. The
                // item itself closes only if none of its children was open, so it takes a second
                // click to close both levels.
                any = any || item->child(i)->isExpanded();
                item->child(i)->setExpanded(false);
            }
            if (!any) {
                item->setExpanded(false);
            }
        }
    });
    connect(expandAll_, &QAction::triggered, this, [this] {
        // Refresh does the expanding because the group icons depend on it. The force flag is
        // needed as well: with unchanged event flags Refresh would return before it looked at the
        // request.
        expandAllRequest_ = true;
        forceRefresh_ = true;
        Refresh();
    });
    connect(collapseAll_, &QAction::triggered, this, [this] {
        // If an expand request is still waiting too, Refresh lets that one win and then drops
        // both.
        collapseAllRequest_ = true;
        forceRefresh_ = true;
        Refresh();
    });
    connect(reset_, &QAction::triggered, this, [this] { ResetEvents(); });
    for (QAction* toggle : {showInactive_, showHistory_}) {
        connect(toggle, &QAction::toggled, this, [this] {
            // A toggle alters which rows are listed but not the event flags, so without the force
            // flag Refresh would see no change.
            forceRefresh_ = true;
            Refresh();
        });
    }

    jov::mfcext::mvc::SetControlId(tree_, IdTree);
    tree_->setObjectName(QStringLiteral("DriveStatusTree"));
    tree_->setHeaderHidden(true);
    const auto categories = EventCategories::Categories();
    for (int i = 0; i < int(categories.size()); ++i) {
        const auto& category = categories[std::size_t(i)];
        const bool listed = std::any_of(category.events.begin(), category.events.end(),
                                        [](const EventCategories::EventInfo& info) { return info.inStatus; });
        if (!listed) {
            continue;
        }
        auto* group = new QTreeWidgetItem(QStringList{QString::fromLatin1(category.name)});
        // Categories without a status event get no row, so row and category numbers can differ: if
        // only categories 0 and 2 are listed, rows 0 and 1 carry 0 and 2. Refresh finds the
        // category through this value.
        group->setData(0, kStatusEventRole, i);
        group->setIcon(0, FlagIcon(Empty));
        tree_->addTopLevelItem(group);
    }
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    layout->addWidget(tree_, 1);
    hint_->setObjectName(QStringLiteral("DriveStatusHint"));
    hint_->setWordWrap(true);
    hint_->setContentsMargins(4, 4, 4, 4);
    hint_->hide();
    layout->addWidget(hint_);
    setWidget(body);

    timer_->setInterval(kPollMs);
    connect(timer_, &QTimer::timeout, this, &CStatus::Refresh);
    UpdateCommands();
    // Subscribed last, so that a notification finds the tree, the timer and the actions in place.
    jov::mfcext::mvc::DriveStateNotifier::Instance().Subscribe(this);
}

CStatus::~CStatus()
{
    jov::mfcext::mvc::DriveStateNotifier::Instance().Unsubscribe(this);
}

QAction* CStatus::Action(int id) const
{
    for (QAction* action : {expand_, collapse_, expandAll_, collapseAll_, reset_, showInactive_, showHistory_}) {
        if (action->data().toInt() == id) {
            return action;
        }
    }
    return nullptr;
}

void CStatus::SetSession(jov::mfcext::mvc::DriveSession* session)
{
    session_ = session;
    // The new drive may have the same flags as the one before; forcing makes the next Refresh
    // rebuild the tree regardless. Nothing is redrawn here.
    forceRefresh_ = true;
    UpdateCommands();
}

void CStatus::UpdateCommands()
{
    // Resetting writes to the drive, so it is offered only with read/write access. SetSession and
    // Monitor both call this, as the access can differ each time.
    reset_->setEnabled(session_ != nullptr && session_->GetAccessMode() == jov::mfcext::mvc::DriveSession::kReadWrite);
}

void CStatus::Monitor(bool on)
{
    UpdateCommands();
    // Starting a QTimer that already runs would begin its interval anew and put off the next poll.
    // A call with false does not stop the timer; StopMonitoring does.
    if (on && !timer_->isActive()) {
        timer_->start();
    }
}

void CStatus::StopMonitoring()
{
    timer_->stop();
    ClearEvents();
}

void CStatus::ClearEvents()
{
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* group = tree_->topLevelItem(i);
        // takeChildren hands over ownership of the rows, so they have to be deleted here. The
        // group rows stay for the life of the pane.
        qDeleteAll(group->takeChildren());
        group->setIcon(0, FlagIcon(Empty));
    }
    // Without shown flags the next Refresh cannot match them and is sure to rebuild the tree.
    // Refresh also uses this state to tell that there is nothing left to clear.
    shownFlags_.reset();
    hint_->clear();
    hint_->hide();
}

bool CStatus::IsPolling() const
{
    return timer_->isActive();
}

// An event has one state: being active outranks having been active, and an event that is neither
// is Inactive. An active event without an entry among the actions can be no more than Active.
int CStatus::EventFlag(int event, const model::Events& events, const model::EventActions& actions)
{
    const model::EventEntry& entry = events.At(std::size_t(event));
    if (entry.active) {
        if (event < int(model::EventActions::kEventCount)) {
            const model::EventAction& action = actions.GetActions()[std::size_t(event)];
            const int code = action.GetAction();
            const bool stopsBridge = code == 1 || code == 4 || code == 8 || code == 9 || code == 10 || code == 11;
            const EventCategories::EventInfo* info = EventCategories::getEvent(event);
            // An event whose action code is not in the list above can still count as the stopping
            // one, if it is a fault or a basic-view event while the drive holds its bridge off.
            const bool faults = info != nullptr && (info->isFault || info->inBasicView) && BridgeHeldOffByDrive(events);
            // Option bit 15 overrides both reasons. An active event with action code 4 gives
            // ActiveStop when the bit is clear and Active when it is set.
            if ((stopsBridge || faults) && !action.GetOptionBit15()) {
                return ActiveStop;
            }
        }
        return Active;
    }
    return entry.inHistory ? History : Inactive;
}

int CStatus::ShownFlag(int event) const
{
    // Before the first Refresh, after ClearEvents and for a number out of range the answer is
    // Inactive.
    return shownFlags_.has_value() && event >= 0 && event < int(shownFlags_->size())
               ? (*shownFlags_)[std::size_t(event)]
               : Inactive;
}

QString CStatus::ClearHint() const
{
    // isHidden reports only an explicit hide, so the hint is returned even while the pane itself
    // is not on screen; isVisible would be false then.
    return hint_->isHidden() ? QString() : hint_->text();
}

void CStatus::SetGroupIcon(QTreeWidgetItem* group, int flag)
{
    group->setIcon(0, FlagIcon(flag));
}

// The early returns leave forceRefresh_ and the expand and collapse requests as they are, so the
// next poll that gets through carries them out.
void CStatus::Refresh()
{
    // A long drive operation running off this thread has the drive and its cache meanwhile.
    if (jov::mfcext::mvc::BackgroundWork::IsRunning())
        return;
    if (session_ == nullptr || !session_->IsConnected()) {
        // Makes the tree open fully when data arrives after the next connection.
        expandAllRequest_ = true;
        // A drive that went (lost, not disconnected by the user) leaves none of its events shown.
        if (shownFlags_.has_value())
            ClearEvents();
        return;
    }
    auto model0 = session_->GetDriveModel0();
    if (model0 == nullptr) {
        return;
    }
    auto* transfers = session_->GetTransferSet();
    if (transfers == nullptr) {
        return;
    }
    // events is a copy of its own, while actions refers into model0, which therefore has to stay
    // in hand until the flags are worked out.
    const model::Events events = transfers->CopyEvents(0);
    const model::EventActions& actions = model0->GetStatus().eventActions;
    std::array<int, 128> flags{};
    for (int e = 0; e < 128; ++e) {
        flags[std::size_t(e)] = EventFlag(e, events, actions);
    }
    // Compares all 128 flags at once. An empty shownFlags_ is never equal, so the first pass
    // always builds the tree.
    if (!forceRefresh_ && shownFlags_ == flags) {
        return;
    }
    forceRefresh_ = false;
    shownFlags_ = flags;
    // Holds back repainting while rows are removed and added. There must be no return before
    // updates are switched on again below.
    tree_->setUpdatesEnabled(false);
    const auto categories = EventCategories::Categories();
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* group = tree_->topLevelItem(i);
        qDeleteAll(group->takeChildren());
        int combined = 0;
        for (const EventCategories::EventInfo& info :
             categories[std::size_t(group->data(0, kStatusEventRole).toInt())].events) {
            if (!info.inStatus) {
                continue;
            }
            // The number indexes flags without a check, so each event marked inStatus has to be
            // numbered 0 to 127.
            const int flag = flags[std::size_t(info.number)];
            // Only history and inactive events can be hidden; active ones are listed whatever the
            // toggles say.
            if ((flag == History && !showHistory_->isChecked()) || (flag == Inactive && !showInactive_->isChecked())) {
                continue;
            }
            auto* item = new QTreeWidgetItem(QStringList{QString::fromLatin1(info.name)});
            item->setIcon(0, FlagIcon(flag));
            item->setData(0, kStatusEventRole, info.number);
            group->addChild(item);
            // Only listed events are gathered, so hidden history does not colour its group. The
            // sum is tested bit by bit below, which needs the states to be separate bits.
            combined |= flag;
        }
        if (expandAllRequest_) {
            group->setExpanded(true);
        } else if (collapseAllRequest_) {
            group->setExpanded(false);
        }
        // The most serious state wins: a group with one Active and three History events is shown
        // as Active.
        const int rank = (combined & ActiveStop) ? ActiveStop
                         : (combined & Active)   ? Active
                         : (combined & History)  ? History
                                                 : Inactive;
        // Comes after the expand and collapse requests because it asks for the resulting state. An
        // open group shows a folder, since its rows carry their own colours; the combined state is
        // for a closed one.
        SetGroupIcon(group, group->childCount() == 0 ? Empty : group->isExpanded() ? Expanded : rank);
    }
    // Dropped only after the loop; clearing them inside it would serve the first group alone.
    expandAllRequest_ = false;
    collapseAllRequest_ = false;
    tree_->setUpdatesEnabled(true);

    // The drive's own faults hold the bridge off until they are cleared, which the drive does
    // on the edge of the host's next enable once their cause is gone: a drive still asked to be
    // enabled (no software disable) is disabled first.
    QStringList stopping;
    // Goes through the categories again and not the tree rows, so the hint rests on the flags
    // alone. Software disable is left out because it is the host's own request and no fault to
    // clear.
    for (const auto& category : categories) {
        for (const EventCategories::EventInfo& info : category.events) {
            if (info.inStatus && info.number != kSoftwareDisableEvent && flags[std::size_t(info.number)] == ActiveStop)
                stopping << QString::fromLatin1(info.name);
        }
    }
    const QString clearing = events.At(kSoftwareDisableEvent).active
                                 ? tr("%1 stopped the bridge. To clear it, remove the cause, then Enable Drive.")
                                 : tr("%1 stopped the bridge. To clear it, remove the cause, then Disable Drive and "
                                      "Enable Drive.");
    // Two stopping events named A and B read "A, B stopped the bridge." and so on. With none, the
    // text is emptied and the label hidden, which ClearHint relies on.
    hint_->setText(stopping.isEmpty() ? QString() : clearing.arg(stopping.join(QStringLiteral(", "))));
    hint_->setVisible(!stopping.isEmpty());
}

// Copies the events of model 0 into model 1, clears their history marks there and sends the group
// from the cache side on. A missing session, model or transfer set gives false without a signal;
// only a failed transfer emits ResetFailed.
bool CStatus::ResetEvents()
{
    if (session_ == nullptr) {
        return false;
    }
    auto model0 = session_->GetDriveModel0();
    auto model1 = session_->GetDriveModel1();
    auto* transfers = session_->GetTransferSet();
    if (model0 == nullptr || model1 == nullptr || transfers == nullptr) {
        return false;
    }
    using jov::motion::drive::transfer::kEventsGroup;
    transfers->EnsureTransfer(kEventsGroup);
    // A motion page's poll takes the drive's events into both copies on its worker.
    const std::unique_lock<std::recursive_mutex> lock = transfers->Lock();
    // The whole set is copied first, so that active states and counts go along as model 0 has them
    // and only inHistory differs. The lock lasts until the return, so a slot connected directly to
    // ResetFailed runs while it is held.
    model1->GetStatus().events = model0->GetStatus().events;
    for (std::size_t e = 0; e < model::Events::kEventCount; ++e) {
        model1->GetStatus().events.At(e).inHistory = false;
    }
    if (!transfers->TransferToCache(kEventsGroup, false, true)) {
        Q_EMIT ResetFailed(tr("Failed to apply Events configuration."));
        return false;
    }
    // The tree is not rebuilt here; the next Refresh does it, even if the flags it finds are the
    // same.
    forceRefresh_ = true;
    return true;
}

}  // namespace jov::setup::qor
