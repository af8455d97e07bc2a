#pragma once

#include "framework/IDriveMonitor.h"

#include <QDockWidget>

#include <array>
#include <optional>

class QAction;
class QLabel;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace jov::motion::drive::model {
class Events;
class EventActions;
}  // namespace jov::motion::drive::model

namespace jov::setup::qor {

// The "Drive Status" pane: the drive's status events as a tree of categories, polled every
// 500 ms (timer 280) while its session's drive may be polled, rebuilt only when the events or
// their actions changed.
class CStatus : public QDockWidget, public jov::mfcext::mvc::IDriveMonitor {
    Q_OBJECT
public:
    enum Id : int {
        IdTree = 2867,
        IdExpand = 1261,
        IdCollapse = 1271,
        IdExpandAll = 1283,
        IdCollapseAll = 1289,
        IdResetEvents = 1297,
        IdShowInactive = 1319,
        IdShowHistory = 1327,
    };
    // Flags of an event or group (the image it shows).
    enum Flag : int { ActiveStop = 1, Active = 2, History = 4, Inactive = 8, Expanded = 0, Empty = 16 };

    explicit CStatus(QWidget* parent = nullptr);
    ~CStatus() override;

    void SetSession(jov::mfcext::mvc::DriveSession* session);
    jov::mfcext::mvc::DriveSession* GetSession() const override { return session_; }
    void StopMonitoring() override;
    void Monitor(bool on) override;
    bool IsPolling() const;

    // One poll: rebuilds the tree when the drive's events changed (or a refresh is forced).
    void Refresh();
    // Clears the history flags of the drive's events; false (after telling the user) when the
    // drive did not take it.
    bool ResetEvents();
    QTreeWidget& Tree() const { return *tree_; }
    QAction* Action(int id) const;
    // The flag of an event: ActiveStop, Active, History or Inactive. An active event stops the
    // bridge when its action does, or when the drive holds its bridge off by itself ("Bridge
    // Active" off while the host's "Software Disable" is not) and the event is a fault or one of
    // the basic events, whose response is not switched off: a drive can fault on them whatever
    // action it was given (a following error beyond its window).
    static int EventFlag(int event, const jov::motion::drive::model::Events& events,
                         const jov::motion::drive::model::EventActions& actions);
    // The flag the tree shows for an event (Inactive before the first refresh).
    int ShownFlag(int event) const;
    // What the pane says under the tree while events other than the host's own disable stop the
    // bridge: which, and how the fault is cleared; empty otherwise.
    QString ClearHint() const;

Q_SIGNALS:
    void ResetFailed(const QString& text);

private:
    void UpdateCommands();
    // Takes every event out of the tree; the next refresh of a connected drive lists them again.
    void ClearEvents();
    void SetGroupIcon(QTreeWidgetItem* group, int flag);

    jov::mfcext::mvc::DriveSession* session_ = nullptr;
    QTreeWidget* tree_;
    QLabel* hint_;
    QTimer* timer_;
    QAction* expand_;
    QAction* collapse_;
    QAction* expandAll_;
    QAction* collapseAll_;
    QAction* reset_;
    QAction* showInactive_;
    QAction* showHistory_;
    bool forceRefresh_ = true;
    bool expandAllRequest_ = true;
    bool collapseAllRequest_ = false;
    std::optional<std::array<int, 128>> shownFlags_;
};

}  // namespace jov::setup::qor
