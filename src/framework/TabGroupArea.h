#pragma once

#include <QList>
#include <QSplitter>

class QMdiArea;
class QMdiSubWindow;

namespace jov::mfcext::mvc {

// The form area of the main window: one or more tab groups side by side (or stacked), each a
// tabbed MDI area. Group 0 always exists; a group that loses its last tab disappears.
class TabGroupArea : public QSplitter {
    Q_OBJECT
public:
    explicit TabGroupArea(QWidget* parent = nullptr);
    ~TabGroupArea() override;

    int GroupCount() const { return static_cast<int>(groups_.size()); }
    QMdiArea* Group(int index) const { return groups_.value(index); }
    // The group that holds the frame, or -1.
    int GroupOf(const QMdiSubWindow* frame) const;
    // Every frame of every group, group by group, each group in tab order.
    QList<QMdiSubWindow*> Frames() const;
    // The frame last activated in any group, or null.
    QMdiSubWindow* ActiveFrame() const;

    void AddFrame(QMdiSubWindow* frame, int group);
    // Appends a group; the first new group decides whether groups lie side by side
    // (Qt::Horizontal) or stacked (Qt::Vertical).
    int NewGroup(Qt::Orientation orientation);
    void MoveFrame(QMdiSubWindow* frame, int group);
    // Gives group 0 the fraction `keep` of the area's width (or height) and the rest to the others.
    void NarrowFirstGroup(double keep);

Q_SIGNALS:
    // A frame became the active one of its group (opened, or its tab chosen).
    void FrameActivated(QMdiSubWindow* frame);

private:
    void KeepMaximized(QMdiSubWindow* frame);
    QMdiArea* MakeGroup();
    void RemoveEmptyGroups();

    QList<QMdiArea*> groups_;
    QMdiSubWindow* lastActive_ = nullptr;
};

}  // namespace jov::mfcext::mvc
