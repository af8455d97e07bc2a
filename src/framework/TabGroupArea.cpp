#include "framework/TabGroupArea.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTimer>

namespace jov::mfcext::mvc {

TabGroupArea::TabGroupArea(QWidget* parent) : QSplitter(Qt::Horizontal, parent)
{
    setChildrenCollapsible(false);
    groups_.append(MakeGroup());
}

TabGroupArea::~TabGroupArea()
{
    // Groups and frames go after this part of the area: their signals must not reach it any more.
    for (QMdiSubWindow* frame : findChildren<QMdiSubWindow*>()) {
        frame->disconnect(this);
    }
    for (QMdiArea* group : std::as_const(groups_)) {
        group->disconnect(this);
    }
}

QMdiArea* TabGroupArea::MakeGroup()
{
    auto* area = new QMdiArea(this);
    area->setViewMode(QMdiArea::TabbedView);
    area->setDocumentMode(true);
    area->setTabsClosable(true);
    area->setTabsMovable(true);
    area->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* frame) {
        if (frame != nullptr) {
            lastActive_ = frame;
            Q_EMIT FrameActivated(frame);
        }
    });
    addWidget(area);
    return area;
}

int TabGroupArea::GroupOf(const QMdiSubWindow* frame) const
{
    for (int i = 0; i < groups_.size(); ++i) {
        if (groups_[i]->subWindowList().contains(const_cast<QMdiSubWindow*>(frame))) {
            return i;
        }
    }
    return -1;
}

QList<QMdiSubWindow*> TabGroupArea::Frames() const
{
    QList<QMdiSubWindow*> frames;
    for (QMdiArea* group : groups_) {
        frames.append(group->subWindowList(QMdiArea::CreationOrder));
    }
    return frames;
}

QMdiSubWindow* TabGroupArea::ActiveFrame() const
{
    return GroupOf(lastActive_) >= 0 ? lastActive_ : nullptr;
}

void TabGroupArea::AddFrame(QMdiSubWindow* frame, int group)
{
    QMdiArea* area = groups_.value(group, groups_.first());
    area->addSubWindow(frame);
    connect(frame, &QObject::destroyed, this, [this](QObject* gone) {
        if (gone == lastActive_) {
            lastActive_ = nullptr;
        }
        // The frame leaves its group only after this signal; look once it has.
        QTimer::singleShot(0, this, &TabGroupArea::RemoveEmptyGroups);
    });
    frame->showMaximized();
    area->setActiveSubWindow(frame);
    lastActive_ = frame;
    KeepMaximized(frame);
}

void TabGroupArea::KeepMaximized(QMdiSubWindow* frame)
{
    // The area lays a frame it was given out once control returns to the event loop (a new group
    // is shown, the form sizes itself): a frame that lost its maximized state there would show as
    // a window of its own, with a second title bar, in place of a tab.
    QTimer::singleShot(0, frame, [frame] {
        if (!frame->isMaximized()) {
            frame->showMaximized();
        }
    });
}

int TabGroupArea::NewGroup(Qt::Orientation orientation)
{
    if (groups_.size() == 1) {
        setOrientation(orientation);
    }
    groups_.append(MakeGroup());
    return static_cast<int>(groups_.size()) - 1;
}

void TabGroupArea::MoveFrame(QMdiSubWindow* frame, int group)
{
    const int from = GroupOf(frame);
    if (from < 0 || group < 0 || group >= groups_.size() || from == group) {
        return;
    }
    groups_[from]->removeSubWindow(frame);
    // The group left behind shows its next frame: maximized, as a tab, and not as a window of its
    // own with a second title bar (the maximized state went with the frame that moved).
    const QList<QMdiSubWindow*> left = groups_[from]->subWindowList(QMdiArea::ActivationHistoryOrder);
    if (!left.isEmpty()) {
        QMdiSubWindow* next =
            groups_[from]->currentSubWindow() != nullptr ? groups_[from]->currentSubWindow() : left.last();
        next->showMaximized();
        groups_[from]->setActiveSubWindow(next);
    }
    groups_[group]->addSubWindow(frame);
    frame->showMaximized();
    groups_[group]->setActiveSubWindow(frame);
    lastActive_ = frame;
    KeepMaximized(frame);
    QTimer::singleShot(0, this, &TabGroupArea::RemoveEmptyGroups);
}

void TabGroupArea::NarrowFirstGroup(double keep)
{
    const int total = orientation() == Qt::Horizontal ? width() : height();
    if (groups_.size() < 2 || total <= 0) {
        return;
    }
    QList<int> sizes;
    const int first = static_cast<int>(total * keep);
    sizes.append(first);
    const int rest = (total - first) / static_cast<int>(groups_.size() - 1);
    for (int i = 1; i < groups_.size(); ++i) {
        sizes.append(rest);
    }
    setSizes(sizes);
}

void TabGroupArea::RemoveEmptyGroups()
{
    for (int i = static_cast<int>(groups_.size()) - 1; i >= 0 && groups_.size() > 1; --i) {
        if (groups_[i]->subWindowList().isEmpty()) {
            groups_.takeAt(i)->deleteLater();
        }
    }
}

}  // namespace jov::mfcext::mvc
